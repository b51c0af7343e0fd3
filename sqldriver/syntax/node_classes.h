// Every node class the factory makes, by family (the family column of the node-kind table names
// the header group that declares a class).
#pragma once

#include "sqldriver/syntax/core_nodes.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/predicates/predicate_nodes.h"
#include "sqldriver/syntax/queries/query_nodes.h"
#include "sqldriver/syntax/statements/statement_nodes.h"
#include "sqldriver/syntax/values/value_nodes.h"
