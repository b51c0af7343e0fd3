// The query nodes: every header of their node classes.
#pragma once

#include "sqldriver/syntax/queries/cursor_query.h"
#include "sqldriver/syntax/queries/joins.h"
#include "sqldriver/syntax/queries/select_query.h"
#include "sqldriver/syntax/queries/set_operations.h"
#include "sqldriver/syntax/queries/table_refs.h"
