// Table names: equality, copying and their SQL text.
#include <gtest/gtest.h>

#include <string>

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/table_name.h"
#include "sqldriver/syntax/tests/node_fixture.h"

namespace {

using kuv_syntax_test::Sql;

// The table name keeps the qualified name allocated here, so callers have nothing to delete. The
// link is held by the table name itself, beside the schema and table.
CKuvTableName Name(const char* schema, const char* table, const char* link) {
    CKuvTableName name;
    auto* qualified = new CKuvQualifiedName;
    qualified->SetSchema(CKuvIdentifier(schema));
    qualified->SetName(CKuvIdentifier(table));
    name.SetQualifiedName(qualified);
    name.SetLinkName(CKuvIdentifier(link));
    return name;
}

}  // namespace

// A difference in the link or in the schema is enough for 0. Two names that both lack a qualified
// name are not equal, yet such a name equals itself.
TEST(TableNameTest, EqualityNeedsQualifiedNamesAndEqualLinks) {
    CKuvTableName a = Name("S", "T", "");
    CKuvTableName b = Name("S", "T", "");
    CKuvTableName linked = Name("S", "T", "L");
    CKuvTableName bare, other_bare;
    EXPECT_EQ(a.Equals(b), 1);
    EXPECT_EQ(a.Equals(linked), 0);
    EXPECT_EQ(a.Equals(Name("X", "T", "")), 0);
    EXPECT_EQ(bare.Equals(other_bare), 0);
    EXPECT_EQ(bare.Equals(bare), 1);
}

TEST(TableNameTest, AssignAndCloneCopyEverything) {
    CKuvTableName source = Name("S", "T", "L");
    CKuvTableName target;
    target.Assign(source);
    EXPECT_EQ(target.Equals(source), 1);
    // Equal contents at different addresses prove a deep copy, so either name can be cleared or
    // destroyed without harming the other.
    EXPECT_NE(target.GetQualifiedName(), source.GetQualifiedName());
    CKuvTableName* clone = source.Clone();
    EXPECT_EQ(clone->Equals(source), 1);
    delete clone;
    target.Clear();
    EXPECT_EQ(target.GetQualifiedName(), nullptr);
    EXPECT_EQ(target.HasLinkName(), 0);
}

TEST(TableNameTest, SqlText) {
    CKuvTableName name = Name("S", "T", "L");
    EXPECT_EQ(Sql(name), "S.T@L");
    CKuvTableName plain = Name("", "T", "");
    EXPECT_EQ(Sql(plain), "T");
    // A plain CKuvNode prints this fallback, blanks included, so a class that does not print
    // itself shows up in the text.
    CKuvNode node;
    EXPECT_EQ(Sql(node), " Not Supported ");
}
