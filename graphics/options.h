// Named options: the typed, shared option value ZT_Option_Value; the option definition (name,
// type, element count, scope) and its table; the option (a definition, a value and a "set"
// mark) and the option table with the three operations renderers compute their current
// options with: unset, set and inherit.
//
// Lists are singly linked and add puts the new node at the head: iteration yields the newest
// first, and a name added twice is found at its newest entry. Names compare exactly (length,
// then bytes; "Palette" and "palette" differ). A renderer's current table is unset, then
// inherits its parent's global options, then is set from its own requested table: requested
// options win, the parent's global options fill the rest, its local options never reach a child.
#pragma once

#include <cstdint>

#include "graphics/color.h"
#include "graphics/counted.h"
#include "graphics/zt_string.h"

struct ZT_Option_Enum {
    // The element type of a value.
    enum Type : std::int32_t {
        TYPE_NONE = 0,  // no storage: an option with such a value counts as not set
        TYPE_BOOLEAN = 1,
        TYPE_INT = 2,
        TYPE_LONG = 3,
        TYPE_FLOAT = 4,
        TYPE_STRING = 5,   // ZT_String elements
        TYPE_PALETTE = 6,  // ZT_Palette elements
        TYPE_ADDRESS = 7,  // untyped pointers
    };
    enum Scope : std::int32_t {
        SCOPE_LOCAL = 0,   // belongs to the renderer that defines it
        SCOPE_GLOBAL = 1,  // a child renderer inherits it from its parent
    };
};

// One scalar element. Longs and addresses keep their native width, so window and context
// handles survive the round trip.
union ZT_Option_Scalar {
    std::int32_t as_int;  // boolean and int
    long as_long;
    float as_float;
    const void* as_address;
};

// The value body: `count` elements of one type. Scalars start at zero; strings empty; palettes
// are fresh, empty palettes. A copy duplicates the storage (palette elements share bodies).
// When the storage cannot be allocated the value holds no elements (count 0).
class ZT_Option_Value_Data : public ZT_Counted {
  public:
    ZT_Option_Value_Data() = default;
    ZT_Option_Value_Data(ZT_Option_Enum::Type type, int count);
    ZT_Option_Value_Data(const ZT_Option_Value_Data& other);
    ~ZT_Option_Value_Data() override;

    ZT_Option_Scalar* scalars() const { return static_cast<ZT_Option_Scalar*>(values); }
    ZT_String* strings() const { return static_cast<ZT_String*>(values); }
    ZT_Palette* palettes() const { return static_cast<ZT_Palette*>(values); }

    ZT_Option_Enum::Type type = ZT_Option_Enum::TYPE_NONE;
    std::int32_t count = 0;
    void* values = nullptr;

  private:
    void allocate();
    void free_storage();
};

// A value handle (copy on write). Indexes are 0-based below the value's count and the accessor
// matches the value's type: neither is checked.
class ZT_Option_Value {
  public:
    ZT_Option_Value();  // type none, count 0
    ZT_Option_Value(ZT_Option_Enum::Type type, int count);

    void set_as_boolean(int index, int value);
    void set_as_int(int index, int value);
    void set_as_long(int index, long value);
    void set_as_float(int index, float value);
    void set_as_address(int index, const void* address);
    // A copy of the text; nothing changes when the element already holds that very buffer.
    void set_as_string(int index, const ZT_String& text);
    // The element shares the palette's body.
    void set_as_palette(int index, const ZT_Palette& palette);

    int as_boolean(int index) const { return data_->scalars()[index].as_int; }
    int as_int(int index) const { return data_->scalars()[index].as_int; }
    long as_long(int index) const { return data_->scalars()[index].as_long; }
    float as_float(int index) const { return data_->scalars()[index].as_float; }
    const void* as_address(int index) const { return data_->scalars()[index].as_address; }
    const ZT_String& as_string(int index) const { return data_->strings()[index]; }
    const ZT_Palette& as_palette(int index) const { return data_->palettes()[index]; }

