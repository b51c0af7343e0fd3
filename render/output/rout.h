// The render output: devices, image files, replay and save image, and the render window: what
// the frame calls of it. So far every routine is a placeholder (placeholders.cpp) that the
// output's own issue replaces: commands answer RTFAULT quietly, the host display is never
// gated, file output is never selected.
#pragma once

#include "hostlink/qel_types.h"

int replay_command(QelItem* arguments);
int saveimg_command(QelItem* arguments);
void rdev_show_last_image();
void rdev_toggle_option();  // dispatch code 1003
// Whether the current device is the host's configured display driver and the output the
// display: the commands that draw there then take the display first.
bool rdev_host_display_gated();
bool rdev_file_output_selected();
int fout_setup();           // the file-output device; 0 when it cannot be set up
void rdev_query_display();  // after the library took the host display
void rdev_shutdown(int ended);
void pal_release_slots();
void rwin_close_all();
