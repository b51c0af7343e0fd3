// The preference items that the output layer and the render configuration read: 7 SMOOTH, 8
// keep the shown image, 12 colour-map mode (10, 20, 30). Their owner is the preference record;
// until it is built, pref_items.cpp answers the defaults and keeps what is set.
#pragma once

int pref_short(int item);
void pref_set_short(int item, int value);
