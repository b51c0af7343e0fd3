// The driver interface's root classes: CKuvDriverHandle, the base of every object through
// which the database service reaches a back end, and CKuvDriver, the back end's driver object
// (one per driver entry, so one per client connection).
//
// A back end derives one class from each base of the interface (driver.h, connection_base.h,
// statement_base.h, table_base.h) and overrides what it supports. The bases' defaults mostly
// refuse with 40975 "internal operation not supported"; "refuses" below means that. Operations
// return 1 on success and raise their failures; they return 0 only when no handler frame was
// open to receive the raise. Objects come from the own heap and are deleted through the root's
// virtual destructor.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/object.h"

class CKuvConnectionBase;
class CKuvUcStr;

// Which class a driver-interface object is; code that holds a handle decides by it.
enum EKuvHandleKind : int {
    kKuvKindDriver = 1,
    kKuvKindConnection = 2,
    kKuvKindTable = 3,  // a back end's table access
    kKuvKindStatement = 4,
    kKuvKindCursor = 5,
    kKuvKindTableScan = 6,
    kKuvKindReadOnlyTableCursor = 8,  // query evaluation's table cursors
    kKuvKindUpdatableTableCursor = 9,
};

class CKuvDriverHandle : public CKuvObject {
  public:
    // One information item into `value`. Default: stores 0 (when `value` is given) and 1.
    virtual int GetInfo(std::int32_t item, std::int32_t* value);
    virtual int Kind() const = 0;
};

class CKuvDriver : public CKuvDriverHandle {
  public:
    int Kind() const override { return kKuvKindDriver; }

    virtual int Initialize();  // 1
    virtual int CloseAll();    // 1
    // The driver's identification text; default "Kuv DBMS driver". 40971 for a null text.
    virtual int Identify(CKuvUcStr* text);
    // A new connection into `connection`. Refuses.
    virtual int Connect(CKuvConnectionBase** connection, const CKuvUcStr* server,
                        const CKuvUcStr* user, const CKuvUcStr* password);
    // Clears the caller's pointer, then deletes the connection; 40971 when either is null.
    virtual int Disconnect(CKuvConnectionBase** connection);
};

// Raises 40971 "invalid function arguments" when `required` is null; 1 when it is given.
int KuvRequireArgument(const void* required);
