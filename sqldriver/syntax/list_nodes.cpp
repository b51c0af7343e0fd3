// The SQL text of the list kinds and the checks of column name lists.
#include "sqldriver/syntax/list_nodes.h"

#include "sqldriver/runtime/identifier.h"

namespace {

// Each list kind prints by handing PrintList a form, and three kinds override PrintItem to add
// text to single items. A null last field means that a node without a list prints nothing. The
// column name list also compares its names, reaching them through GetName.
constexpr KuvListForm kCommaList = {"", ", ", "", nullptr};
constexpr KuvListForm kBlankList = {"", " ", "", nullptr};
constexpr KuvListForm kParenthesizedList = {"(", ", ", ")", nullptr};

// The kinds of a table value constructor's rows that are single values, not row constructors.
bool is_single_value_row(int kind) {
    return kind == kKuvNodeLiteral || kind == kKuvNodeColumnRef || kind == kKuvNodeDynamicParam ||
           kind == kKuvNodeUserValue;
}

}  // namespace

int CKuvTargetList::PrintSql(CKuvUcStr& out) {
    return PrintList(out, {" INTO ", ", ", "", nullptr});
}

void CKuvTargetList::PrintItem(CKuvUcStr& out, CKuvObject* item, int index) {
    // Added per item because the form's separator stands only between items.
    out.Append(":");
    CKuvListNode::PrintItem(out, item, index);
}

int CKuvConstraintNameList::PrintSql(CKuvUcStr& out) {
    return PrintList(out, kCommaList);
}

int CKuvTableElementList::PrintSql(CKuvUcStr& out) {
    return PrintList(out, kParenthesizedList);
}

int CKuvColumnConstraintList::PrintSql(CKuvUcStr& out) {
    return PrintList(out, kBlankList);
}

int CKuvDomainConstraintList::PrintSql(CKuvUcStr& out) {
    return PrintList(out, kBlankList);
}

int CKuvGranteeList::PrintSql(CKuvUcStr& out) {
    return PrintList(out, {"", ",", "", nullptr});
}

void CKuvGranteeList::PrintItem(CKuvUcStr& out, CKuvObject* item, int index) {
    // PUBLIC must be handled here, since the base PrintItem appends nothing for a null item.
    if (item) {
        CKuvListNode::PrintItem(out, item, index);
    } else {
        out.Append(index == 0 ? " PUBLIC" : "PUBLIC");
    }
}

int CKuvPrivilegeList::PrintSql(CKuvUcStr& out) {
    return PrintList(out, {"", ",", "", "ALL PRIVILEGES "});
}

int CKuvColumnNameList::PrintSql(CKuvUcStr& out) {
    return PrintList(out, kCommaList);
}

int CKuvColumnNameList::HasNoDuplicates() const {
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        // Starting after i compares each pair once and never a name with itself; for a, b, a the
        // pair (0, 2) answers 0.
        for (int j = i + 1; j < count; ++j) {
            if (*GetName(i) == *GetName(j)) return 0;
        }
    }
    return 1;
}

int CKuvColumnNameList::IndexOf(const CKuvIdentifier& name) const {
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        if (*GetName(i) == name) return i;
    }
    return -1;
}

CKuvIdentifier* CKuvColumnNameList::GetName(int i) const {
    // The cast is unchecked, so the list must hold identifiers only. An index out of range gives
    // null, which the comparisons above would dereference; they stay below GetCount.
    return static_cast<CKuvIdentifier*>(GetItem(i));
}

int CKuvGroupByList::PrintSql(CKuvUcStr& out) {
    return PrintList(out, kCommaList);
}

int CKuvSelectList::PrintSql(CKuvUcStr& out) {
    // The asterisk stands for an absent list; an empty list prints nothing.
    return PrintList(out, {"", ", ", "", "*"});
}

int CKuvInValueList::PrintSql(CKuvUcStr& out) {
    return PrintList(out, kParenthesizedList);
}

int CKuvRowValueConstructor::PrintSql(CKuvUcStr& out) {
    return PrintList(out, {"(", ", ", ")", "()"});
}

int CKuvTableValueConstructor::PrintSql(CKuvUcStr& out) {
    return PrintList(out, {"VALUES ", ", ", "", "VALUES "});
}

void CKuvTableValueConstructor::PrintItem(CKuvUcStr& out, CKuvObject* item, int index) {
    auto* row = dynamic_cast<CKuvNode*>(item);
    // A literal 1 followed by a row constructor of 2 and 3 prints "VALUES (1), (2, 3)"; the row
    // constructor brings its own parentheses, so wrapping it too would double them.
    const bool wrap = row && is_single_value_row(row->Kind());
    if (wrap) out.Append("(");
    CKuvListNode::PrintItem(out, item, index);
    if (wrap) out.Append(")");
}
