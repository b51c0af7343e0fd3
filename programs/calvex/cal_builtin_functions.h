// The built-in functions, each a CalFunction, by family (cal_builtins.cpp registers them).
#pragma once

namespace calvex {

// Scalars and coordinates (cal_builtins_scalar.cpp).
void fn_sin();
void fn_cos();
void fn_tang();
void fn_asin();
void fn_acos();
void fn_atan();
void fn_abs();
void fn_ln();
void fn_log();
void fn_exp();
void fn_exp10();
void fn_sqr();
void fn_sqrt();
void fn_xof();
void fn_yof();
void fn_zof();
void fn_rxof();
void fn_ryof();
void fn_rzof();
void fn_xyof();
void fn_yzof();
void fn_xzof();
void fn_r2d();
void fn_d2r();
void fn_round();
void fn_trunc();
void fn_u2w();
void fn_w2u();

// Vector geometry (cal_builtins_geometry.cpp).
void fn_ang();
void fn_nor();
void fn_ill();
void fn_ilp();
void fn_dpl();
void fn_dpp();
void fn_plt();
void fn_pld();
void fn_dist();
void fn_vec();
void fn_vec1();
void fn_rot();
void fn_max();

// What the user picks (cal_builtins_picks.cpp).
void fn_end();
void fn_mid();
void fn_cen();
void fn_int();
void fn_nea();
void fn_nod();
void fn_qua();
void fn_per();
void fn_tan();
void fn_ins();
void fn_rad();
void fn_mee();
void fn_dee();
void fn_nee();
void fn_vee();
void fn_vee1();
void fn_pltee();
void fn_pldee();
void fn_ille();
void fn_cur();
// NOR without arguments: the normal of a picked circle, arc or polyline arc segment.
void picked_normal();

}  // namespace calvex