    ZT_Option_Enum::Type type() const { return data_->type; }
    int count() const { return data_->count; }
    const ZT_Option_Value_Data* data() const { return data_.get(); }

  private:
    ZT_Option_Scalar* writable_scalars();

    ZT_Counted_Pointer<ZT_Option_Value_Data> data_;
};

class ZT_Option_Definition {
  public:
    ZT_Option_Definition(const ZT_String& name, ZT_Option_Enum::Type type, int count,
                         ZT_Option_Enum::Scope scope);

    ZT_Option_Definition* next = nullptr;
    ZT_String name;
    ZT_Option_Enum::Type type;
    std::int32_t count;
    ZT_Option_Enum::Scope scope;
};

// Owns its definitions.
class ZT_Option_Definition_Table {
  public:
    ZT_Option_Definition_Table() = default;
    ZT_Option_Definition_Table(const ZT_Option_Definition_Table&) = delete;
    ZT_Option_Definition_Table& operator=(const ZT_Option_Definition_Table&) = delete;
    ~ZT_Option_Definition_Table();

    // Stores a copy at the head and returns it; null (nothing added) when it cannot be allocated.
    ZT_Option_Definition* add(const ZT_Option_Definition& definition);
    ZT_Option_Definition* find(const ZT_String& name) const;  // newest of that name, or null
    ZT_Option_Definition* first();                            // restarts the walk
    ZT_Option_Definition* next();                             // null at the end

  private:
    ZT_Option_Definition* head_ = nullptr;
    ZT_Option_Definition* cursor_ = nullptr;
};

// An option: a definition (not owned; its table outlives the option), a value and the set mark.
class ZT_Option {
  public:
    explicit ZT_Option(const ZT_Option_Definition& definition);  // empty value, not set
    ZT_Option(const ZT_Option_Definition& definition, const ZT_Option_Value& value);  // not set

    const ZT_String& name() const { return definition_->name; }
    ZT_Option_Enum::Type type() const { return definition_->type; }
    int is_local() const { return definition_->scope == ZT_Option_Enum::SCOPE_LOCAL ? -1 : 0; }
    int is_global() const { return definition_->scope == ZT_Option_Enum::SCOPE_GLOBAL ? -1 : 0; }
    const ZT_Option_Definition& definition() const { return *definition_; }
    const ZT_Option_Value& value() const { return value_; }
    int is_set() const { return is_set_; }

    // Shares the value; set exactly when its type is not none.
    void set(const ZT_Option_Value& value);
    // Shares the value, unless the option is set; stays not set.
    void inherit(const ZT_Option_Value& value);
    void unset() { is_set_ = 0; }

  protected:
    friend class ZT_Option_Table;
    ZT_Option(const ZT_Option& other, ZT_Option* next);  // same definition, value and mark
    ZT_Option* next() const { return next_; }

  private:
    ZT_Option* next_ = nullptr;
    const ZT_Option_Definition* definition_;
    ZT_Option_Value value_;
    std::int32_t is_set_ = 0;  // 0 or -1
};

// Owns its option nodes (each holds a reference to its value); definitions are not touched.
class ZT_Option_Table {
  public:
    ZT_Option_Table() = default;
    ZT_Option_Table(const ZT_Option_Table&) = delete;
    ZT_Option_Table& operator=(const ZT_Option_Table&) = delete;
    ~ZT_Option_Table();

    // Stores a node with the option's definition, value and mark at the head and returns it;
    // null (nothing added) when it cannot be allocated.
    ZT_Option* add(const ZT_Option& option);
    ZT_Option* find(const ZT_String& name) const;  // newest of that name, or null
    ZT_Option* first();
    ZT_Option* next();

    void unset();  // clears every mark, keeps the values
    // Every set option of `other` is set here by name, or added (with its mark) when missing.
    void set(const ZT_Option_Table& other);
    // Every global option of `other` is inherited here by name, or added not set when missing.
    void inherit(const ZT_Option_Table& other);

  private:
    ZT_Option* head_ = nullptr;
    ZT_Option* cursor_ = nullptr;
};
