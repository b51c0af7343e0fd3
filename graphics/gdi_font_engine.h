// The GDI font engine: every face the platform's font enumeration offers becomes a
// GDI_Font_Descriptor when the engine is made; a descriptor loads a GDI_Font_Object, which
// draws strings with TextOut and remakes its GDI font when the text rendition asks for another
// size, angle, slant, weight or direction.
//
// Names: on Windows NT a descriptor's name is the face's full name ("Quill Sans Bold"), on
// Windows 95 and Win32s the face name. Faces of the double-byte character sets (Shift-JIS 128,
// Big5 136, Hangeul 129, GB2312 134: codes 21, 22, 24, 29) enumerate 8-bit names, which are
// stored as 16-bit text read within the name's bytes: a lead byte (0x81 and above, in Shift-JIS
// not 0xA0 to 0xDF) and the byte after it make one 16-bit unit lead << 8 | trail, every other
// byte one unit of its own value; a lead byte just before the end stands alone.
//   "\x82\x70\x82\x6b Mincho" -> u"\x8270\x826b Mincho"
//
// Drawing (GDI_Font_Object::draw, the point in the context's coordinates, y down):
//   TrueType only: size > 0 and not the stored height -> lfHeight = trunc(size), lfWidth 0;
//                  rotation != 0 and (changed or not the stored angle) -> lfOrientation =
//                  trunc(rotation) x 10
//   variable slant: lfItalic = slant != 0            variable weight: lfWeight = trunc(weight)
//   path normalised; not (1, 0, 0): lfEscapement = trunc(ZD_ACos(path.x) x 10); (1, 0, 0) with
//                  an escapement: 0
//   a changed LOGFONT makes a new font (the old one deleted once the new one is selected); when
//   CreateFontIndirect fails the old font stays selected and remembered
//   then background (1 TRANSPARENT, else OPAQUE on the misc background colour as RGB), TA_BOTTOM,
//   the text colour as RGB, and TextOut at the point rounded half to even.
#pragma once

#include <cstdint>

#include "graphics/counted.h"
#include "graphics/font_engine.h"
#include "platform/draw/gdi_types.h"
#include "platform/draw/text.h"

class GDI_Font_Engine;

// The character-set code of a LOGFONT character set: 128 -> 21, 136 -> 22, 129 -> 24,
// 134 -> 29, any other 0.
std::int32_t GDI_Character_Set_Code(std::uint8_t char_set);

// The 16-bit form of an enumerated double-byte name (rule above), with its zero.
std::u16string GDI_Wide_Font_Name(std::string_view name, std::uint8_t char_set);

class GDI_Font_Data : public ZT_Counted {
  public:
    GDI_Font_Data() = default;
    GDI_Font_Data(const GDI_Font_Data&) = default;

    std::int32_t truetype = 0;  // -1 for a TrueType face
    platform::LogFont log_font;
    platform::TextMetrics metrics;
    const GDI_Font_Engine* engine = nullptr;
    // The engine's context, kept here so that font objects the engine's base destructor deletes
    // still reach it.
    platform::DeviceContext context{};
};

class GDI_Font_Descriptor : public ZT_Font_Descriptor {
  public:
    explicit GDI_Font_Descriptor(const GDI_Font_Engine& engine);
    GDI_Font_Descriptor(const GDI_Font_Descriptor&) = default;  // shares both bodies

    // A TrueType face still unclassified is measured once (GetOutlineTextMetrics of the
    // enumerated LOGFONT); other faces return the stored classification untouched.
    ZT_Font_Classification classification() override;
    // A new font object, added to the engine's font list; null when memory is exhausted.
    ZT_Font_Object* load_font() const override;

    ZT_Counted_Pointer<GDI_Font_Data> gdi;
};

class GDI_Font_Object_Data : public ZT_Counted {
  public:
    explicit GDI_Font_Object_Data(const GDI_Font_Descriptor& descriptor) : descriptor(descriptor) {}
    GDI_Font_Object_Data(const GDI_Font_Object_Data&) = default;

    platform::GdiObject current_font{};  // the font last made, or none
    platform::LogFont log_font;          // what current_font was made from (or will be)
    GDI_Font_Descriptor descriptor;      // shares the bodies of the one it was loaded from
    float height = 0.0f;
    float angle = 0.0f;  // degrees
    std::int32_t weight = 0;
    std::int32_t italic = 0;  // 0 or 1
};

class GDI_Font_Object : public ZT_Font_Object {
  public:
    explicit GDI_Font_Object(GDI_Font_Object_Data* data) : data(data) {}
    // Selects SYSTEM_FONT into the engine's context and deletes the current font.
    ~GDI_Font_Object() override;
    void draw(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
              const ZT_Point3D* position, const char* text) override;

    ZT_Counted_Pointer<GDI_Font_Object_Data> data;
};

class GDI_Font_Engine : public ZT_Font_Engine {
  public:
    // Lists every face of the context's font enumeration (the last enumerated first).
    explicit GDI_Font_Engine(platform::DeviceContext context);

    platform::DeviceContext context;
};
