// The predicates: every header of their node classes.
#pragma once

#include "sqldriver/syntax/predicates/comparisons.h"
#include "sqldriver/syntax/predicates/connectives.h"
#include "sqldriver/syntax/predicates/pattern_predicates.h"
#include "sqldriver/syntax/predicates/quantified_comparisons.h"
