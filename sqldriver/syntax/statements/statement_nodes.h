// Every statement node family of this folder.
#pragma once

#include "sqldriver/syntax/statements/alter_and_privileges.h"
#include "sqldriver/syntax/statements/constraint_nodes.h"
#include "sqldriver/syntax/statements/data_statements.h"
#include "sqldriver/syntax/statements/drop_statements.h"
#include "sqldriver/syntax/statements/schema_definitions.h"
#include "sqldriver/syntax/statements/session_statements.h"
#include "sqldriver/syntax/statements/table_definition.h"
#include "sqldriver/syntax/statements/transaction_statements.h"
