// The qel_ functions that reach other programs and the host's interpreter: the list of loaded
// programs, loading and unloading them, calling their functions, LISP symbols, and host
// commands.
#include <cstdarg>
#include <cstring>

#include "hostlink/qel.h"
#include "hostlink/qlk_area.h"
#include "hostlink/qlk_link.h"
#include "hostlink/qlk_request.h"
#include "hostlink/qlk_texts.h"

namespace {

using namespace qlk;

// Talks to other programs and to the host's interpreter, often in several steps: a first request
// announces the action, and only after a fitting answer are arguments sent or results fetched.
// Names go inline from slot 3, and fetched lists come through one helper that drops partial
// results. qel_command sends a request for each value and checks the host's answer before it goes
// on, then closes the command with a request of its own. Failures come back as a status, some with
// an error number set as well.
constexpr int kRequestAppList = 106;
constexpr int kRequestAppLoad = 107;
constexpr int kRequestAppUnload = 108;
constexpr int kRequestInvoke = 104;
constexpr int kRequestDone = 1;
constexpr int kRequestGetSym = 109;
constexpr int kRequestPutSym = 110;
constexpr int kRequestCommand = 19;
constexpr int kRequestCommandEnd = -20;
constexpr int kAnswerPromptRefused = -3;

constexpr int kHostDone = 4;
constexpr int kHostFailure = 5;
constexpr int kHostNextValue = 7;
constexpr int kHostCancel = 13;
constexpr int kHostLoad = 100;
constexpr int kHostInvokeEnded = 103;

constexpr int kErrnoNullArgument = 72;
constexpr int kErrnoAppList = 81;
constexpr int kErrnoBadSymbol = 83;
constexpr int kErrnoBadSymbolList = 84;

constexpr int kNameSlot = 3;
constexpr const char* kSymbolForbidden = "()\" .;'";

// A list fetched with request -1 into `list`; false (the list null) when that failed.
bool fetch_list(QelItem** list) {
    // A negative result may leave a partial list behind, which is freed so that callers see a
    // whole list or null.
    if (qlk_fetch_args(list) >= 0) return true;
    qel_freelist(*list);
    *list = nullptr;
    return false;
}

int load_request(int code, const char* name) {
    if (name == nullptr) {
        qlk_set_errno(kErrnoNullArgument);
        return RTFAULT;
    }
    begin_request(code);
    if (!put_inline_text(name, kNameSlot)) return RTFAULT;
    return qlk_request(code) == kHostDone ? RTNORM : RTFAULT;
}

// A symbol name fits inline from slot 3 and is not empty; ERRNO 83 otherwise.
bool symbol_name_ok(const char* name, bool plain) {
    // The length includes the terminator. The forbidden characters matter only when plain is set,
    // which qel_putsym does and qel_getsym does not.
    const bool ok = name != nullptr && name[0] != 0 &&
                    fits_inline(kNameSlot, std::strlen(name) + 1) &&
                    (!plain || std::strpbrk(name, kSymbolForbidden) == nullptr);
    if (!ok) qlk_set_errno(kErrnoBadSymbol);
    return ok;
}

// Writes one value of qel_command into slot 0 (an entity with its pick point into slots 0 and
// 1), taking it from `args`. `argument` counts type codes and values from 1. 0 when written, or
// the status to give.
int put_command_slots(int type, va_list& args, int& argument) {
    Area area = current_area();
    // The value is counted before it is read, so the numbered messages below use argument for a
    // bad value and argument - 1 for a bad type code.
    ++argument;  // the value
    switch (type) {
        case RV_REAL:
        case RV_ANGLE:
        case RV_ORIENT:
            put_real(0, va_arg(args, double));
            return 0;
        case RV_POINT2D:
        case RV_POINT3D: {
            const double* point = va_arg(args, const double*);
            if (point == nullptr) break;
            qlk_put_point(point, 0);
            if (type == RV_POINT2D) set_slot_type(area, 0, kSlotPoint2D);
            return 0;
        }
        case RV_SHORT:
            put_short(0, va_arg(args, int));
            return 0;
        case RV_STRING: {
            QelItem item{nullptr, static_cast<std::int16_t>(RV_STRING), {}};
            const char* text = va_arg(args, const char*);
            item.value.string = const_cast<char*>(text != nullptr ? text : "");
            return put_alone(&item) ? 0 : RTFAULT;
        }
        case RV_ENTITY:
        case RV_PICKSET: {
            const std::int32_t* name = va_arg(args, const std::int32_t*);
            if (name == nullptr) break;
            // The slot kind is the type's distance from RTEMPTY, which keeps entities and pick
            // sets apart.
            qlk_put_name(name, 0, type - RTEMPTY);
            return 0;
        }
        case RV_LONG:
            store_i32(area, value_offset(0), va_arg(args, std::int32_t));
            set_slot_type(area, 0, kSlotLong);
            return 0;
        case RV_LISTBEGIN: {
            --argument;  // 5016 has no value of its own
            const int name_type = va_arg(args, int);
            // The order is 5016, RV_ENTITY, name, point type, point, 5017. Once a part is wrong or
            // null, the later ones are not read from args, so nothing is taken under a wrong type.
            const std::int32_t* name =
                name_type == RV_ENTITY ? va_arg(args, const std::int32_t*) : nullptr;
            const int point_type = name != nullptr ? va_arg(args, int) : 0;
            const bool point_ok = point_type == RV_POINT2D || point_type == RV_POINT3D;
            const double* point = point_ok ? va_arg(args, const double*) : nullptr;
            const int end = point != nullptr ? va_arg(args, int) : 0;
            // With 5016 as argument 1, the count goes to 2, back to 1 and on to 6, the place of
            // 5017.
            argument += 5;  // the 5017
            if (end != RV_LISTEND) {
                print_error(kTextBadEntityPoint);
                return RTFAULT;
            }
            qlk_put_name(name, 0, kSlotEntity);
            qlk_put_point(point, 1);
            if (point_type == RV_POINT2D) set_slot_type(area, 1, kSlotPoint2D);
            return 0;
        }
        default:
            print_error_number(kTextCommandType, argument - 1);
            return RTFAULT;
    }
    print_error_number(kTextCommandType, argument);
    return RTFAULT;
}

// qel_command's value with an end marker after it (a string has its own).
int put_command_value(int type, va_list& args, int& argument) {
    const int status = put_command_slots(type, args, argument);
    // An entity with its point fills slots 0 and 1, so its end marker goes to 2; other values use
    // one slot.
    if (status == 0 && type != RV_STRING) put_empty(type == RV_LISTBEGIN ? 2 : 1);
    return status;
}

// The host's answer to one value of qel_command: 0 when it wants the next, else the status.
int command_answer(int answer) {
    while (answer == 14 || answer == 15 || answer == 16) answer = qlk_request(kAnswerPromptRefused);
    switch (answer) {
        case kHostNextValue:
            return 0;
        case kHostCancel:
            print_error(kTextCancelled);
            return RTCANCEL;
        case kHostLoad:
            // A load code that arrives in the middle of a command is not served here: the command
            // is closed, then the code is kept in the link state and the interruption marked.
            qlk_request(kRequestCommandEnd);
            link().saved_host_code = kHostLoad;
            link().interrupted = true;
            return RTFAULT;
        default:
            if (!link_ended(answer)) print_error(kTextCommandAnswer);
            return RTFAULT;
    }
}

}  // namespace

