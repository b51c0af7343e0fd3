// What the writer and the reader of help indexes share.
#pragma once

// Stands for a blank inside a title or keyword, for a missing title, and for a keyword equal
// to the line before.
inline constexpr int kHlpBlankMark = 127;
inline constexpr char kHlpIndexMark[] = "Help_Index_Talvo_0";
inline constexpr char kHlpHeaderFormat[] = "%8ld %4d %4d %4d %4d\n";
