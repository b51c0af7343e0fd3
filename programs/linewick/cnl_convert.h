// CNENT: selected construction lines and circles turned into ordinary LINEs and CIRCLEs of the
// same shape, without extended data, on the plain-entity layer. One undo group with the echo
// off.
#pragma once

// The handler of CNENT and C:CNENT. 1.
int cnl_cnent();
