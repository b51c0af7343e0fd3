// The schema statements handed to the back end complete their names from the session when they
// are prepared (the parsed node too) and reach the session when executed; the statements that
// are printed only refuse to be prepared.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/node_classes.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/session_settings.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/tests/raised.h"

namespace {

// A session of current catalog C1 and schema S1 that records the statements handed to it.
class SchemaSession : public CKuvSessionSettings {
  public:
    CKuvIdentifier& Catalog() override { return catalog_; }
    CKuvIdentifier& Schema() override { return schema_; }
    CKuvIdentifier& CharSetName() override { return charset_; }
    CKuvDayTimeInterval& TimeZone() override { return zone_; }
    CKuvUcStr& Authorization() override { return authorization_; }
    const CKuvUcStr& UserName() const override { return authorization_; }
    void DefaultCollationName(const CKuvUcStr&, CKuvUcStr& name) override { name = "x"; }
    // Only these three statements have a back end here; CREATE SCHEMA falls through to the base
    // class, whose refusal the first test checks.
    int CreateTable(CKuvNode* statement) override { return Record(statement); }
    int DropTable(CKuvNode* statement) override { return Record(statement); }
    int CreateIndex(CKuvNode* statement) override { return Record(statement); }

    std::vector<std::string> handed;

  private:
    // Keeps the printed text instead of the node, because the test destroys each plan before it
    // compares the list. The 1 returned here is what Execute passes back.
    int Record(CKuvNode* statement) {
        CKuvUcStr out;
        statement->PrintSql(out);
        // Leaves room for four bytes a character plus the terminator: the 18 characters of DROP
        // TABLE C1.S1.T get 73 bytes.
        std::string text(static_cast<std::size_t>(out.Length() * 4 + 1), '\0');
        out.ToNative(text.data(), static_cast<int>(text.size()));
        // Going through c_str cuts the text at its first zero byte; pushing the buffer itself
        // would keep the unused zeros and break the comparison.
        handed.push_back(text.c_str());
        return 1;
    }

    CKuvIdentifier catalog_{"C1"}, schema_{"S1"}, charset_;
    CKuvDayTimeInterval zone_{kKuvHourToMinute, 2};
    CKuvUcStr authorization_ = "ADMIN";
};

// Sizes and trims its buffer as Record does, so its results compare equal to plain literals.
std::string Printed(CKuvNode& node) {
    CKuvUcStr out;
    node.PrintSql(out);
    std::string text(static_cast<std::size_t>(out.Length() * 4 + 1), '\0');
    out.ToNative(text.data(), static_cast<int>(text.size()));
    return text.c_str();
}

// Leaves the catalog unset, and an empty schema counts as missing, so preparation has something to
// fill in.
CKuvQualifiedName* NameOf(const char* schema, const char* name) {
    auto* qualified = new CKuvQualifiedName;
    qualified->SetSchema(CKuvIdentifier(schema));
    qualified->SetName(CKuvIdentifier(name));
    return qualified;
}

// Takes four statements through preparation with one session, then checks which of them reached
// it. The parsed nodes live on the stack while the plans belong to the caller, so a plan is always
// an object of its own.
TEST(StatementPrepareTest, NamesAreCompletedFromTheSessionAndHandedOn) {
    SchemaSession session;
    CKuvPrepareContext context(&session, nullptr, nullptr);

    CKuvDropTable drop;
    drop.SetParts(NameOf("", "T"), nullptr);
    std::unique_ptr<CKuvNode> plan(drop.PrepareStatement(context));
    // Preparation changes the parsed node itself: T has become C1.S1.T here as well as in the
    // plan.
    EXPECT_EQ(Printed(drop), "DROP TABLE C1.S1.T");
    EXPECT_EQ(Printed(*plan), "DROP TABLE C1.S1.T");
    EXPECT_EQ(plan->Execute(context), 1);

    CKuvDropSchema schema;
    auto* behavior = new CKuvDropBehavior;
    behavior->SetBehavior(2);
    // The name of a schema statement is the schema itself, so only the catalog is added: S becomes
    // C1.S, not C1.S1.S. Behavior 2 prints RESTRICT.
    schema.SetParts(NameOf("", "S"), behavior);
    plan.reset(schema.PrepareStatement(context));
    EXPECT_EQ(Printed(*plan), "DROP SCHEMA C1.S RESTRICT");
    EXPECT_EQ(static_cast<CKuvDropSchema&>(*plan).GetCatalogName().Text(), CKuvUcStr("C1"));

    CKuvCreateIndex index;
    index.SetParts(NameOf("", "I"), NameOf("X", "T"), new CKuvColumnNameList, 1);
    plan.reset(index.PrepareStatement(context));
    EXPECT_EQ(Printed(index), "CREATE UNIQUE INDEX C1.S1.I ON C1.X.T () ");
    EXPECT_EQ(plan->Execute(context), 1);

    CKuvCreateSchema authorization_only;
    // With a null name there is nothing to complete, and preparation must cope with that and leave
    // the statement without a schema name.
    authorization_only.SetParts(nullptr, CKuvIdentifier("U"), nullptr);
    plan.reset(authorization_only.PrepareStatement(context));
    EXPECT_EQ(Printed(*plan), "CREATE SCHEMA  AUTHORIZATION  U");
    // The session has no back end for schemas.
    EXPECT_EQ(Raised([&] { plan->Execute(context); }), kKuvErrOperationNotSupported);

    // Holds just the two statements that were executed with success, in order. DROP SCHEMA was
    // prepared but never executed, so preparing alone hands nothing to the session.
    EXPECT_EQ(session.handed, (std::vector<std::string>{"DROP TABLE C1.S1.T",
                                                        "CREATE UNIQUE INDEX C1.S1.I ON C1.X.T () "}));
}

TEST(StatementPrepareTest, PrintOnlyStatementsRefuseToBePrepared) {
    SchemaSession session;
    CKuvPrepareContext context(&session, nullptr, nullptr);
    // The nodes are left empty on purpose: the refusal must come before any part is looked at, as
    // there are no names or lists to read.
    std::unique_ptr<CKuvNode> nodes[] = {
        std::make_unique<CKuvCreateView>(), std::make_unique<CKuvCreateDomain>(),
        std::make_unique<CKuvAlterTable>(), std::make_unique<CKuvGrant>(),
        std::make_unique<CKuvRevoke>(),     std::make_unique<CKuvDropView>(),
        std::make_unique<CKuvSetConstraints>(),
    };
    for (const auto& node : nodes) {
        EXPECT_EQ(Raised([&] { node->PrepareStatement(context); }), kKuvErrFeatureNotSupported)
            << node->Kind();
    }
}

}  // namespace
