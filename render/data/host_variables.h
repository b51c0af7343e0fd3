// The host's system variables read as plain values: a missing variable reads as 0 (or the
// origin), as the host's own defaults would.
#pragma once

int var_short(const char* name);
double var_real(const char* name);
void var_point(const char* name, double point[3]);
