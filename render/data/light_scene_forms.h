// The entity handles that follow the last 1002 group of a light's data list: the light's link to
// the entities it is linked with, as the LISP form and the scene loading read and write it.
#pragma once

#include "render/frame/rnd.h"

// The entities whose handles follow the last 1002 group of `data` as a new selection set; the
// set is empty (null) when none follow or none names an entity.
void ss_from_handles(const QelItem* data, HostName* set);
// Frees the items after the last 1002 group of `data` and ends the list there: that group.
QelItem* xd_cut_after_marker(QelItem* data);
// The handles after the last 1002 group replaced by those of the set's entities (as
// xd_cut_after_marker when the set is empty): the list's last item.
QelItem* xd_set_handles_from_ss(QelItem* data, const HostName* set);
