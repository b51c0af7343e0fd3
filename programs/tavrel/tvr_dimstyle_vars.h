// The 55 dimension variables as the dimension-style dialogs hold them: one record of their
// values, read from and made current in the host, and filled from a DIMSTYLE data list.
#pragma once

#include <cstdint>
#include <string>

#include "hostlink/qel.h"

// The reals, in the record's order.
enum DimReal {
    kDimScale,
    kDimAsz,
    kDimExo,
    kDimDli,
    kDimExe,
    kDimRnd,
    kDimDle,
    kDimTp,
    kDimTm,
    kDimTxt,
    kDimCen,
    kDimTsz,
    kDimAltf,
    kDimLfac,
    kDimTvp,
    kDimTfac,
    kDimGap,
    kDimRealCount
};
// The integers (the host's 16-bit values), in the record's order.
enum DimInteger {
    kDimClrd,
    kDimClre,
    kDimClrt,
    kDimTol,
    kDimTolj,
    kDimFit,
    kDimJust,
    kDimLim,
    kDimTih,
    kDimToh,
    kDimSe1,
    kDimSe2,
    kDimSd1,
    kDimSd2,
    kDimTad,
    kDimZin,
    kDimTzin,
    kDimAltz,
    kDimAlt,
    kDimAltd,
    kDimAlttd,
    kDimAlttz,
    kDimAltu,
    kDimUnit,
    kDimAunit,
    kDimUpt,
    kDimDec,
    kDimTdec,
    kDimTofl,
    kDimSah,
    kDimTix,
    kDimSoxd,
    kDimIntegerCount
};
// The texts, in the record's order. Held whole: drawing data may be of any length.
enum DimText { kDimPost, kDimApost, kDimBlk, kDimBlk1, kDimBlk2, kDimTxsty, kDimTextCount };

struct DimStyleVars {
    double reals[kDimRealCount] = {};
    std::int32_t integers[kDimIntegerCount] = {};
    std::string texts[kDimTextCount];
};

// The most decimal places the alternate units show: a larger DIMALTD is cut to it on loading.
inline constexpr int kDimAltdLimit = 8;

// Reads the current values of the 55 variables from the host.
void dstyle_load_vars(DimStyleVars* vars);
// Fills `vars` from a DIMSTYLE data list: groups 0, 2 and 70 are skipped, group 340 names the
// text style's STYLE record; any other group below 5000 that names no variable is reported
// (message 2:11) and the rest is read.
void dstyle_load_list(DimStyleVars* vars, const QelItem* list);
// The DIMSTYLE data list of `vars`, named `name` with `flags`: group 0 "DIMSTYLE", 2, 70, the
// texts 3-7, the variables by group (40-48, 140-147, 71-78, 170-178, 270-275, 280-288) and 340
// the entity of the text style's STYLE record (left out when the drawing has none). Null when
// an item cannot be had.
QelItem* dstyle_data_list(const DimStyleVars& vars, const std::string& name, int flags);
// Fills `vars` from the host's DIMSTYLE record `name`; 0 when there is none.
int dstyle_load_style(DimStyleVars* vars, const char* name);
// Makes the values current in the host: the integers and the reals with qel_setvar in the
// alphabetical order of their names, the texts through the dimensioning command ("._DIM1"
// first unless the host is in it; an empty text as ".").
void dstyle_store_vars(const DimStyleVars& vars, int in_dim_mode);
// 1 when any value differs (reals by tvr_reals_equal), else 0.
int dstyle_vars_differ(const DimStyleVars& a, const DimStyleVars& b);

// 1 when the host runs its DIM command, 0 when no command runs, -1 when another one runs.
int dstyle_dim_mode();
