// The render dialogs' routine that turns the entity handles after the last 1002 group of a data
// list into a selection set (empty, null, when none follow).
#pragma once

#include "render/frame/rnd.h"

void ss_from_handles(const QelItem* data, HostName* set);
