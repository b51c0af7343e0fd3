// The printing, preparing and running of the SET statements of the session.
#include "sqldriver/syntax/statements/session_statements.h"

#include <cstdint>
#include <memory>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/session_settings.h"
#include "sqldriver/syntax/statements/name_completion.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/datetime_errors.h"
#include "sqldriver/types/day_time_interval.h"

namespace {

// Each SET statement works in two steps: preparing builds a new node of the same class around the
// prepared value, and running evaluates that value and writes it into the settings that
// KuvSessionOf returns. PrintSql and PrepareStatement are shared, and the subclasses vary them
// through Keywords, Absent, MakeEmpty and CheckValue. Catalog, schema and names are stored through
// one helper, while authorization and time zone test their value before they write, so a rejected
// value never reaches the session.
constexpr EKuvErrorCode kKuvErrTimeZoneSpecification = 14089;  // 37009
constexpr EKuvErrorCode kKuvErrShouldBeSimpleValue = 14228;     // 37148
constexpr EKuvErrorCode kKuvErrAuthorizationInTransaction = 9478;  // 25006
constexpr EKuvErrorCode kKuvErrInvalidAuthorization = 10240;      // 28000
constexpr int kLiteralKind = 1;
constexpr int kSettingTextLength = 128;

// The text of the statement's value without its trailing blanks, the padding of a fixed-length
// value such as the CHARACTER(128) of a parameter (empty for NULL).
CKuvUcStr value_text(CKuvNode* value, CKuvPrepareContext& context) {
    CKuvUcStr text;
    const CKuvValue* evaluated = value ? value->EvaluateValue(context) : nullptr;
    // A missing value node and an evaluation without a result both end here; an SQL NULL is
    // neither and goes on to give the empty text.
    if (!evaluated) KuvRaise(kKuvErrInternal);
    if (evaluated->IsNull()) return text;
    evaluated->GetString(text);
    // Counts back over blanks at the end only: "SALES   " goes from 8 to 5, and a text of blanks
    // alone goes to 0, which store_identifier treats as no name.
    int length = text.Length();
    while (length > 0 && *text.At(length - 1) == u' ') --length;
    if (length == text.Length()) return text;
    CKuvUcStr trimmed;
    trimmed.AssignLeft(text, length);
    return trimmed;
}

// Stores the value's text into `target` by the identifier rules; an empty text leaves no name.
int store_identifier(CKuvNode* value, CKuvPrepareContext& context, CKuvIdentifier& target) {
    // Evaluated before the target is touched, so an error in the value leaves the old name in
    // place.
    const CKuvUcStr text = value_text(value, context);
    if (text.Length() == 0) {
        target.Clear();
    } else {
        target = CKuvIdentifier(text);
    }
    return 1;
}

}  // namespace

int CKuvSessionSetting::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(Keywords());
        if (GetValue()) {
            GetValue()->PrintSql(out);
        } else {
            out.Append(Absent());
        }
    });
}

CKuvNode* CKuvSessionSetting::PrepareStatement(CKuvPrepareContext& context) {
    CKuvColumnDesc* desc = nullptr;
    CKuvNode* made = KuvPrepareNode(&desc, [&](CKuvNode*& node) {
        std::unique_ptr<CKuvSessionSetting> setting(MakeEmpty());
        if (GetValue()) {
            CKuvPrepareAttrs attrs;
            CKuvNode* prepared = GetValue()->PrepareValue(&desc, context, &attrs);
            // The value is attached before the tests below, so the half-built node already holds
            // it if one of them raises.
            setting->SetValue(prepared);
            if (!prepared || !desc) KuvRaise(kKuvErrInternal);
            CheckValue(*prepared, desc->GetType());
        }
        node = setting.release();
    });
    // The description serves only the type check; without a value it is still null and the delete
    // does nothing.
    delete desc;
    return made;
}

void CKuvSessionSetting::CheckValue(CKuvNode& prepared, const CKuvValue* type) const {
    // No type means an untyped parameter: it is given a description here and skips both tests
    // below.
    if (!type) {
        CKuvCharString text(kSettingTextLength);
        prepared.DescribeParam(&text, 0, 0);
        return;
    }
    if (!type->IsCharString()) KuvRaise(kKuvErrDataTypesMismatch);
    // Tested after the type, so a number reports the mismatch and a character expression that is
    // no literal reports this error.
    if (prepared.Kind() != kLiteralKind) KuvRaise(kKuvErrShouldBeSimpleValue);
}

int CKuvSetCatalog::Execute(CKuvPrepareContext& context) {
    return store_identifier(GetValue(), context, KuvSessionOf(context).Catalog());
}

int CKuvSetSchema::Execute(CKuvPrepareContext& context) {
    return store_identifier(GetValue(), context, KuvSessionOf(context).Schema());
}

int CKuvSetNames::Execute(CKuvPrepareContext& context) {
    return store_identifier(GetValue(), context, KuvSessionOf(context).CharSetName());
}

int CKuvSetSessionAuthorization::Execute(CKuvPrepareContext& context) {
    CKuvSessionSettings& session = KuvSessionOf(context);
    if (session.TransactionActive()) return KuvRaise(kKuvErrAuthorizationInTransaction);
    const CKuvUcStr text = value_text(GetValue(), context);
    // Both sides become identifiers first, so a regular name matches whatever its case.
    if (!(CKuvIdentifier(text) == CKuvIdentifier(session.UserName()))) {
        return KuvRaise(kKuvErrInvalidAuthorization);
    }
    session.Authorization() = text;
    return 1;
}

void CKuvSetTimeZone::CheckValue(CKuvNode& prepared, const CKuvValue* type) const {
    if (!type) {
        CKuvDayTimeInterval zone(kKuvHourToMinute, 4, 0);
        prepared.DescribeParam(&zone, 0, 0);
        return;
    }
    if (type->GetIntervalCode() != kKuvHourToMinute) KuvRaise(kKuvErrTimeZoneSpecification);
}

int CKuvSetTimeZone::Execute(CKuvPrepareContext& context) {
    // A reference to the session's own interval, so both the LOCAL branch and the final Assign
    // change the setting in place.
    CKuvDayTimeInterval& zone = KuvSessionOf(context).TimeZone();
    if (!GetValue()) return KuvSetTimeZoneInterval(&zone);
    const auto* value = dynamic_cast<const CKuvDayTimeInterval*>(GetValue()->EvaluateValue(context));
    // The cast gives null for a value of another class as well as for no result, so one test
    // covers both.
    if (!value || value->IsNull() || value->GetIntervalCode() != kKuvHourToMinute) {
        return KuvRaise(kKuvErrTimeZoneValue);
    }
    std::uint32_t hours = 0, minutes = 0;
    value->GetHours(&hours);
    value->GetMinutes(&minutes);
    // Hours and minutes are compared without their sign, so each direction has its own limit:
    // -12:59 passes and -13:00 fails on 13 > 12, while +13:00 passes and +13:01 fails on its
    // minutes.
    const bool out_of_range =
        value->IsNegative() ? hours > 12 : hours > 13 || (hours == 13 && minutes > 0);
    if (out_of_range) return KuvRaise(kKuvErrTimeZoneValue);
    zone.Assign(*value);
    return 1;
}
