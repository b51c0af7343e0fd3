// The preference setters: each sets the module's value and, with `write`, the preference item.
#pragma once

#include "render/data/render_records.h"

void pref_set_renderer(int index, bool write);  // 0..4: item 5 := 30, 40, 50, 60 or 70
// 0 or 20 display, 1 or 30 hard copy, 2 or 40 file: 1, or 0 when refused.
int pref_set_dest(int choice, bool write);
// 0 SMOOTH, 1 MERGE, 2 RMAN, 3 FINISH, 4 SHADOW, 5 SKIPRDLG, 6 crop window.
void pref_toggle(int which, int value, bool write);
void pref_set_select(int choice, bool write);  // 0 all (10), 1 ask (20)
void pref_set_acmap(int choice, bool write);   // 0 QMRK (10), 1 FOLD (20), 2 NOFOLD (30)
void pref_set_icon_scale(double scale, bool write);
void pref_set_smooth_angle(double angle, bool write);
void pref_set_subsample(int factor, bool write);
// The attenuation mode '0' none, '1' inverse linear, '2' inverse square into the renderer's
// coefficients (-1 asks which they hold), with `write` also item 21: the mode, or -1 for another.
int pref_light_falloff(int mode, bool write);

// Every light and finish icon scaled to `scale`: RTNORM, or RTEMPTY when there is none.
int icon_rescale(double scale);
// The option values of renderer index 0..4 from LISP arguments (nil keeps a value): 1 or 0.
int pref_set_ropt(int index, const QelItem* arguments);
// The option record of renderer kind 30..60 written back and applied.
void opt_store(int renderer, QelItem* record);
void opt_apply(int renderer, QelItem* record);

// The render file name of a LISP argument: RTNORM with the name (at most 90 characters, without
// its extension) in `slot`, or RV_NIL after a message. An existing file is left as it is.
inline constexpr std::size_t kRenderFileNameSize = 91;
int rfile_name_check(const QelItem* argument, char* slot);
