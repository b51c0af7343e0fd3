// The program-wide state.
#include "programs/linewick/cnl_state.h"

CnlState& cnl_state() {
    static CnlState state;
    return state;
}
