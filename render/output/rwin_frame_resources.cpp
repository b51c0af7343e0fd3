// The frame's menu 401, the toolbar faces 100 to 104, icon 405 and cursor 405, filed under the
// library's module. The pictures are drawn as text, one character a pixel, top row first.
#include "render/output/rwin_frame.h"
#include "render/output/rwin_frame_resources.h"

#include <array>
#include <cstdint>

#include "platform/bitmap_resources.h"
#include "platform/cursors.h"
#include "platform/menus.h"

namespace {

using namespace rwin_command;

// Turns menu tables and text pictures into the resource layouts the platform layer takes. The
// pictures are converted at compile time: face_rows makes palette indexes for a toolbar face,
// pointer_mask makes 1-bit masks and icon_rows makes colour bytes. The results go into constexpr
// tables, and one registration object for each table hands it over while the library's static
// objects are constructed. rwin_load_frame_menu relies on that having happened before it is
// called.
constexpr platform::MenuItemResource kFileItems[] = {
    {kOpen, "&Abrir..."}, {kSave, "&Guardar..."}, {kPrint, "&Imprimir..."}, {kOptions, "&Opciones..."}};
constexpr platform::MenuItemResource kEditItems[] = {{kCopy, "&Copiar"}};
// The letter after each & is the key that picks the entry in the open menu, so it must differ
// within a popup: M, C, O and R here.
constexpr platform::MenuItemResource kWindowItems[] = {{kTile, "&Mosaico"},
                                                       {kCascade, "&Cascada"},
                                                       {kArrangeIcons, "&Organizar iconos"},
                                                       {kReuse, "&Reutilizar ventana"}};
constexpr platform::MenuPopupResource kFramePopups[] = {
    {"&Archivo", kFileItems}, {"&Edición", kEditItems}, {"&Ventana", kWindowItems}};
constexpr platform::MenuResource kRwinMenus[] = {{kRwinFrameMenu, kFramePopups}};
// Nothing reads this object by name: constructing it is what files the table, so it must not be
// dropped as unused.
const platform::MenuTableRegistration kRwinMenuTable(kRwinMenus);

// The faces' colours: ' ' button face, '#' black, 'w' white, 'y' yellow, 'b' blue, 'g' grey,
// 'r' red.
constexpr char kFaceInks[] = " #wybgr";
// Each entry is blue, green, red and a reserved byte, in the order of kFaceInks: 'y' stands at 3
// there, and entry 3 is {0, 255, 255, 0}. A new ink must take the same place in both, because the
// face bytes are indexes into this table.
constexpr platform::RgbQuad kFaceColours[] = {{192, 192, 192, 0}, {0, 0, 0, 0},   {255, 255, 255, 0},
                                              {0, 255, 255, 0},   {128, 0, 0, 0}, {128, 128, 128, 0},
                                              {0, 0, 192, 0}};

// An ink's palette index is its position in kFaceInks, so '#' gives 1 and 'r' gives 6.
constexpr std::uint8_t ink_index(char ink) {
    for (std::uint8_t at = 0; kFaceInks[at] != '\0'; ++at) {
        if (kFaceInks[at] == ink) return at;
    }
    // A character that is not listed becomes button face, and so does the zero that fills up a row
    // typed too short.
    return 0;
}

using FaceArt = char[kRwinToolbarSize][kRwinToolbarSize + 1];
// The closing zero that makes each FaceArt row 25 characters long is not counted: 24 * 24 = 576
// bytes.
constexpr std::size_t kFaceBytes = kRwinToolbarSize * kRwinToolbarSize;

// The rows of an 8-bit DIB, bottom-up (24 bytes a row need no padding).
constexpr std::array<std::uint8_t, kFaceBytes> face_rows(const FaceArt& art) {
    std::array<std::uint8_t, kFaceBytes> rows{};
    for (int y = 0; y < kRwinToolbarSize; ++y) {
        for (int x = 0; x < kRwinToolbarSize; ++x) {
            // The art's top row (y = 0) lands at offset 23 * 24 = 552, the last row of the DIB,
            // and its bottom row at offset 0.
            rows[static_cast<std::size_t>((kRwinToolbarSize - 1 - y) * kRwinToolbarSize + x)] =
                ink_index(art[y][x]);
        }
    }
    return rows;
}

// A row of more than 24 characters does not compile, but a short or absent one does and shows as
// button face, so count the characters after an edit.
constexpr FaceArt kOpenArt = {
    "                        ", "                        ", "                        ",
    "              ###       ", "             #   # #    ", "                  ##    ",
    "   ###          ###     ", "  #yyy#######           ", "  #ywywywywy#           ",
    "  #wywywywyw#           ", "  #ywywy###########     ", "  #wywy#bbbbbbbbbb#     ",
    "  #ywy#bbbbbbbbbb#      ", "  #wy#bbbbbbbbbb#       ", "  #y#bbbbbbbbbb#        ",
    "  ##bbbbbbbbbb#         ", "  ############          ", "                        ",
    "                        ", "                        ", "                        ",
    "                        ", "                        ", "                        "};
constexpr FaceArt kSaveArt = {
    "                        ", "                        ", "   ################     ",
    "   #b#wwwwwwwwww#b#     ", "   #b#wwwwwwwwww###     ", "   #b#wwwwwwwwww#b#     ",
    "   #b#wwwwwwwwww#b#     ", "   #b#wwwwwwwwww#b#     ", "   #b#wwwwwwwwww#b#     ",
    "   #bb##########bb#     ", "   #bbbbbbbbbbbbbb#     ", "   #bbb#########bb#     ",
    "   #bbb#gg#wwwww#b#     ", "   #bbb#gg#wwwww#b#     ", "   #bbb#gg#wwwww#b#     ",
    "    ###############     ", "                        ", "                        ",
    "                        ", "                        ", "                        ",
    "                        ", "                        ", "                        "};
constexpr FaceArt kPrintArt = {
    "                        ", "                        ", "       ##########       ",
    "       #wwwwwwww#       ", "       #w######w#       ", "       #wwwwwwww#       ",
    "       #w######w#       ", "    ################    ", "   #gggggggggggggggg#   ",
    "   #gggggggggggggggg#   ", "   #gggggggggggggyyg#   ", "   #gggggggggggggggg#   ",
    "   ##################   ", "   #gg#wwwwwwwwww#gg#   ", "    ##############g#    ",
    "     #wwwwwwwwwwww##    ", "     ##############     ", "                        ",
    "                        ", "                        ", "                        ",
    "                        ", "                        ", "                        "};
constexpr FaceArt kCopyArt = {
    "                        ", "                        ", "   #######              ",
    "   #wwwww##             ", "   #w###w#w#            ", "   #wwwww####           ",
    "   #w#######w#          ", "   #wwww#wwww##         ", "   #w###w#w###w#        ",
    "   #wwww#wwwww####      ", "   #w###w#w#####w#      ", "   #wwww#wwwwwwww#      ",
    "   #####w#w######w#     ", "        #wwwwwwwwwww#   ", "        #w#######ww#    ",
    "        #wwwwwwwwww#    ", "        ############    ", "                        ",
    "                        ", "                        ", "                        ",
    "                        ", "                        ", "                        "};
// This is the only face that uses 'r', so the last entry of kFaceColours is there for its sake
// alone.
constexpr FaceArt kOptionsArt = {
    "                        ", "                        ", "                        ",
    "   ################     ", "   #wwwwwwwwwwwwww#     ", "   #ww#wwwwwwwwwww#     ",
    "   #w#r#wwwwwwwwww#     ", "   #ww#ww#######ww#     ", "   #wwwwwwwwwwwwww#     ",
    "   #ww#wwwwwwwwwww#     ", "   #w#r#wwwwwwwwww#     ", "   #ww#ww#######ww#     ",
    "   #wwwwwwwwwwwwww#     ", "   #ww#wwwwwwwwwww#     ", "   #w#r#wwwwwwwwww#     ",
    "   #ww#ww#######ww#     ", "   #wwwwwwwwwwwwww#     ", "   ################     ",
    "                        ", "                        ", "                        ",
    "                        ", "                        ", "                        "};

// These are constant data, complete before any registration object is constructed, so the order of
// the objects does not matter to them.
constexpr auto kOpenFace = face_rows(kOpenArt);
constexpr auto kSaveFace = face_rows(kSaveArt);
constexpr auto kPrintFace = face_rows(kPrintArt);
constexpr auto kCopyFace = face_rows(kCopyArt);
constexpr auto kOptionsFace = face_rows(kOptionsArt);

// The ids run from 100 to 104 without a gap, one for each of the kRwinToolbarButtons buttons, and
// all faces share one palette.
constexpr platform::BitmapResource kRwinBitmaps[] = {
    {kOpen, kRwinToolbarSize, kRwinToolbarSize, 8, kFaceColours, kOpenFace},
    {kSave, kRwinToolbarSize, kRwinToolbarSize, 8, kFaceColours, kSaveFace},
    {kPrint, kRwinToolbarSize, kRwinToolbarSize, 8, kFaceColours, kPrintFace},
    {kCopy, kRwinToolbarSize, kRwinToolbarSize, 8, kFaceColours, kCopyFace},
    {kOptions, kRwinToolbarSize, kRwinToolbarSize, 8, kFaceColours, kOptionsFace},
};
const platform::BitmapTableRegistration kRwinBitmapTable(kRwinBitmaps);

// The icon and the move cursor, 32 x 32: '#' black, 'w' white, 'g' grey, 'r' red, ' ' clear
// (the AND mask keeps the screen there).
constexpr int kPointerSize = 32;
using PointerArt = char[kPointerSize][kPointerSize + 1];

// The AND mask (1 where the art is clear) or, for a cursor, the XOR mask (1 where it is white),
// 1 bit a pixel, top row first.
constexpr std::array<std::uint8_t, 128> pointer_mask(const PointerArt& art, char set_by) {
    // Must start at zero, since the loop only sets bits and never clears one.
    std::array<std::uint8_t, 128> mask{};
    for (int y = 0; y < kPointerSize; ++y) {
        for (int x = 0; x < kPointerSize; ++x) {
            if (art[y][x] == set_by) {
                // Four bytes make a row and the leftmost pixel is the highest bit: x = 10, y = 2
                // sets 0x80 >> 2 = 0x20 in byte 2 * 4 + 10 / 8 = 9.
                mask[static_cast<std::size_t>(y * 4 + x / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return mask;
}

// The icon's 24-bit rows, bottom-up, blue green red.
constexpr std::array<std::uint8_t, 32 * 96> icon_rows(const PointerArt& art) {
    // A row is 32 * 3 = 96 bytes, already a multiple of four, so it needs no padding.
    std::array<std::uint8_t, 32 * 96> rows{};
    for (int y = 0; y < kPointerSize; ++y) {
        for (int x = 0; x < kPointerSize; ++x) {
            const char ink = art[y][x];
            // The || binds before the ?:, so white and red both give 255 here. Red is missing from
            // the green test below, which leaves its green and blue at 0. Black and clear pixels
            // come out as 0 in all three; a clear one has to, because an icon's colours are XORed
            // onto the screen where the AND mask keeps it.
            const std::uint8_t red = ink == 'w' || ink == 'r' ? 255 : ink == 'g' ? 128 : 0;
            const std::uint8_t green = ink == 'w' ? 255 : ink == 'g' ? 128 : 0;
            const std::uint8_t blue = green;
            // Pixel x = 1 of the art's top row goes to 31 * 96 + 3 = 2979. The rows are turned
            // over here but not in pointer_mask, so the two must not be given a common loop
            // without keeping that difference.
            const auto at = static_cast<std::size_t>((kPointerSize - 1 - y) * 96 + x * 3);
            rows[at] = blue;
            rows[at + 1] = green;
            rows[at + 2] = red;
        }
    }
    return rows;
}

// A framed picture with a red sphere on a grey ground.
constexpr PointerArt kIconArt = {
    "################################", "#wwwwwwwwwwwwwwwwwwwwwwwwwwwwww#",
    "#wggggggggggggggggggggggggggggw#", "#wggggggggggggggggggggggggggggw#",
    "#wggggggggggggrrrrggggggggggggw#", "#wggggggggggrrrrrrrrggggggggggw#",
    "#wgggggggggrrwwrrrrrrgggggggggw#", "#wggggggggrrwwrrrrrrrrggggggggw#",
    "#wgggggggrrrwrrrrrrrrrrgggggggw#", "#wgggggggrrrrrrrrrrrrrrgggggggw#",
    "#wggggggrrrrrrrrrrrrrrrrggggggw#", "#wggggggrrrrrrrrrrrrrrrrggggggw#",
    "#wggggggrrrrrrrrrrrrrrrrggggggw#", "#wggggggrrrrrrrrrrrrrrrrggggggw#",
    "#wggggggrrrrrrrrrrrrrrrrggggggw#", "#wggggggrrrrrrrrrrrrrrrrggggggw#",
    "#wgggggggrrrrrrrrrrrrrr#ggggggw#", "#wgggggggrrrrrrrrrrrrr##ggggggw#",
    "#wggggggggrrrrrrrrrr###gggggggw#", "#wgggggggggrrrrrrr####ggggggggw#",
    "#wggggggggggg######gggggggggggw#", "#wggggggggggggggggggggggggggggw#",
    "#wggggggggggggggggggggggggggggw#", "#wggggggggggggggggggggggggggggw#",
    "#wggggggggggggggggggggggggggggw#", "#wggggggggggggggggggggggggggggw#",
    "#wggggggggggggggggggggggggggggw#", "#wggggggggggggggggggggggggggggw#",
    "#wggggggggggggggggggggggggggggw#", "#wggggggggggggggggggggggggggggw#",
    "#wwwwwwwwwwwwwwwwwwwwwwwwwwwwww#", "################################"};

// Four arrows from the hot spot at (15, 15).
constexpr PointerArt kMoveArt = {
    "                                ", "               #                ",
    "              #w#               ", "             #www#              ",
    "            #wwwww#             ", "           #wwwwwww#            ",
    "           ####w####            ", "              #w#               ",
    "              #w#               ", "              #w#               ",
    "      ##      #w#      ##       ", "     #w#      #w#      #w#      ",
    "    #ww#      #w#      #ww#     ", "   #www########w########www#    ",
    "  #wwwwwwwwwwwwwwwwwwwwwwwww#   ", " #wwwwwwwwwwwwwwwwwwwwwwwwwww#  ",
    "  #wwwwwwwwwwwwwwwwwwwwwwwww#   ", "   #www########w########www#    ",
    "    #ww#      #w#      #ww#     ", "     #w#      #w#      #w#      ",
    "      ##      #w#      ##       ", "              #w#               ",
    "              #w#               ", "              #w#               ",
    "           ####w####            ", "           #wwwwwww#            ",
    "            #wwwww#             ", "             #www#              ",
    "              #w#               ", "               #                ",
    "                                ", "                                "};

// The icon art has no blank in it, so this mask is all zeros and the whole square is drawn.
constexpr auto kIconMask = pointer_mask(kIconArt, ' ');
constexpr auto kIconBits = icon_rows(kIconArt);
// The two cursor masks work as a pair. A blank has AND 1 and XOR 0, which keeps the screen; '#'
// has 0 and 0, which gives black; 'w' has 0 and 1, which gives white. No character sets both bits,
// so the cursor never inverts the screen.
constexpr auto kMoveAndMask = pointer_mask(kMoveArt, ' ');
constexpr auto kMoveXorMask = pointer_mask(kMoveArt, 'w');

// The icon and the cursor can share one id because they are different kinds of resource, each
// registered in its own table.
constexpr platform::IconResource kRwinIcons[] = {{kRwinIconAndCursor, kIconMask, kIconBits}};
const platform::IconTableRegistration kRwinIconTable(kRwinIcons);
// The arrows reach from 1 to 29 both across and down, so their centre is (15, 15). If the drawing
// is shifted, the hot spot must be shifted with it.
constexpr platform::CursorResource kRwinCursors[] = {
    {kRwinIconAndCursor, {15, 15}, kMoveAndMask, kMoveXorMask}};
const platform::CursorTableRegistration kRwinCursorTable(kRwinCursors);

}  // namespace

platform::MenuHandle rwin_load_frame_menu() {
    // The address of a table in this file identifies the module, so the lookup uses the copy of
    // the library that this code belongs to.
    const auto module = platform::module_of(&kRwinMenus);
    if (!module.ok()) return 0;
    auto menu = platform::load_menu(module.value(), kRwinFrameMenu);
    // A failed load gives 0, the same answer as an unknown module, so the caller has one value to
    // test.
    return menu.ok() ? menu.value() : 0;
}