QelItem* qel_applist() {
    QelItem* list = nullptr;
    const int answer = qlk_request(kRequestAppList);
    if (answer != kHostFailure && !link_ended(answer)) fetch_list(&list);
    qlk_set_errno(kErrnoAppList);
    return list;
}

int qel_appload(const char* name) {
    return load_request(kRequestAppLoad, name);
}

int qel_appunload(const char* name) {
    return load_request(kRequestAppUnload, name);
}

int qel_invoke(const QelItem* arguments, QelItem** result) {
    if (result != nullptr) *result = nullptr;
    if (qlk_request(kRequestInvoke) != kHostDone) return RTFAULT;
    // Slot 0 announces a list, so the arguments themselves start at slot 1.
    set_slot_type(current_area(), 0, kSlotListFollows);
    begin_request(kRequestDone, 1);
    if (qlk_send_list("qel_invoke", arguments, 1) < 0) return RTFAULT;
    // The rest of the arguments goes out under the code the link holds as continuation. After
    // answer 103 the result is asked for with a separate request.
    if (qlk_request(link().continuation) != kHostInvokeEnded) return RTFAULT;
    int answer = qlk_request(kRequestDone);
    QelItem* list = nullptr;
    // The result is fetched before the answer is judged, and a failed fetch counts as a host
    // failure; a list that came with an answer other than 4 is then freed.
    if (answer != kHostFailure && !link_ended(answer) && !fetch_list(&list)) answer = kHostFailure;
    if (answer != kHostDone) {
        qel_freelist(list);
        return RTFAULT;
    }
    if (result != nullptr) {
        *result = list;
    } else {
        qel_freelist(list);
    }
    return RTNORM;
}

