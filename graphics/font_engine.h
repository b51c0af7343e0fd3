// The base classes of font engines: the description of an available font (ZT_Font_Descriptor
// with its counted ZT_Font_Descriptor_Data), a loaded font that draws strings (ZT_Font_Object),
// and the engine (ZT_Font_Engine) that owns two lists of them and lets callers walk them.
//
// A walk over either list reads: position = null; element = first_...(position); then
// next_...(position) until null. Elements added last come first.
//
// Names: a descriptor's `name` is 8-bit text, or 16-bit text (char16_t) for the double-byte
// character sets 21, 22, 23, 24 and 29 (ZD_Font_Name_Is_Wide). Each data body owns one copy of
// its name: a copy of the body copies the text, so every body frees its own once.
#pragma once

#include <cstdint>

#include "graphics/counted.h"

class ZT_Renderer;
class ZT_Rendition;
struct ZT_Point3D;

// True (-1) for the character-set codes whose names are 16-bit text.
int ZD_Font_Name_Is_Wide(std::int32_t character_set);

// The 10-byte classification of a font in the PANOSE layout: family kind, serif style, weight,
// proportion, contrast, stroke variation, arm style, letterform, midline, x-height; all 0 while
// not yet classified.
struct ZT_Font_Classification {
    std::uint8_t bytes[10] = {};
};

class ZT_Font_Descriptor_Data : public ZT_Counted {
  public:
    ZT_Font_Descriptor_Data() = default;
    ZT_Font_Descriptor_Data(const ZT_Font_Descriptor_Data& other);  // copies the name's text
    ~ZT_Font_Descriptor_Data() override;

    ZT_Font_Classification classification;
    std::int32_t character_set = 0;  // 21 Shift-JIS, 22 Big5, 24 Hangeul, 29 GB2312, else 0
    void* name = nullptr;            // owned: char or char16_t text by character_set, or null
    std::int32_t style_code = 0;
    std::int32_t technology = 1;       // 0 outline font, 2 other (as the GDI engine stores them)
    std::int32_t variable_size = 0;    // -1: drawn at any height
    std::int32_t variable_slant = 0;   // -1: the slant follows the text rendition
    std::int32_t italic = 0;           // non-zero: an italic font
    std::int32_t variable_weight = 0;  // -1: the weight follows the text rendition
    float weight = 0.0f;
    std::int32_t reserved_code = 0;
    std::int32_t proportional = 0;  // -1 proportionally spaced, 0 fixed pitch
    std::int32_t spare = 0;
    float height = 0.0f;

    const char* narrow_name() const { return static_cast<const char*>(name); }
    const char16_t* wide_name() const { return static_cast<const char16_t*>(name); }
};

class ZT_Font_Object;

// One available font. Not counted: its engine deletes it.
class ZT_Font_Descriptor : public ZT_Object {
  public:
    ZT_Font_Descriptor();                                     // data with the defaults above
    ZT_Font_Descriptor(const ZT_Font_Descriptor&) = default;  // shares the data

    // The classification stored in the data (a derived descriptor may measure it first).
    virtual ZT_Font_Classification classification();
    ~ZT_Font_Descriptor() override = default;
    // A new font object for this descriptor; null when it cannot be made.
    virtual ZT_Font_Object* load_font() const = 0;

    // Replaces the name by a copy of `text`: 16-bit text up to its zero when the data's
    // character set is a wide one, else 8-bit text; written through copy on write. Nothing
    // changes when memory is exhausted.
    void set_name(const void* text);

    ZT_Counted_Pointer<ZT_Font_Descriptor_Data> data;
};

// A loaded font. The base draws nothing.
class ZT_Font_Object : public ZT_Object {
  public:
    ~ZT_Font_Object() override = default;
    // Draws the zero-terminated 8-bit `text` at the device position with the rendition's text
    // attributes.
    virtual void draw(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                      const ZT_Point3D* position, const char* text);
};

// A node of an engine's list; a position is a pointer to one (null after the last).
struct ZT_Font_List_Node {
    void* element;
    ZT_Font_List_Node* next;
};
using ZT_Font_Position = ZT_Font_List_Node*;

class ZT_Font_Engine : public ZT_Object {
  public:
    ZT_Font_Engine() = default;
    ZT_Font_Engine(const ZT_Font_Engine&) = delete;
    ZT_Font_Engine& operator=(const ZT_Font_Engine&) = delete;
    // Deletes the descriptors, then the fonts, each from the front.
    ~ZT_Font_Engine() override;

    // Insert at the front; the engine owns the element from now on (deleted at once when the
    // node cannot be allocated). Null is ignored.
    void add_descriptor(ZT_Font_Descriptor* descriptor);
    void add_font(ZT_Font_Object* font);

    ZT_Font_Position first_descriptor_position() const { return descriptors_; }
    ZT_Font_Position first_font_position() const { return fonts_; }
    ZT_Font_Descriptor* first_descriptor(ZT_Font_Position& position) const;
    ZT_Font_Object* first_font(ZT_Font_Position& position) const;
    ZT_Font_Descriptor* next_descriptor(ZT_Font_Position& position) const;
    ZT_Font_Object* next_font(ZT_Font_Position& position) const;
    ZT_Font_Descriptor* descriptor(ZT_Font_Position position) const;
    ZT_Font_Object* font(ZT_Font_Position position) const;

  private:
    ZT_Font_List_Node* descriptors_ = nullptr;
    ZT_Font_List_Node* fonts_ = nullptr;
};
