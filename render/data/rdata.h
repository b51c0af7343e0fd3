// The render data kept in the drawing and in the library's own files: what the frame calls of
// it. The render configuration's routines (cmd_rconfig, rcfg_...) are render_config's
// (render_config.h), the records' render_records' (render_records.h), the light and scene
// commands, the list reset and code 120's first steps render_lights' (lights.h, scenes.h);
// the finish and material commands, the reactor and code 120 render_finishes' (finishes.h,
// block_reactor.h).
#pragma once

#include <cstdint>

#include "hostlink/qel_types.h"

// Command handlers (argument list of the LISP call, or null when typed) → status.
int cmd_rconfig(QelItem* arguments);
int cmd_light(QelItem* arguments);
int cmd_scene(QelItem* arguments);
int cmd_rpref_text(QelItem* arguments);
int cmd_finish(QelItem* arguments);
int cmd_rmat(QelItem* arguments);
int cmd_showmat(QelItem* arguments);
// Render-data initialisation (dispatch code 120, render_data_init.cpp): RTEMPTY when done,
// RTFAULT when the preference record is already known (message (97,4)) or the text style
// cannot be made.
int cmd_convert_old_blocks(QelItem* arguments);

// The render record of `kind` (1 preferences) in the drawing: its entity into `entity` and the
// selection set it was found in into `set` (release it); 0 when there is none.
int rrec_find(int kind, std::int32_t* entity, std::int32_t* set);
// Whether the entity of the preference record is remembered (the per-drawing reset forgets it).
bool rrec_preferences_known();

void rnd_reset_lists();         // empties the finish, light and scene lists
void dbreactor_enable(int on);  // the block reference reactor between commands
void dbreactor_detach();
void rcfg_reset_to_loaded();  // the current render configuration back to the one made at load
void rcfg_load();             // reads render.cfg
void fin_global_defaults();   // the render view's and the global finish's defaults, at load
void rcfg_unload();           // frees the configuration record and the block it carries
void rcfg_forget_drawing();   // frees the drawing name the configuration record carries
