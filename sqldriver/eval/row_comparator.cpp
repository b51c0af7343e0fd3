// Matching rows on key columns.
#include "sqldriver/eval/row_comparator.h"

#include "sqldriver/types/row.h"

// Matches two rows by an AND over positions, each with its own operator object. The positions
// start without an operator and Set fills them; one left unset makes every row that reaches it
// fail to match.
CKuvRowComparator::CKuvRowComparator(int count) : ops_(static_cast<std::size_t>(count), nullptr) {}

CKuvRowComparator::~CKuvRowComparator() {
    for (CKuvCompareOp* op : ops_) delete op;
}

int CKuvRowComparator::Compare(const CKuvValue&, const CKuvValue&) const {
    return 0;
}

int CKuvRowComparator::Set(int i, CKuvCompareOp* op) {
    if (i < 0 || i >= static_cast<int>(ops_.size())) {
        // The operator is taken over in any case, so one that finds no position is deleted here.
        delete op;
        return i;
    }
    delete ops_[static_cast<std::size_t>(i)];
    ops_[static_cast<std::size_t>(i)] = op;
    return i;
}

int CKuvRowComparator::Matches(const CKuvRow& a, const CKuvRow& b) const {
    // The first row sets the number of positions; with no values in it the rows match.
    for (int i = 0; i < a.GetCount(); ++i) {
        const CKuvCompareOp* op = i < static_cast<int>(ops_.size()) ? ops_[i] : nullptr;
        const CKuvValue* x = a.GetValue(i);
        const CKuvValue* y = b.GetValue(i);
        if (!op || !x || !y || op->Compare(*x, *y) == 0) return 0;
    }
    return 1;
}
