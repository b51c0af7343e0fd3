// The host stand-in as a module of its own for the rendering library's tests: the tests link the
// library's side (whose qel_ names are the host table's wrappers), so the host side, which
// brings the extension link's qel_ names, lives behind these C entries. Everything else the
// tests do goes through the host function table, as the library does.
#pragma once

#include <cstddef>

#include "render/frame/host_table.h"

extern "C" {

struct QuillHostProbe;

// A host with `support` on its search path and as LUCFACEDIR, serving the table; the rendering
// library at `library` is loaded only to make this host the current one.
QuillHostProbe* quillhost_probe_new(const char* library, const char* support);
void quillhost_probe_free(QuillHostProbe* probe);
const HostFunctionTable* quillhost_probe_table(QuillHostProbe* probe);

std::size_t quillhost_probe_held_blocks(QuillHostProbe* probe);  // extension heap blocks held
std::size_t quillhost_probe_heap_faults(QuillHostProbe* probe);
std::size_t quillhost_probe_open_objects(QuillHostProbe* probe);
// What the host printed since the last call, one line each; valid until the next call.
const char* quillhost_probe_output(QuillHostProbe* probe);
// Makes the entry `entry` of the named-object dictionary's entry `dictionary` name a lost
// object: 1, or 0 when there is no such dictionary.
int quillhost_probe_lose_entry(QuillHostProbe* probe, const char* dictionary, const char* entry);
// After `count` more stores, dictionaries refuse to store.
void quillhost_probe_refuse_stores_after(QuillHostProbe* probe, int count);

// Adds a step to the dialog service's script (dialog_text.h): 1, or 0 for a bad step.
int quillhost_probe_dialog_step(QuillHostProbe* probe, const char* step);
std::size_t quillhost_probe_dialog_failures(QuillHostProbe* probe);  // failed runs and steps
// The host's faults of the extension (ExtensionHost::faults) so far.
std::size_t quillhost_probe_faults(QuillHostProbe* probe);
// Entry-point messages go to `entry_point` (the tests' own library routines) from now on.
void quillhost_probe_serve_with(QuillHostProbe* probe, int (*entry_point)(int));
// Calls a function the extension defined, as the host does (message 5): the entry point's
// answer, or -1 when no function has the name.
int quillhost_probe_call(QuillHostProbe* probe, const char* name);
int quillhost_probe_undo_depth(QuillHostProbe* probe);  // undo groups open in the host
// Sets a system variable as the host itself does (read-only ones too), its value written as
// LISP ("(1 2 3)", "2.5", "1"): 1, or 0 for an unknown name or a bad value.
int quillhost_probe_set_variable(QuillHostProbe* probe, const char* name, const char* value);
// Sets a configuration value of the host (entry 91).
void quillhost_probe_set_config(QuillHostProbe* probe, const char* name, const char* value);
// The next prompt's scripted answer: the entity `entity` picked (0: an empty answer, -1: a
// cancel).
void quillhost_probe_answer_pick(QuillHostProbe* probe, int entity);
// The next prompt's scripted answer: a value written as LISP ("\"name.tga\"", "1", "2.5"):
// 1, or 0 for a bad value.
int quillhost_probe_answer(QuillHostProbe* probe, const char* value);
// The user's break answers 1 from `polls` more polls of entry 112 on.
void quillhost_probe_break_after(QuillHostProbe* probe, int polls);
}
