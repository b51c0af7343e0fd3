// The DDMODIFY service of C:DSTYLE: the host's dimension-edit dialog shows one of the
// sub-dialogs on one dimension's style and takes the style's data list back.
#pragma once

#include "hostlink/qel.h"

// 1 when `arguments` are the service's: 62 items, the first the string "DDMODIFY".
int dstyle_is_modify_call(const QelItem* arguments);

// Runs the service on its arguments: the caller ("DDLEADER" for the leader family), the
// sub-dialog (11 geometry, 12 format, 13 annotation, any other none), the style's name and its
// data list. The style's data list afterwards (DIMBLK, DIMBLK1 and DIMBLK2 of "." empty), to
// answer with and release; null when it cannot be built.
QelItem* dstyle_modify_service(const QelItem* arguments);
