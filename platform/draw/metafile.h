// Metafiles (CreateMetaFile, CloseMetaFile, CopyMetaFile, DeleteMetaFile, GetMetaFile,
// GetMetaFileBitsEx, SetMetaFileBitsEx, PlayMetaFile, EnumMetaFile, PlayMetaFileRecord, and the
// MFCOMMENT escape).
//
// A metafile context draws nothing: each call it takes adds a record, and closing it gives the
// metafile. The bytes are the Windows metafile format, little-endian: an 18-byte header (type 1
// memory or 2 disk, header size 9 words, version 0x300, size in words, objects, largest record
// in words, 0), the records, and the end record (3 words, function 0). A record is its size in
// 16-bit words (32 bits), its function (16 bits) and its 16-bit parameters. Recorded:
//   SetMapMode 0x0103, SetWindowOrg 0x020B, SetWindowExt 0x020C, SetViewportOrg 0x020D,
//   SetViewportExt 0x020E (y before x), SetBkMode 0x0102, SetPolyFillMode 0x0106,
//   Polygon 0x0324 (count, then x, y pairs), Rectangle 0x041B (bottom, right, top, left),
//   SelectObject 0x012D and SelectPalette 0x0234 (an object table index), RealizePalette 0x0035,
//   DeleteObject 0x01F0, the comment escape 0x0626 (15, byte count, the bytes padded to a word).
// Selecting a pen, brush or palette the metafile does not hold yet first records its creation,
// which takes the lowest free index of the object table: CreatePenIndirect 0x02FA (style,
// width x, width y, colour in bytes 12-15 of the record), CreateBrushIndirect 0x02FC (style,
// colour in bytes 8-11, hatch), CreatePalette 0x00F7 (version 0x300, count, entries of red,
// green, blue, flags). Deleting an object a metafile context holds records its deletion and
// frees the index. Coordinates are recorded as given, 16 bits each.
//
// Playing runs the records on a context: the creation records make objects in a handle table of
// the header's object count; at the end the context's pen, brush and palette of before are
// selected again and the objects the records made and left are deleted. Other functions,
// escapes included, are passed over. A record that claims more bytes than are left ends the
// play.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"

namespace platform {

// A metafile (HMETAFILE); Metafile{} is none.
enum class Metafile : std::uint32_t {};

namespace meta_function {
inline constexpr std::uint16_t kEof = 0x0000;
inline constexpr std::uint16_t kRealizePalette = 0x0035;
inline constexpr std::uint16_t kCreatePalette = 0x00F7;
inline constexpr std::uint16_t kSetBkMode = 0x0102;
inline constexpr std::uint16_t kSetMapMode = 0x0103;
inline constexpr std::uint16_t kSetPolyFillMode = 0x0106;
inline constexpr std::uint16_t kSelectObject = 0x012D;
inline constexpr std::uint16_t kDeleteObject = 0x01F0;
inline constexpr std::uint16_t kSetWindowOrg = 0x020B;
inline constexpr std::uint16_t kSetWindowExt = 0x020C;
inline constexpr std::uint16_t kSetViewportOrg = 0x020D;
inline constexpr std::uint16_t kSetViewportExt = 0x020E;
inline constexpr std::uint16_t kSelectPalette = 0x0234;
inline constexpr std::uint16_t kCreatePenIndirect = 0x02FA;
inline constexpr std::uint16_t kCreateBrushIndirect = 0x02FC;
inline constexpr std::uint16_t kPolygon = 0x0324;
inline constexpr std::uint16_t kRectangle = 0x041B;
inline constexpr std::uint16_t kEscape = 0x0626;
}  // namespace meta_function

inline constexpr std::size_t kMetafileHeaderSize = 18;
inline constexpr std::uint16_t kMfComment = 15;  // MFCOMMENT

// A record's size in words, its function and parameter i (counted from 0).
std::uint32_t meta_record_words(std::span<const std::uint8_t> record);
std::uint16_t meta_record_function(std::span<const std::uint8_t> record);
std::uint16_t meta_record_param(std::span<const std::uint8_t> record, std::size_t index);

// CreateMetaFile: a context recording into memory, or into the file `path` when it is not
// empty (written when the context is closed).
Result<DeviceContext> create_metafile(std::string_view path = {});
// CloseMetaFile: ends the context and gives its metafile. A disk metafile whose file cannot be
// written gives that error and no metafile.
Result<Metafile> close_metafile(DeviceContext dc);
// CopyMetaFile: into memory when `path` is empty, else into that file.
Result<Metafile> copy_metafile(Metafile metafile, std::string_view path = {});
Win32Error delete_metafile(Metafile metafile);
// GetMetaFile: a metafile read from a file; kBadFormat when it holds no well-formed metafile.
Result<Metafile> get_metafile(std::string_view path);
// GetMetaFileBitsEx: the metafile's bytes.
Result<std::vector<std::uint8_t>> metafile_bits(Metafile metafile);
// SetMetaFileBitsEx: a memory metafile of these bytes; kBadFormat unless they begin with a
// metafile header (type 1 or 2, size 9, version 0x100 or 0x300) whose records, walked by their
// sizes, stay inside the bytes up to an end record or the end of the bytes.
Result<Metafile> set_metafile_bits(std::span<const std::uint8_t> bytes);

// The objects a play or an enumeration has made, by object table index.
struct HandleTable {
    std::vector<GdiObject> objects;
};

// PlayMetaFile.
Win32Error play_metafile(DeviceContext dc, Metafile metafile);

// EnumMetaFile: calls `callback` with each record in turn, the end record last, until it
// answers 0. The record's bytes are the metafile's own, so what the callback writes into them
// stays in the metafile; its size word is read again afterwards (a size that leaves the bytes
// ends the walk). The result is the callback's last answer, 0 when it stopped the walk.
using MetaRecordCallback = std::function<int(DeviceContext dc, HandleTable& table,
                                             std::span<std::uint8_t> record, int objects)>;
Result<int> enum_metafile(DeviceContext dc, Metafile metafile, const MetaRecordCallback& callback);

// PlayMetaFileRecord: one record on the context with the enumeration's table.
Win32Error play_metafile_record(DeviceContext dc, HandleTable& table,
                                std::span<const std::uint8_t> record);

// The MFCOMMENT escape: a comment record of these bytes in a metafile context; kNotSupported
// in any other context.
Win32Error metafile_comment(DeviceContext dc, std::span<const std::uint8_t> bytes);

// Whether the context is a metafile context.
bool is_metafile_dc(DeviceContext dc);

}  // namespace platform
