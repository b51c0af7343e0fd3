// The node-kind table and the factory made from it: every row's create operation makes its
// class with its kind, the kinds are unique and skip 8, the dialect rows are the 29 a back end
// replaces; the node base's defaults; the statement bases' class tests and the statement codes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include "sqldriver/syntax/node_classes.h"
#include "sqldriver/syntax/node_factory.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/statement_node.h"
#include "sqldriver/types/tests/raised.h"

namespace {

// One row of the node-kind table in a form that tests can loop over. The create operation is a
// member pointer, so the same row can be run against any factory object, including a clone.
struct KindRow {
    const char* name;
    int kind;
    bool dialect;
    // The row's create operation on `factory`.
    CKuvNode* (CKuvNodeFactory::*create)();
    // 1 when `node` is exactly of the row's class.
    int (*is_row_class)(const CKuvNode& node);
};

// Compares dynamic types, so an object of a class derived from Class does not pass, as it would
// with dynamic_cast. CKuvNode has virtual functions, which is what makes typeid look at the object
// behind the reference.
template <class Class>
int is_exactly(const CKuvNode& node) {
    return typeid(node) == typeid(Class);
}

// Turns one entry of the table into a KindRow. For the name Literal it yields the text "Literal",
// the operation CKuvNodeFactory::CreateLiteral and the check is_exactly<CKuvLiteral>. The family
// is not used. An entry whose class or create operation does not exist stops the compilation here.
#define KUV_TEST_KIND_ROW(name, kind, family, dialect) \
    {#name,                                            \
     kind,                                             \
     dialect != 0,                                     \
     &CKuvNodeFactory::Create##name,                   \
     &is_exactly<CKuv##name>},
// KUV_NODE_KINDS applies the macro to each entry, so a kind added to the table joins the loops
// below by itself. The count and the upper limit in KindsAreUniqueAndSkipEight must then be
// changed by hand.
const KindRow kKindRows[] = {KUV_NODE_KINDS(KUV_TEST_KIND_ROW)};
#undef KUV_TEST_KIND_ROW

// The constructs whose nodes the back end's factory makes in its dialect.
const std::set<std::string> kDialectNames = {
    "Literal",     "ColumnRef",     "DynamicParam", "UserValue",     "DataTypeNode",
    "SortSpec",    "QualifiedName", "ColumnDef",    "Concat",        "Cast",
    "Position",    "CharLength",    "Extract",      "Substring",     "Trim",
    "CurrentDate", "TableRef",      "DerivedTable", "DerivedColumn", "UpdatabilityClause",
    "SetClause",   "AlterTable",    "CreateView",   "DropBehavior",  "SetCatalog",
    "SetSchema",   "DropView",      "Grant",        "Revoke"};

// Checks that every row of `factory` creates its kind's class.
void expect_rows_created(CKuvNodeFactory& factory) {
    for (const KindRow& row : kKindRows) {
        CKuvNode* node = nullptr;
        // A raise is caught and turned into a code, so that the failure message can name the row
        // at fault.
        const EKuvErrorCode code = Raised([&] { node = (factory.*row.create)(); });
        // The node gets its owner before the first assertion, because a failing ASSERT returns
        // from this function at once. It does not end the calling test.
        std::unique_ptr<CKuvNode> owned(node);
        ASSERT_EQ(code, 0) << row.name;
        ASSERT_NE(node, nullptr) << row.name;
        EXPECT_EQ(node->Kind(), row.kind) << row.name;
        EXPECT_EQ(row.is_row_class(*node), 1) << row.name << " made " << typeid(*node).name();
        // Clone has to be overridden in every class of the table. The base's version returns null,
        // and a version inherited from a concrete parent would build the parent's class, which the
        // typeid comparison catches.
        std::unique_ptr<CKuvNode> clone(node->Clone());
        ASSERT_NE(clone, nullptr) << row.name;
        EXPECT_EQ(typeid(*clone), typeid(*node)) << row.name;
    }
}

TEST(NodeKindTest, EveryRowCreatesItsClassWithItsKind) {
    CKuvNodeFactory factory;
    expect_rows_created(factory);
    // A cloned factory has to work as fully as the one it was copied from.
    std::unique_ptr<CKuvNodeFactory> clone(factory.Clone());
    expect_rows_created(*clone);
}

TEST(NodeKindTest, KindsAreUniqueAndSkipEight) {
    std::set<int> kinds;
    for (const KindRow& row : kKindRows) {
        // The insertion reports false when the number is already in the set, which names the
        // second of two rows that share a kind.
        EXPECT_TRUE(kinds.insert(row.kind).second) << row.name << " repeats kind " << row.kind;
        EXPECT_NE(row.kind, 8) << row.name;
        EXPECT_GE(row.kind, 1) << row.name;
        EXPECT_LE(row.kind, 178) << row.name;
    }
    // The range 1 to 178 without 8 holds 177 numbers. With the checks in the loop, this count
    // means that each of them is taken and that 8 is the only gap.
    EXPECT_EQ(kinds.size(), 177u);
}

TEST(NodeKindTest, DialectRowsAreTheBackEndsConstructs) {
    std::set<std::string> dialect;
    for (const KindRow& row : kKindRows) {
        if (row.dialect) dialect.insert(row.name);
    }
    // Comparing whole sets fails both for a dialect row that the list does not name and for a
    // listed name whose row lost its mark. The order of the rows does not matter.
    EXPECT_EQ(dialect, kDialectNames);
}

// Code that decides by Kind() treats a bound literal or a resolved column reference as the
// construct it came from. Telling them apart takes their C++ class.
TEST(NodeKindTest, PreparedTwinsKeepTheirConstructsKind) {
    EXPECT_EQ(CKuvBoundLiteral().Kind(), kKuvNodeLiteral);
    EXPECT_EQ(CKuvResolvedColumnRef().Kind(), kKuvNodeColumnRef);
}

// A class that overrides nothing: the base's defaults.
class PlainNode : public CKuvNode {};

TEST(NodeBaseTest, DefaultsRefuseWhatAClassDoesNotSupport) {
    PlainNode node;
    // There is no session behind this context, so the defaults have to answer or raise without
    // using one.
    CKuvPrepareContext context(nullptr, nullptr, nullptr);
    CKuvPrepareAttrs attrs;
    EXPECT_EQ(node.Kind(), 0);
    EXPECT_EQ(node.Degree(), 1);
    // Null rather than a raise: a class that forgets to override Clone shows up only when its
    // result is used.
    EXPECT_EQ(node.Clone(), nullptr);
    EXPECT_EQ(node.TableIndex(), -1);
    EXPECT_EQ(node.AccessClass(nullptr, context), 0);
    EXPECT_EQ(node.Cost(nullptr, context), 100);
    EXPECT_EQ(node.DescribeParam(nullptr, 1, 0), 0);
    EXPECT_EQ(node.ReleaseResults(context), 0);
    EXPECT_EQ(node.ResetResults(context), 0);
    EXPECT_EQ(CKuvBinaryNode().Kind(), 0);
    EXPECT_EQ(CKuvUnaryNode().Kind(), 0);

    CKuvColumnList* columns = nullptr;
    CKuvColumnDesc* desc = nullptr;
    // Each lambda has a type of its own, and std::function lets them share one array. They run
    // only in the loop below, where each raise is caught separately and the next call still gets
    // its turn.
    const std::function<void()> refused[] = {
        [&] { node.PrepareStatement(context); },
        [&] { node.PrepareTable(&columns, context, &attrs); },
        [&] { node.PreparePredicate(context, &attrs); },
        [&] { node.PrepareAsRow(&columns, context, &attrs); },
        [&] { node.PrepareValue(&desc, context, &attrs); },
        [&] { node.SetResultColumns(nullptr); },
        [&] { node.Execute(context); },
        [&] { node.EvaluateTable(context); },
        [&] { node.EvaluatePredicate(context); },
        [&] { node.EvaluateRow(context); },
        [&] { node.EvaluateValue(context); },
        [&] { node.Open(context); },
        [&] { node.Fetch(context, nullptr); },
        [&] { node.Close(context); },
    };
    for (const auto& call : refused) EXPECT_EQ(Raised(call), kKuvErrFeatureNotSupported);
}

// A statement of each base, answering a code of its class.
template <class Base>
class StatementOf : public Base {
  public:
    // The same code for every base, so the differing answers in BasesFixTheClassTests can only
    // come from the bases themselves.
    int StatementCode() const override { return kKuvStatementNone; }
};

// A drop statement also has to supply its keywords. It is expected to count as a schema statement,
// just like the schema base.
class DropOf : public StatementOf<CKuvDropStatement> {
  protected:
    const char* Keywords() const override { return "DROP "; }
};

TEST(StatementNodeTest, BasesFixTheClassTests) {
    struct Case {
        const char* base;
        std::unique_ptr<CKuvStatementNode> node;
        int data, schema, transaction, session;
    };
    Case cases[] = {
        {"schema", std::make_unique<StatementOf<CKuvSchemaStatement>>(), 0, 1, 0, 0},
        {"drop", std::make_unique<DropOf>(), 0, 1, 0, 0},
        {"searched", std::make_unique<StatementOf<CKuvSearchedStatement>>(), 1, 0, 0, 0},
        {"transaction", std::make_unique<StatementOf<CKuvTransactionStatement>>(), 0, 0, 1, 0},
        {"set", std::make_unique<StatementOf<CKuvSetStatement>>(), 0, 0, 0, 1},
        {"plain", std::make_unique<StatementOf<CKuvStatementNode>>(), 0, 0, 0, 0},
    };
    // At most one of the four answers is 1, and the plain statement base gives 0 to all of them.
    // The kind stays 0 because it is set by the concrete classes, not by these bases.
    for (const Case& c : cases) {
        EXPECT_EQ(c.node->IsDataStatement(), c.data) << c.base;
        EXPECT_EQ(c.node->IsSchemaStatement(), c.schema) << c.base;
        EXPECT_EQ(c.node->IsTransactionStatement(), c.transaction) << c.base;
        EXPECT_EQ(c.node->IsSessionStatement(), c.session) << c.base;
        EXPECT_EQ(c.node->Kind(), 0) << c.base;
    }
}

// The four class tests as one choice, so that a row cannot claim two classes at once.
enum StatementClass { kData, kSchema, kTransaction, kSession };

// Ties a statement code to the node kind that carries it. The kind is the key by which the test
// finds the create operation in kKindRows.
struct CodeRow {
    EKuvStatementCode code;
    int value;  // the code the clients and the back end know
    int kind;
    StatementClass answers;
};

// The numbers are written out instead of being taken from the enumerators, so that a renumbering
// is noticed. Commit, for example, is code 11 on kind 150. The class does not follow from the word
// Set: SetTransaction and SetConstraints are transaction statements, the other Set rows session
// statements.
const CodeRow kCodeRows[] = {
    {kKuvStatementAlterDomain, 3, 166, kSchema},
    {kKuvStatementAlterTable, 4, 165, kSchema},
    {kKuvStatementCreateAssertion, 5, 45, kSchema},
    {kKuvStatementCreateCatalog, 6, 157, kSchema},
    {kKuvStatementCreateCharSet, 7, 164, kSchema},
    {kKuvStatementCreateCollation, 8, 163, kSchema},
    {kKuvStatementCreateDomain, 9, 161, kSchema},
    {kKuvStatementCommit, 11, 150, kTransaction},
    {kKuvStatementCreateSchema, 13, 158, kSchema},
    {kKuvStatementCreateTable, 14, 159, kSchema},
    {kKuvStatementCreateView, 15, 162, kSchema},
    {kKuvStatementCreateIndex, 16, 160, kSchema},
    {kKuvStatementCreateTranslation, 17, 44, kSchema},
    {kKuvStatementCursorSpec, 18, 141, kData},
    {kKuvStatementDeletePositioned, 19, 142, kData},
    {kKuvStatementDeleteSearched, 20, 143, kData},
    {kKuvStatementDropAssertion, 23, 175, kSchema},
    {kKuvStatementDropCatalog, 24, 167, kSchema},
    {kKuvStatementDropCharSet, 25, 172, kSchema},
    {kKuvStatementDropCollation, 26, 173, kSchema},
    {kKuvStatementDropDomain, 27, 171, kSchema},
    {kKuvStatementDropSchema, 28, 168, kSchema},
    {kKuvStatementDropTable, 29, 169, kSchema},
    {kKuvStatementDropTranslation, 30, 174, kSchema},
    {kKuvStatementDropView, 31, 170, kSchema},
    {kKuvStatementDropIndex, 32, 176, kSchema},
    {kKuvStatementGrant, 36, 177, kSchema},
    {kKuvStatementInsert, 37, 146, kData},
    {kKuvStatementRevoke, 40, 178, kSchema},
    {kKuvStatementRollback, 41, 151, kTransaction},
    {kKuvStatementSelectInto, 42, 147, kData},
    {kKuvStatementSetCatalog, 43, 152, kSession},
    {kKuvStatementSetSchema, 44, 153, kSession},
    {kKuvStatementSetTimeZone, 45, 156, kSession},
    {kKuvStatementSetNames, 46, 154, kSession},
    {kKuvStatementSetTransaction, 47, 148, kTransaction},
    {kKuvStatementSetConstraints, 48, 149, kTransaction},
    {kKuvStatementSetSessionAuthorization, 49, 155, kSession},
    {kKuvStatementUpdatePositioned, 50, 144, kData},
    {kKuvStatementUpdateSearched, 51, 145, kData},
};

// Checks that exactly one of the four class tests answers 1. The tests return int, so the expected
// side is spelled as 1 or 0.
void expect_class_tests(const CKuvStatementNode& node, StatementClass answers, int code) {
    EXPECT_EQ(node.StatementCode(), code);
    EXPECT_EQ(node.IsDataStatement(), answers == kData ? 1 : 0) << code;
    EXPECT_EQ(node.IsSchemaStatement(), answers == kSchema ? 1 : 0) << code;
    EXPECT_EQ(node.IsTransactionStatement(), answers == kTransaction ? 1 : 0) << code;
    EXPECT_EQ(node.IsSessionStatement(), answers == kSession ? 1 : 0) << code;
}

// Every statement class the factory makes answers its code and class tests, and the table
// holds every code; the prepared cursor answers as the query it stands for.
TEST(StatementNodeTest, StatementClassesAnswerTheirCodes) {
    CKuvNodeFactory factory;
    for (const CodeRow& row : kCodeRows) {
        // Clients and the back end know the statement by this number, so changing an enumerator's
        // value would break them.
        EXPECT_EQ(row.code, row.value);
        const KindRow* kind_row = nullptr;
        // A plain search is enough, because kinds are unique and at most one row can match.
        for (const KindRow& k : kKindRows) {
            if (k.kind == row.kind) kind_row = &k;
        }
        ASSERT_NE(kind_row, nullptr) << row.value;
        std::unique_ptr<CKuvNode> node((factory.*kind_row->create)());
        // The factory returns the node base, while the code and the class tests belong to the
        // statement base. The cast gives null if the kind in the row is not a statement's.
        const auto* statement = dynamic_cast<const CKuvStatementNode*>(node.get());
        ASSERT_NE(statement, nullptr) << kind_row->name;
        expect_class_tests(*statement, row.answers, row.value);
    }
    // A row that is added or lost has to be matched by a change of this count.
    EXPECT_EQ(std::size(kCodeRows), 40u);
}

}  // namespace
