// The calculator's built-in functions: object snaps, trigonometry and arithmetic on scalars,
// coordinates and their conversion between the UCS and the world, and vector geometry. Angles
// given to and returned by them are degrees.
//
// Registration order, which is also the order names are matched in:
//   END MID CEN INT NEA NOD QUA PER TAN INS ANG RAD NOR SIN COS TANG ASIN ACOS ATAN ABS LN LOG
//   EXP EXP10 SQR SQRT XOF YOF ZOF RXOF RYOF RZOF XYOF YZOF XZOF R2D D2R ROUND TRUNC U2W W2U ILL
//   ILP DPL DPP PLT PLD MEE DEE NEE VEE VEE1 PLTEE PLDEE ILLE DIST VEC VEC1 ROT CUR, then MAX
#pragma once

// Registers them all; errors through cal_error.
void cal_register_builtins();
