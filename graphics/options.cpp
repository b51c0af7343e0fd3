// Option values, definitions, options and their tables.
#include "graphics/options.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Storage is an untyped pointer, so the type alone tells how it was allocated; TYPE_NONE counts as
// not scalar because it has no storage to release.
bool is_scalar(ZT_Option_Enum::Type type) {
    return type != ZT_Option_Enum::TYPE_NONE && type != ZT_Option_Enum::TYPE_STRING &&
           type != ZT_Option_Enum::TYPE_PALETTE;
}

}  // namespace

// ---- ZT_Option_Value_Data --------------------------------------------------------------------

ZT_Option_Value_Data::ZT_Option_Value_Data(ZT_Option_Enum::Type type_, int count_)
    : type(type_), count(type_ == ZT_Option_Enum::TYPE_NONE ? 0 : std::max(count_, 0)) {
    // The count is settled before this call: a request for -3 elements becomes 0, and TYPE_NONE
    // gets 0 whatever was asked, so neither allocates.
    allocate();
}

ZT_Option_Value_Data::ZT_Option_Value_Data(const ZT_Option_Value_Data& other)
    : ZT_Counted(other), type(other.type), count(other.count) {
    allocate();
    // If allocation failed, allocate() has already cut count to 0 and this loop does not run.
    for (int i = 0; i < count; ++i) {
        if (type == ZT_Option_Enum::TYPE_STRING) {
            strings()[i] = other.strings()[i];
        } else if (type == ZT_Option_Enum::TYPE_PALETTE) {
            palettes()[i] = other.palettes()[i];
        } else {
            // Copies the whole union, so the element survives whichever member was last written.
            scalars()[i] = other.scalars()[i];
        }
    }
}

ZT_Option_Value_Data::~ZT_Option_Value_Data() {
    free_storage();
}

// Expects type and count to be set and values to be null, since it does not release earlier
// storage.
void ZT_Option_Value_Data::allocate() {
    if (count == 0) return;
    if (type == ZT_Option_Enum::TYPE_STRING) {
        values = new (std::nothrow) ZT_String[count];
    } else if (type == ZT_Option_Enum::TYPE_PALETTE) {
        values = new (std::nothrow) ZT_Palette[count];
    } else {
        // The trailing parentheses zero the scalars; without them they would start with
        // indeterminate values.
        values = new (std::nothrow) ZT_Option_Scalar[count]();
    }
    // Keeps count in step with the storage, so loops bounded by it never touch a null array.
    if (values == nullptr) count = 0;
}

// The array must be deleted through the element type it was created with, otherwise string and
// palette destructors would not run.
void ZT_Option_Value_Data::free_storage() {
    if (type == ZT_Option_Enum::TYPE_STRING) {
        delete[] strings();
    } else if (type == ZT_Option_Enum::TYPE_PALETTE) {
        delete[] palettes();
    } else if (is_scalar(type)) {
        delete[] scalars();
    }
    values = nullptr;
}

// ---- ZT_Option_Value -------------------------------------------------------------------------

ZT_Option_Value::ZT_Option_Value() : data_(new ZT_Option_Value_Data) {}

ZT_Option_Value::ZT_Option_Value(ZT_Option_Enum::Type type, int count)
    : data_(new ZT_Option_Value_Data(type, count)) {}

// Gets a body this handle may change, so other handles sharing the old one keep their values. Null
// comes back without a body or when the value has no elements, and the scalar setters then drop
// the write.
ZT_Option_Scalar* ZT_Option_Value::writable_scalars() {
    ZT_Option_Value_Data* data = data_.write_access();
    return data != nullptr ? data->scalars() : nullptr;
}

void ZT_Option_Value::set_as_boolean(int index, int value) {
    // The number is stored as given, not reduced to 0 or 1: 5 reads back as 5.
    set_as_int(index, value);
}

void ZT_Option_Value::set_as_int(int index, int value) {
    if (ZT_Option_Scalar* scalars = writable_scalars()) scalars[index].as_int = value;
}

void ZT_Option_Value::set_as_long(int index, long value) {
    if (ZT_Option_Scalar* scalars = writable_scalars()) scalars[index].as_long = value;
}

void ZT_Option_Value::set_as_float(int index, float value) {
    if (ZT_Option_Scalar* scalars = writable_scalars()) scalars[index].as_float = value;
}

void ZT_Option_Value::set_as_address(int index, const void* address) {
    if (ZT_Option_Scalar* scalars = writable_scalars()) scalars[index].as_address = address;
}

void ZT_Option_Value::set_as_string(int index, const ZT_String& text) {
    ZT_Option_Value_Data* data = data_.write_access();
    if (data != nullptr) data->strings()[index] = text;  // assignment keeps the very same buffer
}

