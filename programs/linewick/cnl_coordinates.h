// The coordinate conversions of the construction commands, through the host's transformation.
// Each takes a point (or, with `displacement`, a vector) and writes the converted one to out
// (out may be the input); the entity-system ones take the normal of the system and make it a
// unit vector in place first. The result is the host's status.
#pragma once

int cnl_wcs_to_ucs(const double* p, int displacement, double* out);
int cnl_ucs_to_wcs(const double* p, int displacement, double* out);
int cnl_wcs_to_ecs(const double* p, double* normal, int displacement, double* out);
int cnl_ecs_to_wcs(const double* p, double* normal, int displacement, double* out);
int cnl_ecs_to_ucs(const double* p, double* normal, int displacement, double* out);
