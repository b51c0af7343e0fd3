// The node kinds: one table of every concrete node class, in the order of the node factory's
// create operations. From it come EKuvNodeKind, the factory's create operations
// (node_factory.h) and the tests of the kinds.
//
// A row is X(name, kind, family, dialect): the class is CKuv<name>, made by Create<name>; its
// Kind() answers `kind` (1-178; 8 is no kind, 0 is every abstract base); `family` names the
// header group that declares the class (node_classes.h); `dialect` is 1 for the constructs that
// a back end's factory makes in a dialect of its own. A prepared node of a construct has the
// kind of the parsed one.
#pragma once

// Keeps the rows in one place and lets each user pass in a macro that turns a row into code, so
// kind numbers and create operations cannot drift apart. X(Literal, 1, core, 1) gives
// kKuvNodeLiteral = 1 below and, in the factory, a CreateLiteral() that returns new CKuvLiteral. A
// new row thus needs a default-constructible class of that name, derived from CKuvNode and
// reachable through node_classes.h. Row order sets the order of the factory's virtual functions,
// but no kind number. A row must not carry a // comment, because its continuation backslash would
// pull the next row into it.
#define KUV_NODE_KINDS(X)                           \
    X(Literal, 1, core, 1)                          \
    X(ColumnRef, 4, core, 1)                        \
    X(DynamicParam, 5, values, 1)                   \
    X(UserValue, 6, core, 1)                        \
    X(DomainValue, 7, core, 0)                      \
    X(NullSpec, 59, values, 0)                      \
    X(DefaultSpec, 60, values, 0)                   \
    X(DataTypeNode, 137, core, 1)                   \
    X(DomainRef, 138, core, 0)                      \
    X(SortSpec, 11, queries, 1)                     \
    X(TableName, 2, core, 0)                        \
    X(QualifiedName, 3, core, 1)                    \
    X(CollateClause, 18, values, 0)                 \
    X(ColumnDef, 19, statements, 1)                 \
    X(RowValueConstructor, 9, core, 0)              \
    X(TableValueConstructor, 10, core, 0)           \
    X(ColumnNameList, 131, core, 0)                 \
    X(GroupByList, 132, core, 0)                    \
    X(SelectList, 133, core, 0)                     \
    X(TableRefList, 134, queries, 0)                \
    X(InValueList, 135, core, 0)                    \
    X(OrderBy, 12, queries, 0)                      \
    X(Negate, 51, values, 0)                        \
    X(DatetimeDiff, 58, values, 0)                  \
    X(Add, 52, values, 0)                           \
    X(Subtract, 53, values, 0)                      \
    X(Multiply, 54, values, 0)                      \
    X(Divide, 55, values, 0)                        \
    X(Concat, 56, values, 1)                        \
    X(Cast, 136, values, 1)                         \
    X(AtTimeZone, 139, values, 0)                   \
    X(NullIf, 75, values, 0)                        \
    X(Coalesce, 76, values, 0)                      \
    X(SimpleCase, 77, values, 0)                    \
    X(SearchedCase, 78, values, 0)                  \
    X(CollatedValue, 57, values, 0)                 \
    X(CountAll, 79, values, 0)                      \
    X(Count, 80, values, 0)                         \
    X(Max, 81, values, 0)                           \
    X(Min, 82, values, 0)                           \
    X(Avg, 83, values, 0)                           \
    X(Sum, 84, values, 0)                           \
    X(Position, 85, values, 1)                      \
    X(CharLength, 86, values, 1)                    \
    X(OctetLength, 87, values, 0)                   \
    X(BitLength, 88, values, 0)                     \
    X(Extract, 89, values, 1)                       \
    X(Substring, 90, values, 1)                     \
    X(Upper, 91, values, 0)                         \
    X(Lower, 92, values, 0)                         \
    X(Convert, 93, values, 0)                       \
    X(Translate, 94, values, 0)                     \
    X(Trim, 95, values, 1)                          \
    X(CurrentDate, 96, values, 1)                   \
    X(CurrentTime, 97, values, 0)                   \
    X(CurrentTimestamp, 98, values, 0)              \
    X(Not, 61, connectives, 0)                      \
    X(Or, 62, connectives, 0)                       \
    X(And, 63, connectives, 0)                      \
    X(IsTruth, 64, connectives, 0)                  \
    X(Exists, 73, connectives, 0)                   \
    X(UniquePredicate, 74, connectives, 0)          \
    X(IsNull, 99, connectives, 0)                   \
    X(Like, 71, predicates, 0)                      \
    X(Match, 72, predicates, 0)                     \
    X(Overlaps, 116, predicates, 0)                 \
    X(InPredicate, 117, predicates, 0)              \
    X(Greater, 65, comparisons, 0)                  \
    X(GreaterEqual, 66, comparisons, 0)             \
    X(Equals, 67, comparisons, 0)                   \
    X(LessEqual, 68, comparisons, 0)                \
    X(Less, 69, comparisons, 0)                     \
    X(NotEquals, 70, comparisons, 0)                \
    X(EqualsAll, 119, predicates, 0)                \
    X(NotEqualsAll, 120, predicates, 0)             \
    X(GreaterAll, 121, predicates, 0)               \
    X(GreaterEqualAll, 122, predicates, 0)          \
    X(LessAll, 123, predicates, 0)                  \
    X(LessEqualAll, 124, predicates, 0)             \
    X(EqualsAny, 125, predicates, 0)                \
    X(NotEqualsAny, 126, predicates, 0)             \
    X(GreaterAny, 127, predicates, 0)               \
    X(GreaterEqualAny, 128, predicates, 0)          \
    X(LessAny, 129, predicates, 0)                  \
    X(LessEqualAny, 130, predicates, 0)             \
    X(CrossJoin, 100, queries, 0)                   \
    X(UnionJoin, 101, queries, 0)                   \
    X(InnerJoin, 102, queries, 0)                   \
    X(LeftJoin, 103, queries, 0)                    \
    X(RightJoin, 104, queries, 0)                   \
    X(FullJoin, 105, queries, 0)                    \
    X(TableRef, 106, queries, 1)                    \
    X(DerivedTable, 107, queries, 1)                \
    X(JoinedTableRef, 108, queries, 0)              \
    X(Union, 109, queries, 0)                       \
    X(Except, 110, queries, 0)                      \
    X(Intersect, 111, queries, 0)                   \
    X(ExplicitTable, 112, queries, 0)               \
    X(QuerySpec, 115, queries, 0)                   \
    X(TableExpr, 140, queries, 0)                   \
    X(Subquery, 118, queries, 0)                    \
    X(DerivedColumn, 113, queries, 1)               \
    X(AllColumns, 114, queries, 0)                  \
    X(UpdatabilityClause, 13, queries, 1)           \
    X(SetClause, 15, statements, 1)                 \
    X(SetClauseList, 14, statements, 0)             \
    X(TargetList, 16, core, 0)                      \
    X(ConstraintNameList, 17, core, 0)              \
    X(TableElementList, 20, core, 0)                \
    X(ConstraintAttrs, 21, statements, 0)           \
    X(ReferencesSpec, 23, statements, 0)            \
    X(NotNullSpec, 24, statements, 0)               \
    X(UniqueSpec, 25, statements, 0)                \
    X(TableConstraintDef, 28, statements, 0)        \
    X(ColumnConstraintDef, 22, statements, 0)       \
    X(ColumnConstraintList, 27, core, 0)            \
    X(CheckConstraint, 26, statements, 0)           \
    X(UniqueConstraintDef, 29, statements, 0)       \
    X(ForeignKeyDef, 30, statements, 0)             \
    X(AlterColumn, 32, statements, 0)               \
    X(DropColumn, 31, statements, 0)                \
    X(DropConstraint, 33, statements, 0)            \
    X(AlterTable, 165, statements, 1)               \
    X(CreateDomain, 161, statements, 0)             \
    X(DomainConstraintDef, 35, statements, 0)       \
    X(DomainConstraintList, 34, core, 0)            \
    X(AlterDomain, 166, statements, 0)              \
    X(CreateView, 162, statements, 1)               \
    X(TranslationCollation, 36, statements, 0)      \
    X(CharSetSource, 37, statements, 0)             \
    X(CollationSource, 38, statements, 0)           \
    X(DefaultCollationSource, 39, statements, 0)    \
    X(NamedCollationSource, 40, statements, 0)      \
    X(ExternalTranslationSource, 42, statements, 0) \
    X(IdentityTranslationSource, 43, statements, 0) \
    X(NamedTranslationSource, 41, statements, 0)    \
    X(ObjectName, 46, statements, 0)                \
    X(GranteeList, 47, core, 0)                     \
    X(PrivilegeList, 48, core, 0)                   \
    X(Privilege, 49, statements, 0)                 \
    X(DropBehavior, 50, statements, 1)              \
    X(CursorSpec, 141, queries, 0)                  \
    X(UpdatePositioned, 144, statements, 0)         \
    X(UpdateSearched, 145, statements, 0)           \
    X(DeletePositioned, 142, statements, 0)         \
    X(DeleteSearched, 143, statements, 0)           \
    X(Insert, 146, statements, 0)                   \
    X(SelectInto, 147, statements, 0)               \
    X(SetCatalog, 152, statements, 1)               \
    X(SetSchema, 153, statements, 1)                \
    X(SetNames, 154, statements, 0)                 \
    X(SetSessionAuthorization, 155, statements, 0)  \
    X(SetTimeZone, 156, statements, 0)              \
    X(Commit, 150, transactions, 0)                 \
    X(Rollback, 151, transactions, 0)               \
    X(SetTransaction, 148, statements, 0)           \
    X(SetConstraints, 149, statements, 0)           \
    X(CreateCatalog, 157, statements, 0)            \
    X(CreateSchema, 158, statements, 0)             \
    X(CreateTable, 159, statements, 0)              \
    X(CreateIndex, 160, statements, 0)              \
    X(CreateCollation, 163, statements, 0)          \
    X(CreateCharSet, 164, statements, 0)            \
    X(CreateTranslation, 44, statements, 0)         \
    X(CreateAssertion, 45, statements, 0)           \
    X(DropCatalog, 167, statements, 0)              \
    X(DropSchema, 168, statements, 0)               \
    X(DropTable, 169, statements, 0)                \
    X(DropView, 170, statements, 1)                 \
    X(DropDomain, 171, statements, 0)               \
    X(DropCharSet, 172, statements, 0)              \
    X(DropCollation, 173, statements, 0)            \
    X(DropTranslation, 174, statements, 0)          \
    X(DropAssertion, 175, statements, 0)            \
    X(DropIndex, 176, statements, 0)                \
    X(Grant, 177, statements, 1)                    \
    X(Revoke, 178, statements, 1)

