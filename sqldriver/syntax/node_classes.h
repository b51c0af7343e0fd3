// Every node class the factory makes, by family, and which families exist yet.
//
// KUV_IF_<family>(built, pending) expands to `built` when the family's classes are declared by
// the headers below, else to `pending`. A family is added by including its header here and
// switching its line to `built`; the factory and the tests of the kinds follow by themselves. A
// family of which only some classes exist is split: its built rows name a family of their own.
#pragma once

#include "sqldriver/syntax/core_nodes.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/predicates/predicate_nodes.h"
#include "sqldriver/syntax/queries/query_nodes.h"
#include "sqldriver/syntax/statements/transaction_statements.h"
#include "sqldriver/syntax/values/value_nodes.h"

#define KUV_IF_core(built, pending) built
#define KUV_IF_values(built, pending) built
#define KUV_IF_connectives(built, pending) built
#define KUV_IF_comparisons(built, pending) built
#define KUV_IF_predicates(built, pending) built
#define KUV_IF_queries(built, pending) built
#define KUV_IF_statements(built, pending) pending
#define KUV_IF_transactions(built, pending) built