void ZT_Option_Value::set_as_palette(int index, const ZT_Palette& palette) {
    ZT_Option_Value_Data* data = data_.write_access();
    if (data != nullptr) data->palettes()[index] = palette;
}

// ---- Definitions -----------------------------------------------------------------------------

ZT_Option_Definition::ZT_Option_Definition(const ZT_String& name_, ZT_Option_Enum::Type type_,
                                           int count_, ZT_Option_Enum::Scope scope_)
    : name(name_), type(type_), count(count_), scope(scope_) {}

// The exchange moves head_ to the next node before the old one is deleted, so the link is read
// while its node is still alive.
ZT_Option_Definition_Table::~ZT_Option_Definition_Table() {
    while (head_ != nullptr) delete std::exchange(head_, head_->next);
}

ZT_Option_Definition* ZT_Option_Definition_Table::add(const ZT_Option_Definition& definition) {
    auto* stored = new (std::nothrow) ZT_Option_Definition(definition);
    if (stored == nullptr) return nullptr;
    // Also overwrites the link copied from the argument, which may itself be a node of another
    // list.
    stored->next = head_;
    head_ = stored;
    return stored;
}

ZT_Option_Definition* ZT_Option_Definition_Table::find(const ZT_String& name) const {
    for (ZT_Option_Definition* d = head_; d != nullptr; d = d->next) {
        if (d->name.equals(name)) return d;
    }
    return nullptr;
}

ZT_Option_Definition* ZT_Option_Definition_Table::first() {
    return cursor_ = head_;
}

// The table has one cursor, so nested walks over the same table disturb each other. Before first()
// and after the end this returns null.
ZT_Option_Definition* ZT_Option_Definition_Table::next() {
    if (cursor_ == nullptr) return nullptr;
    return cursor_ = cursor_->next;
}

// ---- Options ---------------------------------------------------------------------------------

ZT_Option::ZT_Option(const ZT_Option_Definition& definition) : definition_(&definition) {}

ZT_Option::ZT_Option(const ZT_Option_Definition& definition, const ZT_Option_Value& value)
    : definition_(&definition), value_(value) {}

ZT_Option::ZT_Option(const ZT_Option& other, ZT_Option* next)
    : next_(next), definition_(other.definition_), value_(other.value_), is_set_(other.is_set_) {}

void ZT_Option::set(const ZT_Option_Value& value) {
    // The mark is 0 or -1, and a value of type none clears it, which lets a later inherit()
    // replace the value again.
    is_set_ = value.type() != ZT_Option_Enum::TYPE_NONE ? -1 : 0;
    value_ = value;
}

void ZT_Option::inherit(const ZT_Option_Value& value) {
    if (is_set_ == 0) value_ = value;
}

ZT_Option_Table::~ZT_Option_Table() {
    while (head_ != nullptr) delete std::exchange(head_, head_->next_);
}

ZT_Option* ZT_Option_Table::add(const ZT_Option& option) {
    auto* stored = new (std::nothrow) ZT_Option(option, head_);
    if (stored == nullptr) return nullptr;
    head_ = stored;
    return stored;
}

ZT_Option* ZT_Option_Table::find(const ZT_String& name) const {
    for (ZT_Option* o = head_; o != nullptr; o = o->next_) {
        if (o->name().equals(name)) return o;
    }
    return nullptr;
}

ZT_Option* ZT_Option_Table::first() {
    return cursor_ = head_;
}

ZT_Option* ZT_Option_Table::next() {
    if (cursor_ == nullptr) return nullptr;
    return cursor_ = cursor_->next_;
}

// Until inherit() or set() replaces it, an option still returns its old value here, though it no
// longer counts as set.
void ZT_Option_Table::unset() {
    for (ZT_Option* o = head_; o != nullptr; o = o->next_) o->unset();
}

void ZT_Option_Table::set(const ZT_Option_Table& other) {
    for (const ZT_Option* o = other.head_; o != nullptr; o = o->next_) {
        // Skipping unset options keeps their leftover or inherited values from overriding the ones
        // here.
        if (o->is_set() == 0) continue;
        if (ZT_Option* mine = find(o->name())) {
            mine->set(o->value());
        } else {
            // The new node joins this list, not the one being walked, and carries its mark of -1
            // along.
            add(*o);
        }
    }
}

void ZT_Option_Table::inherit(const ZT_Option_Table& other) {
    for (const ZT_Option* o = other.head_; o != nullptr; o = o->next_) {
        if (o->is_global() == 0) continue;
        if (ZT_Option* mine = find(o->name())) {
            mine->inherit(o->value());
        } else if (ZT_Option* added = add(*o)) {
            // add() copies the source's mark, which must not carry over. If an option set to 3 is
            // added here and the source later changes to 5, the next inherit() brings 5; with the
            // mark kept, it would stay at 3.
            added->unset();
        }
    }
}
