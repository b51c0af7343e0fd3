// The defaults of the node operations, and the two operand bases.
#include "sqldriver/syntax/node.h"

#include "sqldriver/runtime/list.h"
#include "sqldriver/types/value.h"

namespace {

// What every operation answers that the node's class does not support.
template <class Result>
Result refuse_node_operation() {
    // KuvRaise can return to its caller, in which case the operation answers a null pointer or 0.
    KuvRaise(kKuvErrFeatureNotSupported);
    return Result{};
}

}  // namespace

// Both objects are cloned because each node deletes its own; sharing them would delete them twice.
CKuvNode::CKuvNode(const CKuvNode& other)
    : CKuvObject(other),
      result_(other.result_ ? other.result_->Clone() : nullptr),
      extra_(other.extra_ ? other.extra_->Clone() : nullptr) {}

CKuvNode::~CKuvNode() {
    delete result_;
    delete extra_;
}

// A class that leaves this default in place vanishes from a copied tree, because KuvCloneNode
// passes the null on to the parent.
CKuvNode* CKuvNode::Clone() const {
    return nullptr;
}

int CKuvNode::Degree() const {
    return 1;
}

int CKuvNode::Kind() const {
    return 0;
}

int CKuvNode::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { out.Append(" Not Supported "); });
}

CKuvNode* CKuvNode::PrepareStatement(CKuvPrepareContext&) {
    return refuse_node_operation<CKuvNode*>();
}

CKuvNode* CKuvNode::PrepareTable(CKuvColumnList**, CKuvPrepareContext&, CKuvPrepareAttrs*) {
    return refuse_node_operation<CKuvNode*>();
}

CKuvNode* CKuvNode::PreparePredicate(CKuvPrepareContext&, CKuvPrepareAttrs*) {
    return refuse_node_operation<CKuvNode*>();
}

CKuvNode* CKuvNode::PrepareAsRow(CKuvColumnList**, CKuvPrepareContext&, CKuvPrepareAttrs*) {
    return refuse_node_operation<CKuvNode*>();
}

CKuvNode* CKuvNode::PrepareValue(CKuvColumnDesc**, CKuvPrepareContext&, CKuvPrepareAttrs*) {
    return refuse_node_operation<CKuvNode*>();
}

// Answers 0 without raising, so a caller may offer a type to any operand and learn from the answer
// whether it was a parameter.
int CKuvNode::DescribeParam(CKuvValue*, int, int) {
    return 0;
}

int CKuvNode::SetResultColumns(CKuvColumnList*) {
    return refuse_node_operation<int>();
}

// Nodes that hold no results have nothing to release or reset, so these two defaults succeed
// quietly instead of refusing.
int CKuvNode::ReleaseResults(CKuvPrepareContext&) {
    return 0;
}

int CKuvNode::ResetResults(CKuvPrepareContext&) {
    return 0;
}

int CKuvNode::Execute(CKuvPrepareContext&) {
    return refuse_node_operation<int>();
}

CKuvTempTable* CKuvNode::EvaluateTable(CKuvPrepareContext&) {
    return refuse_node_operation<CKuvTempTable*>();
}

// The 0 left after the raise equals the answer for false, so only the raised code tells a refusal
// from a result; Fetch has the same overlap with its end of rows.
int CKuvNode::EvaluatePredicate(CKuvPrepareContext&) {
    return refuse_node_operation<int>();
}

CKuvRowValue* CKuvNode::EvaluateRow(CKuvPrepareContext&) {
    return refuse_node_operation<CKuvRowValue*>();
}

CKuvValue* CKuvNode::EvaluateValue(CKuvPrepareContext&) {
    return refuse_node_operation<CKuvValue*>();
}

int CKuvNode::Open(CKuvPrepareContext&) {
    return refuse_node_operation<int>();
}

int CKuvNode::Fetch(CKuvPrepareContext&, CKuvRow*) {
    return refuse_node_operation<int>();
}

int CKuvNode::Close(CKuvPrepareContext&) {
    return refuse_node_operation<int>();
}

// Nothing is deleted: the target goes to `removed`, or stays with the caller when that is null.
// The parent must store the returned pointer in place of its child, or it would still own the
// detached node.
CKuvNode* CKuvNode::Detach(CKuvNode* target, CKuvList* removed) {
    if (target != this) return this;
    if (removed) removed->AddTail(target);
    return nullptr;
}

// Differs from the -2 of literals and parameters: a constant depends on no row source, while this
// value may depend on one it cannot name.
int CKuvNode::TableIndex() const {
    return -1;
}

int CKuvNode::AccessClass(const CKuvIntVector*, CKuvPrepareContext&) {
    return 0;
}

int CKuvNode::Cost(const CKuvIntVector*, CKuvPrepareContext&) {
    return 100;
}

CKuvBinaryNode::CKuvBinaryNode(const CKuvBinaryNode& other)
    : CKuvNode(other), left_(KuvCloneNode(other.left_)), right_(KuvCloneNode(other.right_)) {}

// Each operand must belong to one parent only; to keep an operand alive, set its pointer to null
// before the node goes.
CKuvBinaryNode::~CKuvBinaryNode() {
    delete left_;
    delete right_;
}

// After the copy constructor the operands are already clones, so calling this as well needs the
// old ones deleted first or they leak.
void CKuvBinaryNode::CopyOperands(const CKuvBinaryNode& other) {
    left_ = KuvCloneNode(other.left_);
    right_ = KuvCloneNode(other.right_);
}

// A null operand stays null in the copy.
CKuvUnaryNode::CKuvUnaryNode(const CKuvUnaryNode& other)
    : CKuvNode(other), operand_(KuvCloneNode(other.operand_)) {}

CKuvUnaryNode::~CKuvUnaryNode() {
    delete operand_;
}
