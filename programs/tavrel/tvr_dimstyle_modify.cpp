// The DDMODIFY service: one style's values through a sub-dialog and back as a data list.
#include "programs/tavrel/tvr_dimstyle_modify.h"

#include <memory>
#include <string>

#include "programs/tavrel/tvr_dimstyle_subdialog.h"
#include "programs/tavrel/tvr_support.h"

namespace {

// Runs one sub-dialog on a style that arrives as a list of arguments, without reading the host's
// style table or sending a command. dstyle_is_modify_call recognises the list;
// dstyle_modify_service then builds a session with a single entry, lets the chosen sub-dialog work
// on its working copy and turns that copy into the answer.
constexpr int kModifyArguments = 62;
constexpr int kGeometryDialog = 11;
constexpr int kFormatDialog = 12;
constexpr int kAnnotationDialog = 13;

// The argument at `position`, counted from 1.
const QelItem* argument(const QelItem* arguments, int position) {
    const QelItem* item = arguments;
    // Stops at the end of a short list, so a position past it gives null.
    for (int i = 1; i < position && item != nullptr; ++i) item = item->next;
    return item;
}

std::string text_of(const QelItem* item) {
    // The type is tested before the string is read, so a number in this position gives empty text.
    return item != nullptr && item->type == RV_STRING && item->value.string != nullptr
               ? item->value.string
               : "";
}

}  // namespace

int dstyle_is_modify_call(const QelItem* arguments) {
    int count = 0;
    for (const QelItem* item = arguments; item != nullptr; item = item->next) ++count;
    return count == kModifyArguments && text_of(arguments) == "DDMODIFY";
}

QelItem* dstyle_modify_service(const QelItem* arguments) {
    DimStyleSession session;
    session.family = text_of(argument(arguments, 2)) == "DDLEADER" ? kDimLeader : kDimParent;
    const std::string name = text_of(argument(arguments, 4));
    DimStyleEntry* entry = dstyle_new_entry(name, &session.list);
    entry->values = std::make_unique<DimStyleVars>();
    // The data list runs from the fifth argument to the end, 58 of the 62 items.
    dstyle_load_list(entry->values.get(), argument(arguments, 5));
    entry->flags |= kDimEntryLoaded;
    // The style's flags are the third item of the data list, 5 + 2 = 7, and count as 0 unless the
    // item has type 70.
    const QelItem* flags = argument(arguments, 7);
    const int style_flags = flags != nullptr && flags->type == 70 ? flags->value.int16 : 0;
    session.current = entry;
    // The sub-dialog gets a copy, so the entry keeps the values as they came in.
    session.working = *entry->values;
    session.luprec = tvr_get_short("LUPREC");
    const QelItem* which = argument(arguments, 3);
    switch (which != nullptr && which->type == RV_SHORT ? which->value.int16 : 0) {
        case kGeometryDialog:
            dstyle_geometry(&session);
            break;
        case kFormatDialog:
            dstyle_format(&session);
            break;
        case kAnnotationDialog:
            dstyle_annotation(&session);
            break;
        // With an unknown number no dialog opens and the values are still sent back.
        default:
            break;
    }
    for (int block : {kDimBlk, kDimBlk1, kDimBlk2}) {
        if (session.working.texts[block] == ".") session.working.texts[block].clear();
    }
    return dstyle_data_list(session.working, name, style_flags);
}
