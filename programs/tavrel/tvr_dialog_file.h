// The host's dialog file of tavrel, "dstyle.qdl": loaded on first use, then kept loaded until
// the program is unloaded.
#pragma once

// The file's id, loading the file first when it is not loaded; 0 when it cannot be loaded.
int tvr_dialog_file();

// Unloads the file when it is loaded (after a dialog that could not be made, and at the
// program's unload); the next use loads it again.
void tvr_dialog_file_unload();
