// The registration of the built-in functions, in their order.
#include "programs/calvex/cal_builtins.h"

#include "programs/calvex/cal_builtin_functions.h"
#include "programs/calvex/cal_language.h"

namespace {

using namespace calvex;

// Pairs the name of each built-in function with the code that runs it, and cal_register_builtins
// hands the pairs to the calculator one by one. The row order is the registration order, so it is
// part of the behaviour and not just layout.
constexpr struct {
    const char* name;
    // A plain function without parameters; it finds its arguments and leaves its result in
    // cal_arguments().
    CalFunction function;
} kBuiltins[] = {
    {"END", fn_end},     {"MID", fn_mid},     {"CEN", fn_cen},     {"INT", fn_int},
    {"NEA", fn_nea},     {"NOD", fn_nod},     {"QUA", fn_qua},     {"PER", fn_per},
    {"TAN", fn_tan},     {"INS", fn_ins},     {"ANG", fn_ang},     {"RAD", fn_rad},
    {"NOR", fn_nor},     {"SIN", fn_sin},     {"COS", fn_cos},     {"TANG", fn_tang},
    {"ASIN", fn_asin},   {"ACOS", fn_acos},   {"ATAN", fn_atan},   {"ABS", fn_abs},
    {"LN", fn_ln},       {"LOG", fn_log},     {"EXP", fn_exp},     {"EXP10", fn_exp10},
    {"SQR", fn_sqr},     {"SQRT", fn_sqrt},   {"XOF", fn_xof},     {"YOF", fn_yof},
    {"ZOF", fn_zof},     {"RXOF", fn_rxof},   {"RYOF", fn_ryof},   {"RZOF", fn_rzof},
    {"XYOF", fn_xyof},   {"YZOF", fn_yzof},   {"XZOF", fn_xzof},   {"R2D", fn_r2d},
    {"D2R", fn_d2r},     {"ROUND", fn_round}, {"TRUNC", fn_trunc}, {"U2W", fn_u2w},
    {"W2U", fn_w2u},     {"ILL", fn_ill},     {"ILP", fn_ilp},     {"DPL", fn_dpl},
    {"DPP", fn_dpp},     {"PLT", fn_plt},     {"PLD", fn_pld},     {"MEE", fn_mee},
    {"DEE", fn_dee},     {"NEE", fn_nee},     {"VEE", fn_vee},     {"VEE1", fn_vee1},
    {"PLTEE", fn_pltee}, {"PLDEE", fn_pldee}, {"ILLE", fn_ille},   {"DIST", fn_dist},
    {"VEC", fn_vec},     {"VEC1", fn_vec1},   {"ROT", fn_rot},     {"CUR", fn_cur},
};

}  // namespace

void cal_register_builtins() {
    // Names are matched in the order they are registered here, so a new or moved row can change
    // which name is found first.
    for (const auto& builtin : kBuiltins) cal_register_function(builtin.name, builtin.function);
    // Registered after the whole table, so MAX is the last name tried.
    cal_register_function("MAX", fn_max);
}