int qel_getsym(const char* name, QelItem** list) {
    if (!symbol_name_ok(name, false)) return RTFAULT;
    if (list == nullptr) {
        qlk_set_errno(kErrnoNullArgument);
        return RTFAULT;
    }
    *list = nullptr;
    begin_request(kRequestGetSym);
    // symbol_name_ok has already checked that the name fits, so the result is not tested.
    put_inline_text(name, kNameSlot);
    const int answer = qlk_request(kRequestGetSym);
    if (answer == kHostFailure || link_ended(answer)) return RTFAULT;
    return fetch_list(list) ? RTNORM : RTFAULT;
}

int qel_putsym(const char* name, const QelItem* list) {
    if (!symbol_name_ok(name, true)) return RTFAULT;
    if (list == nullptr) {
        qlk_set_errno(kErrnoNullArgument);
        return RTFAULT;
    }
    const bool several = list->next != nullptr;
    // Several items are accepted only as a bracketed list, so the first must be RV_LISTBEGIN.
    if (several && list->type != RV_LISTBEGIN) {
        qlk_set_errno(kErrnoBadSymbolList);
        return RTFAULT;
    }
    begin_request(kRequestPutSym);
    // Slot 1 tells the host what will follow the name: a list, nil, or a single value, for which
    // kSlotShort stands whatever its type.
    const int follows = several ? kSlotListFollows : list->type == RV_NIL ? kSlotNil : kSlotShort;
    set_slot_type(current_area(), 1, static_cast<std::int16_t>(follows));
    put_inline_text(name, kNameSlot);
    if (qlk_request(kRequestPutSym) != kHostDone) return RTFAULT;
    begin_request(kRequestDone);
    if (qlk_send_list("qel_putsym", list, 0) < 0) return RTFAULT;
    return qlk_request(link().continuation) == kHostDone ? RTNORM : RTFAULT;
}

int qel_command(int type, ...) {
    va_list args;
    va_start(args, type);
    int argument = 1;  // of `type`
    int status = 0;
    if (type == 0 || type == RTEMPTY) {
        begin_request(kRequestCommand);
        put_empty(0);
        if (qlk_request(kRequestCommand) != kHostNextValue) {
            print_error(kTextCommandAnswer);
            status = RTFAULT;
        }
    }
    while (status == 0 && type != 0 && type != RTEMPTY) {
        begin_request(kRequestCommand);
        status = put_command_value(type, args, argument);
        if (status == 0) status = command_answer(qlk_request(kRequestCommand));
        type = va_arg(args, int);
        // For RV_STRING, a text, RV_SHORT, 3, 0 the count is 1 at the first type, 2 after its
        // value and 3 at the next type.
        ++argument;
    }
    va_end(args);
    // A value that failed ends the call here, without the closing request below.
    if (status != 0) return status;
    // The closing request gives the outcome of the whole command, so values that were all accepted
    // can still end in RTCANCEL or RTREJECT.
    switch (qlk_request(kRequestCommandEnd)) {
        case kHostDone:
            return RTNORM;
        case kHostCancel:
            return RTCANCEL;
        default:
            return RTREJECT;
    }
}
