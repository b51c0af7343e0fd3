// The value-expression family: every header of its node classes.
#pragma once

#include "sqldriver/syntax/dynamic_param.h"
#include "sqldriver/syntax/values/arithmetic_nodes.h"
#include "sqldriver/syntax/values/conditional_nodes.h"
#include "sqldriver/syntax/values/datetime_functions.h"
#include "sqldriver/syntax/values/null_default.h"
#include "sqldriver/syntax/values/set_functions.h"
#include "sqldriver/syntax/values/string_functions.h"
#include "sqldriver/syntax/values/string_nodes.h"
