// The core family of nodes: names, literals, user values, column references and data types.
#pragma once

#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/syntax/data_type_node.h"
#include "sqldriver/syntax/literal.h"
#include "sqldriver/syntax/table_name.h"
#include "sqldriver/syntax/user_value.h"