// Unscoped and with int as its fixed type, so an enumerator converts by itself to the int that
// Kind() is compared as and that the KindValue parameter of CKuvComparisonKind takes; a scoped
// enum would need a cast there. The enumerators land in the surrounding scope, where the prefix
// keeps the kind kKuvNodeGreater apart from the relation kKuvGreater. Each number is written out,
// so inserting, moving or removing a row leaves the other kinds unchanged. The compiler accepts
// one number in two rows, however, and tests by Kind() could then not tell the two classes apart.
enum EKuvNodeKind : int {
    // Written by hand because an abstract base cannot be made by the factory and so has no row. No
    // row carries 0, so a kind of 0 is unequal to every enumerator that comes from the table:
    // binds_looser_than_truth_test in connectives.cpp, for one, answers false for it. A new row
    // must keep clear of this entry in two ways: the name Abstract would collide with it and fail
    // to compile, while the number 0 would compile and make a concrete class look like an abstract
    // base.
    kKuvNodeAbstract = 0,
// Takes all four columns because each row passes four arguments, but uses only the name and the
// number; the factory's macros likewise leave family and dialect alone. The name is pasted onto
// the prefix, so it has to be a plain identifier part, and the number has to be a constant
// expression that fits an int. The comma belongs to the macro body because the table puts nothing
// between its rows; without it two enumerators would run together. The one left after the last row
// is allowed before the closing brace.
#define KUV_NODE_KIND_ENUMERATOR(name, kind, family, dialect) kKuvNode##name = kind,
    // Hands over the macro by its bare name; the preprocessor expands it only when it meets the
    // name again, followed by a row's arguments. The first rows become kKuvNodeLiteral = 1,
    // kKuvNodeColumnRef = 4, kKuvNodeDynamicParam = 5, and the last one kKuvNodeRevoke = 178. The
    // enumerators therefore stand in table order and not in rising order: SetClause (15) comes
    // before SetClauseList (14). The helper macro must be defined before this line, and is dropped
    // right after it because a macro ignores the enum's braces and would otherwise reach every
    // file that includes this header.
    KUV_NODE_KINDS(KUV_NODE_KIND_ENUMERATOR)
#undef KUV_NODE_KIND_ENUMERATOR
};
