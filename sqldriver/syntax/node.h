// CKuvNode, the base of every node of a parsed SQL statement, and CKuvBinaryNode and
// CKuvUnaryNode, the bases of the nodes with two operands and with one.
//
// A tree lives three lives through virtual operations: it prints itself as SQL text, it is
// prepared against the session into a new prepared tree (new objects that the caller owns), and
// the prepared tree runs. Every operation has a default, so a class overrides only what its
// construct supports; an unsupported operation raises 2560 "feature not supported".
//
// Ownership: a node owns its children, its result value and its extra object, and deletes them
// in its destructor; Clone is always deep; a setter never deletes what it replaces unless it
// says so.
#pragma once

#include <utility>

#include "sqldriver/runtime/error_codes.h"
#include "sqldriver/runtime/object.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"

class CKuvColumnDesc;
class CKuvColumnList;
class CKuvIntVector;
class CKuvList;
class CKuvPrepareAttrs;
class CKuvPrepareContext;
class CKuvRow;
class CKuvRowValue;
class CKuvTempTable;
class CKuvValue;

inline constexpr EKuvErrorCode kKuvErrFeatureNotSupported = 2560;  // 0A000

class CKuvNode : public CKuvObject {
  public:
    CKuvNode() = default;
    // Clones the result value and the extra object; a derived class's copy constructor clones
    // the children it holds.
    CKuvNode(const CKuvNode& other);
    CKuvNode& operator=(const CKuvNode&) = delete;
    ~CKuvNode() override;  // deletes the result value and the extra object

    // Null for the abstract bases; every concrete class makes a deep copy of itself.
    CKuvNode* Clone() const override;

    // The item count of a list node, 1 for any other.
    virtual int Degree() const;
    // The node kind (node_kinds.h) of a concrete class; 0 for the abstract bases.
    virtual int Kind() const;
    // Appends the node's SQL text; " Not Supported " for a class that does not print. A
    // printing that raises leaves `out` empty and raises the same code again.
    virtual int PrintSql(CKuvUcStr& out);

    // Prepare operations: each gives a new prepared node owned by the caller, and fills its
    // out-argument with a new description that the caller owns; on a raise they delete what
    // they built and leave the out-argument null.
    virtual CKuvNode* PrepareStatement(CKuvPrepareContext& context);
    virtual CKuvNode* PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                                   CKuvPrepareAttrs* attrs);
    virtual CKuvNode* PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs);
    virtual CKuvNode* PrepareAsRow(CKuvColumnList** columns, CKuvPrepareContext& context,
                                   CKuvPrepareAttrs* attrs);
    virtual CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                   CKuvPrepareAttrs* attrs);
    // 1 when the node is a dynamic parameter and took `type` as its type, else 0.
    virtual int DescribeParam(CKuvValue* type, int nullable, int index);
    virtual int SetResultColumns(CKuvColumnList* columns);
    virtual int ReleaseResults(CKuvPrepareContext& context);
    virtual int ResetResults(CKuvPrepareContext& context);

    // Running a prepared tree.
    virtual int Execute(CKuvPrepareContext& context);
    virtual CKuvTempTable* EvaluateTable(CKuvPrepareContext& context);
    // 1 true, 0 false, -1 unknown.
    virtual int EvaluatePredicate(CKuvPrepareContext& context);
    // The row or value the node holds; the node keeps owning it.
    virtual CKuvRowValue* EvaluateRow(CKuvPrepareContext& context);
    virtual CKuvValue* EvaluateValue(CKuvPrepareContext& context);
    virtual int Open(CKuvPrepareContext& context);
    // 1 when a row was produced (its values stored into `row` when given), 0 at the end.
    virtual int Fetch(CKuvPrepareContext& context, CKuvRow* row);
    virtual int Close(CKuvPrepareContext& context);

    // Takes the condition `target` out of this condition tree: answers the node that now stands
    // in this node's place (null when this node was the target) and appends what it took out to
    // `removed` when given. The default knows only itself.
    virtual CKuvNode* Detach(CKuvNode* target, CKuvList* removed);
    // The row source a value depends on: -1 none it can name, -2 a constant.
    virtual int TableIndex() const;
    // How well a value drives a table access as an operand of a condition: 5 constant, 4 a
    // column outside `tables`, 3 first column of a unique key, 2 of another key, 1 another
    // column, 0 default.
    virtual int AccessClass(const CKuvIntVector* tables, CKuvPrepareContext& context);
    // The rank of a prepared condition in the order conditions are applied; 100 default.
    virtual int Cost(const CKuvIntVector* tables, CKuvPrepareContext& context);

    // The owned result value and extra object; the setters do not delete the old ones.
    void SetResultValue(CKuvValue* value) { result_ = value; }
    CKuvValue* GetResultValue() const { return result_; }
    void SetExtra(CKuvObject* extra) { extra_ = extra; }
    CKuvObject* GetExtra() const { return extra_; }

  private:
    CKuvValue* result_ = nullptr;
    CKuvObject* extra_ = nullptr;
};

// Runs `print` (which appends to `out`) in a frame of its own: 1, or, when it raised, `out`
// emptied and the same code raised again. Every PrintSql that prints more than fixed text runs
// its work through it.
template <class Print>
int KuvPrintSql(CKuvUcStr& out, Print&& print) {
    if (KuvTry(std::forward<Print>(print))) return 1;
    out.Free();
    return KuvRaise(KuvErrorCode());
}

// A node with two owned operands (either may be null).
class CKuvBinaryNode : public CKuvNode {
  public:
    CKuvBinaryNode() = default;
    CKuvBinaryNode(const CKuvBinaryNode& other);  // clones both operands
    ~CKuvBinaryNode() override;

    void SetLeft(CKuvNode* left) { left_ = left; }
    void SetRight(CKuvNode* right) { right_ = right; }
    CKuvNode* GetLeft() const { return left_; }
    CKuvNode* GetRight() const { return right_; }
    // Sets both operands to clones of `other`'s (null stays null); the old ones are not deleted.
    void CopyOperands(const CKuvBinaryNode& other);

  private:
    CKuvNode* left_ = nullptr;
    CKuvNode* right_ = nullptr;
};

// A node with one owned operand (may be null).
class CKuvUnaryNode : public CKuvNode {
  public:
    CKuvUnaryNode() = default;
    CKuvUnaryNode(const CKuvUnaryNode& other);  // clones the operand
    ~CKuvUnaryNode() override;

    void SetOperand(CKuvNode* operand) { operand_ = operand; }
    CKuvNode* GetOperand() const { return operand_; }

  private:
    CKuvNode* operand_ = nullptr;
};

// A clone of `node`, or null for null.
template <class Node>
Node* KuvCloneNode(const Node* node) {
    return node ? static_cast<Node*>(node->Clone()) : nullptr;
}
