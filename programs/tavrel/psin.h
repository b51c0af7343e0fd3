// PostScript figures: C:PSIN imports an Encapsulated PostScript file as an anonymous block
// whose invisible attribute definitions carry the file's PostScript in extended data, with a
// picture drawn by the host's PostScript application (function psgen of "qmrkps") or a plain
// frame, inserted at the origin at unit height and then placed and sized by the user (or by
// the call's arguments: file, insertion point, scale). C:PSDRAG chooses what is dragged while
// placing: the rendered picture (1) or the frame (0).
#pragma once

// The application whose extended data the figures and fills carry.
inline constexpr const char* kPsApplication = "QUILLMARK_POSTSCRIPT_FIGURE";
inline constexpr int kTvrPostScriptModule = 8;

// The command frame of the PostScript commands: ps_start registers the application when it is
// not, turns command echo off and opens an undo group (0, with message 8:41, when the
// application cannot be registered); ps_end closes the group, undoes the command's work with
// "_U" when its status is not RTNORM, and restores command echo.
int ps_start();
void ps_end();
// The command's status, which ps_end looks at.
void ps_set_status(int status);
int ps_status();

// The handlers (result 1, or 3 when the command frame could not start).
int ps_psin();
int ps_psdrag();
// C:PSFILL (psfill.cpp): a fill pattern of qmrk.psf (ps_fill_file.h) for a closed 2-D polyline.
int ps_psfill();
