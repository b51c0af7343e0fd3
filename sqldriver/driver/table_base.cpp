// The defaults of the table access and the table scan of the driver interface.
#include "sqldriver/driver/table_base.h"

#include "sqldriver/runtime/raise.h"

int CKuvTableBase::GetFlags(std::int32_t*) {
    return KuvRefuseOperation();
}

int CKuvTableBase::DescribeColumns(CKuvColumnList**) {
    return KuvRefuseOperation();
}

int CKuvTableBase::GetKeyList(CKuvIndexList**) {
    return KuvRefuseOperation();
}

int CKuvTableBase::GetExtra(CKuvObject**) {
    return KuvRefuseOperation();
}

std::int32_t CKuvTableBase::RowCount() {
    return KuvRefuseOperation();
}

int CKuvTableBase::InsertRow(CKuvRow*) {
    return KuvRefuseOperation();
}

int CKuvTableBase::OpenScan(CKuvTableScanBase**, std::int32_t, CKuvPositionMap*) {
    return KuvRefuseOperation();
}

// Closing a scan that exists succeeds: the scan is gone and nothing was refused.
int CKuvTableBase::CloseScan(CKuvTableScanBase** scan) {
    if (!KuvRequireArgument(scan) || !KuvRequireArgument(*scan)) return 0;
    CKuvTableScanBase* gone = *scan;
    *scan = nullptr;
    delete gone;
    return 1;
}

int CKuvTableScanBase::Open() {
    return KuvRefuseOperation();
}

int CKuvTableScanBase::Close() {
    return KuvRefuseOperation();
}

int CKuvTableScanBase::SetKeyValue(std::int32_t, CKuvValue*) {
    return KuvRefuseOperation();
}

int CKuvTableScanBase::BindColumn(std::int32_t, CKuvValue*) {
    return KuvRefuseOperation();
}

int CKuvTableScanBase::Fetch() {
    return KuvRefuseOperation();
}

int CKuvTableScanBase::UpdateCurrentRow(CKuvRow*) {
    return KuvRefuseOperation();
}

int CKuvTableScanBase::DeleteCurrentRow() {
    return KuvRefuseOperation();
}
