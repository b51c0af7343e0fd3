// The colour dialog "rq_chroma" of dstyle.qdl: the standard colours 1-9, the grey shades
// 250-255, the palettes of colours 10-249 and, when allowed, by block and by layer.
#pragma once

#include "hostlink/qel.h"

// Runs the dialog from `colour` (0..257; 257 shows no colour); `allow_special` 1 lets the user
// choose by block (0) and by layer (256); `layer_colour` is what the swatch shows for by layer.
// The chosen colour 0..256, or -1 when the dialog was cancelled or could not be shown (the
// reason reported with qel_apperror).
int tvr_colour_dialog(int colour, int allow_special, int layer_colour);

// Draws the swatch of `colour` into the image tile `key`: filled with the colour (by layer
// shows `layer_colour`, by block colour 7), crossed out for no colour, framed in the dialog's
// line colour.
void tvr_draw_swatch(QelDialog dialog, const char* key, int colour, int layer_colour);
