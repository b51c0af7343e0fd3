// The predicates built so far: every header of their node classes.
#pragma once

#include "sqldriver/syntax/predicates/comparisons.h"
#include "sqldriver/syntax/predicates/connectives.h"
