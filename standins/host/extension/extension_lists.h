// Result lists between the host model and a loaded extension: QelItem chains made in the
// extension heap (so the extension may free them through the table, and the host frees what the
// extension hands it), read into and from the model's group lists and LISP values.
#pragma once

#include <cstdarg>
#include <optional>
#include <vector>

#include "hostlink/qel_types.h"
#include "standins/host/extension/extension_heap.h"
#include "standins/host/model/group.h"
#include "standins/host/model/lisp.h"

namespace quillhost {

// What an item of `type` holds: a value type (5001 ...) or a group code. The binary groups
// (1004, 310-319) hold bytes, which the model keeps as a text of those bytes.
enum class ItemValue { kNone, kReal, kPoint, kShort, kLong, kString, kName, kBinary };
ItemValue item_value_of(int type);

QelItem* new_item(ExtensionHeap& heap, int type);  // zeroed; null when the heap refuses
void free_list(ExtensionHeap& heap, QelItem* list);

// A value into an item of the matching value type (RV_SHORT for integers that fit 16 bits,
// RV_LONG otherwise): false for none.
bool set_item_value(ExtensionHeap& heap, QelItem& item, const model::GroupValue& value);
model::GroupValue value_of_item(const QelItem& item);

QelItem* list_of_groups(ExtensionHeap& heap, const model::GroupList& groups);
// Nothing for an item whose code holds no value of its kind.
std::optional<model::GroupList> groups_of_list(const QelItem* list);

// LISP values as a result list (sub-lists between RV_LISTBEGIN and RV_LISTEND, dotted pairs
// with RV_DOTPAIR), and back.
QelItem* list_of_lisp(ExtensionHeap& heap, const std::vector<model::LispValue>& values);
model::LispValue lisp_of_list(const QelItem* list);

// (type, value) pairs up to a type of 0, 5000 or -5000 (qel_buildlist's arguments). Null for an
// unknown type.
QelItem* list_of_arguments(ExtensionHeap& heap, int type, va_list arguments);

}  // namespace quillhost
