// The datetime value functions EXTRACT, CURRENT_DATE, CURRENT_TIME, CURRENT_TIMESTAMP and
// CAST. EXTRACT and CAST prepare like the string value functions (folded over a literal); the
// CURRENT_ functions read the local clock (platform/clock.h) at every evaluation.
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
    // The field of a datetime or an interval (14099 for a field the type lacks) as a DOUBLE
    // PRECISION value; an interval's field carries the interval's sign.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
    void SetField(int field) { field_ = field; }
    int GetField() const { return field_; }

  private:
    int field_ = kKuvFieldHour;
};

class CKuvCurrentDate : public CKuvKindOf<CKuvCurrentDate, kKuvNodeCurrentDate, CKuvNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "CURRENT_DATE"
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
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
  public:
    // TIME(6) WITH TIME ZONE, whatever precision was written.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;

  protected:
    const char* Word() const override { return "CURRENT_TIME"; }
};

class CKuvCurrentTimestamp
    : public CKuvKindOf<CKuvCurrentTimestamp, kKuvNodeCurrentTimestamp, CKuvCurrentClock> {
  public:
    // TIMESTAMP(6) WITH TIME ZONE.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;

  protected:
    const char* Word() const override { return "CURRENT_TIMESTAMP"; }
};

// CAST (operand AS type): the operand is the left operand, the data type node or domain
// reference the right one.
class CKuvCast : public CKuvKindOf<CKuvCast, kKuvNodeCast, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // " CAST (" operand " AS " type ")"
    // The operand's name and the target type; 14235 for a pair that cannot be cast, 2560 for
    // a domain. A numeric target evaluates as DOUBLE PRECISION after the conversion.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
};
