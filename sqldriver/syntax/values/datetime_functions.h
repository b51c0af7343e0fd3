// The datetime value functions EXTRACT, CURRENT_DATE, CURRENT_TIME, CURRENT_TIMESTAMP and
// CAST. Their preparing and evaluation come with the expression evaluator (until then the node
// defaults answer 2560).
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"

// The fields EXTRACT reads, by code.
enum EKuvExtractField : int {
    kKuvFieldYear = 0,
    kKuvFieldMonth = 1,
    kKuvFieldDay = 2,
    kKuvFieldHour = 3,
    kKuvFieldMinute = 4,
    kKuvFieldSecond = 5,
    kKuvFieldTimezoneHour = 6,
    kKuvFieldTimezoneMinute = 7,
};

// EXTRACT (field FROM operand).
class CKuvExtract : public CKuvKindOf<CKuvExtract, kKuvNodeExtract, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetField(int field) { field_ = field; }
    int GetField() const { return field_; }

  private:
    int field_ = kKuvFieldHour;
};

class CKuvCurrentDate : public CKuvKindOf<CKuvCurrentDate, kKuvNodeCurrentDate, CKuvNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "CURRENT_DATE"
};

// CURRENT_TIME and CURRENT_TIMESTAMP: the word, then "(" precision ")" when it is not 0.
class CKuvCurrentClock : public CKuvNode {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetPrecision(int precision) { precision_ = precision; }
    int GetPrecision() const { return precision_; }

  protected:
    virtual const char* Word() const = 0;

  private:
    int precision_ = 0;
};

class CKuvCurrentTime : public CKuvKindOf<CKuvCurrentTime, kKuvNodeCurrentTime, CKuvCurrentClock> {
  protected:
    const char* Word() const override { return "CURRENT_TIME"; }
};

class CKuvCurrentTimestamp
    : public CKuvKindOf<CKuvCurrentTimestamp, kKuvNodeCurrentTimestamp, CKuvCurrentClock> {
  protected:
    const char* Word() const override { return "CURRENT_TIMESTAMP"; }
};

// CAST (operand AS type): the operand is the left operand, the data type node or domain
// reference the right one.
class CKuvCast : public CKuvKindOf<CKuvCast, kKuvNodeCast, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // " CAST (" operand " AS " type ")"
};
