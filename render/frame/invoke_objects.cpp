// The library's invoke objects (dispatch codes 107 and 108): circles on layer "MYLAYER" that
// carry extended data of the application "LUC_INVOKE", made at a point the user gives and
// listed with a highlight each.
#include "render/frame/rnd.h"

namespace {
constexpr const char* kInvokeApplication = "LUC_INVOKE";
}  // namespace

// The lookup returns a list that has to be freed here. Only its presence matters, so the result is
// a plain 1 or 0.
int tbl_exists(const char* table, const char* name) {
    QelItem* record = qel_tablefind(table, name, 0);
    if (record == nullptr) {
        return 0;
    }
    qel_freelist(record);
    return 1;
}

// Registers the application only when tbl_exists finds no record, so a name already in the table
// never reaches qel_registerapp. Returns 0 after a message if registration fails.
int appid_ensure(const char* application) {
    if (tbl_exists("APPID", application) || qel_registerapp(application) == RTNORM) {
        return 1;
    }
    rnd_print(rnd_message(12, 11));
    return 0;
}

int rnd_invoke_object() {
    if (!appid_ensure(kInvokeApplication)) {
        rnd_abort();
    }
    double point[3] = {};
    const int status = qel_askpoint(nullptr, "Input point for Invoke object:", point);
    if (status != RTNORM) {
        return status;
    }
    // The items after -3 are the extended data and start with the application's name, which is why
    // appid_ensure runs first. RTEMPTY ends the argument list.
    QelItem* circle = qel_buildlist(RV_GROUP0, "CIRCLE", 8, "MYLAYER", 10, point, 40, 1.0, 62, 2,
                                    -3, 1001, kInvokeApplication, 1000, "redinvoke", RTEMPTY);
    if (circle == nullptr) {
        rnd_print(rnd_message(88, 24));
        return RTFAULT;
    }
    // The status is kept so that the list can be freed once, before success and failure part ways.
    const int made = qel_entmake(circle);
    qel_freelist(circle);
    if (made != RTNORM) {
        rnd_print(rnd_message(88, 25));
        return RTFAULT;
    }
    return RTNORM;
}

int rnd_list_invoke_objects() {
    // The filter names only the application, so neither the layer nor the "redinvoke" string is
    // tested.
    QelItem* filter = qel_buildlist(-3, 1001, kInvokeApplication, RTEMPTY);
    if (filter == nullptr) {
        rnd_print(rnd_message(88, 30));
        return RTFAULT;
    }
    HostName set[2] = {};
    const int selected = qel_ssget("_X", nullptr, nullptr, filter, set);
    qel_freelist(filter);
    // Finding nothing is reported to the user but still counts as a normal result.
    if (selected != RTNORM) {
        rnd_print(rnd_message(88, 29));
        return RTNORM;
    }
    std::int32_t count = 0;
    qel_sscount(set, &count);
    qel_printf(rnd_message(88, 26), static_cast<int>(count));
    for (std::int32_t index = 0; index < count; ++index) {
        HostName entity[2] = {};
        qel_ssentity(set, index, entity);
        qel_printf(rnd_message(88, 27), static_cast<int>(index));
        // A failed highlight gives a message and the loop goes on to the next entity.
        if (qel_redraw(entity, 3) != RTNORM) {
            rnd_print(rnd_message(88, 28));
        }
    }
    qel_ssrelease(set);
    return RTNORM;
}
