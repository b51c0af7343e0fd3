// The session's time-zone displacement and the diagnostics names of name-resolution errors.
#include "sqldriver/syntax/prepare_helpers.h"

#include "platform/clock.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/query_planner.h"
#include "sqldriver/types/day_time_interval.h"

namespace {

// Turns a UTC offset into the fields of an interval, hands the names involved in an error to the
// current request context, and gives nodes the planner of their prepare context. The first two
// services answer 0 when they have nothing to work on, while a context without a planner raises an
// error.
constexpr int kHourToMinute = 11;
constexpr int kItemCatalogName = 29;
constexpr int kItemSchemaName = 30;
constexpr int kItemTableName = 31;
constexpr int kItemColumnName = 32;

// The name, or the default when the name is empty.
const CKuvIdentifier& given_or(const CKuvIdentifier& name, const CKuvIdentifier& fallback) {
    // Answers a reference to one of the two arguments, not a copy, so both must outlive the use of
    // the result.
    return name.Text().Length() > 0 ? name : fallback;
}

void add_name(CKuvRequestContextBase& context, int item, const CKuvIdentifier& name) {
    if (name.Text().Length() > 0) context.AddConditionItem(item, name.Text());
}

}  // namespace

int KuvSetTimeZoneInterval(CKuvValue* interval) {
    return KuvSetTimeZoneOffset(interval, platform::local_time().offset_east_seconds);
}

int KuvSetTimeZoneOffset(CKuvValue* interval, long east) {
    auto* value = dynamic_cast<CKuvDayTimeInterval*>(interval);
    if (!value || value->GetIntervalCode() != kHourToMinute) return 0;
    // The sign is split off first because the fields are unsigned: -12600 seconds gives sign 1 and
    // magnitude 12600, hence 3 hours and 30 minutes.
    const long magnitude = east < 0 ? -east : east;
    // Seconds beyond the last whole minute are dropped: 19815 gives 5 hours and 30 minutes, and
    // the remaining 15 are lost.
    value->SetFields(east < 0 ? 1 : 0, 0, static_cast<std::uint32_t>(magnitude / 3600),
                     static_cast<std::uint32_t>(magnitude % 3600 / 60), 0);
    return 1;
}

int KuvSetDiagnosticNames(const CKuvIdentifier& catalog, const CKuvIdentifier& default_catalog,
                          const CKuvIdentifier& schema, const CKuvIdentifier& default_schema,
                          const CKuvIdentifier& table, const CKuvIdentifier& column) {
    CKuvRequestContextBase* context = KuvCurrentContext();
    if (!context) return 0;
    add_name(*context, kItemCatalogName, given_or(catalog, default_catalog));
    add_name(*context, kItemSchemaName, given_or(schema, default_schema));
    // Table and column have no default to fall back on, so an empty one adds no item.
    add_name(*context, kItemTableName, table);
    add_name(*context, kItemColumnName, column);
    return 1;
}

CKuvQueryPlanner& KuvPlannerOf(CKuvPrepareContext& context) {
    // The planner is an optional constructor argument of the context and null by default; the
    // dereference below relies on this raise not returning.
    if (!context.Planner()) KuvRaise(kKuvErrFeatureNotSupported);
    return *context.Planner();
}
