// Column lists, index descriptions and index lists.
#include "sqldriver/types/column_list.h"

#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/counted_array.h"

namespace {
constexpr EKuvErrorCode kInvalidDescriptorIndex = 1801;  // 07009
constexpr const char* kFallbackName = "Wrong Column Number";
}  // namespace

// With n = 3 the block has four descriptors: 0 to 2 are the columns and 3 is the fallback.
CKuvColumnList::CKuvColumnList(int n) {
    Allocate(n);
}

// The loop runs to count_ inclusive, so the fallback is copied along with the columns. A source
// that was cleared has no array and count 0; its copy then gets a lone default fallback.
CKuvColumnList::CKuvColumnList(const CKuvColumnList& other) : CKuvObject(other) {
    Allocate(other.count_);
    if (!columns_ || !other.columns_) return;
    for (int i = 0; i <= count_; ++i) columns_[i].Assign(other.columns_[i]);
}

CKuvColumnList::~CKuvColumnList() {
    Clear();
}

// Overwrites columns_ without freeing it, so it belongs in constructors, where no array is held
// yet. count_ is set only once the array exists and otherwise stays 0.
void CKuvColumnList::Allocate(int n) {
    if (n < 0) {
        KuvRaise(kKuvErrInvalidArguments);
        return;
    }
    columns_ = KuvNewCountedArray<CKuvColumnDesc>(n + 1);
    if (columns_) count_ = n;
}

// The fallback descriptor gets its name when it is first handed out, so that the many lists
// that never hand it out do not make the name.
CKuvColumnDesc& CKuvColumnList::GetColumn(int i) const {
    if (i >= 0 && i < count_) return columns_[i];
    KuvRaise(kInvalidDescriptorIndex);
    CKuvColumnDesc& fallback = columns_[count_];
    if (fallback.GetName().Length() == 0) fallback.SetName(CKuvIdentifier(kFallbackName));
    return fallback;
}

// The scan stops before count_, so the fallback's name is never matched.
int CKuvColumnList::FindColumn(const CKuvIdentifier& name) const {
    if (!columns_) return -1;
    for (int i = 0; i < count_; ++i) {
        if (columns_[i].GetName() == name) return i;
    }
    return -1;
}

// Each pair is compared once, since j starts behind i: four columns take up to six comparisons.
int CKuvColumnList::CheckUniqueNames() const {
    if (!columns_) return -1;
    for (int i = 0; i < count_; ++i) {
        for (int j = i + 1; j < count_; ++j) {
            if (columns_[i].GetName() == columns_[j].GetName()) return 0;
        }
    }
    return 1;
}

// Resetting the pointer lets the destructor call this again after an explicit Clear, because
// deleting a null array does nothing.
void CKuvColumnList::Clear() {
    KuvDeleteCountedArray(columns_);
    columns_ = nullptr;
    count_ = 0;
}

// ---- Indexes ----

CKuvIndexDesc::~CKuvIndexDesc() {
    delete key_columns_;
}

int CKuvIndexDesc::SetName(const CKuvIdentifier& name) {
    name_ = name;
    return 1;
}

int CKuvIndexDesc::SetSecondName(const CKuvIdentifier& name) {
    second_name_ = name;
    return 1;
}

int CKuvIndexDesc::SetKeyColumns(CKuvColumnList* columns) {
    // Setting the list already held must not delete it, or key_columns_ would dangle. Passing null
    // just drops the held list.
    if (columns != key_columns_) delete key_columns_;
    key_columns_ = columns;
    return 1;
}

int CKuvIndexDesc::SetUnique(std::int32_t unique) {
    unique_ = unique;
    return 1;
}

int CKuvIndexDesc::SetExtra(std::int32_t value) {
    extra_ = value;
    return 1;
}

CKuvIndexList::CKuvIndexList(int n) {
    if (n < 0) {
        KuvRaise(kKuvErrInvalidArguments);
        return;
    }
    indexes_ = KuvNewCountedArray<CKuvIndexDesc>(n + 1);
    if (indexes_) count_ = n;
}

CKuvIndexList::~CKuvIndexList() {
    KuvDeleteCountedArray(indexes_);
}

CKuvIndexDesc& CKuvIndexList::GetIndex(int i) const {
    // With count 3, index -5 gives 0, 1 gives 1 and 7 gives 3, the extra one. In an empty list
    // each index lands on slot 0, which is that extra.
    if (i < 0) i = 0;
    return indexes_[i < count_ ? i : count_];
}
