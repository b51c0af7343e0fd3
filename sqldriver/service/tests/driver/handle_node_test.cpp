// The handle tree and its table of tokens.
#include "driver_fixture.h"

// Builds small handle trees and checks that tokens resolve only at the right level and while their
// node lives, and that the table's limit holds and freed slots return.
TEST(HandleNodeTest, TreeLevelsAndResolution) {
    CKuvHandleNode root(nullptr);
    auto* connection = new CKuvHandleNode(&root);
    auto* statement = new CKuvHandleNode(connection);
    auto* cursor = new CKuvHandleNode(statement);
    EXPECT_EQ(cursor->Level(), kKuvHandleCursor);
    EXPECT_EQ(root.Resolve(statement->Token(), kKuvHandleStatement), statement);
    EXPECT_EQ(root.Resolve(cursor->Token(), kKuvHandleAnyLevel), cursor);
    EXPECT_EQ(RaisedBy([&] { root.Resolve(statement->Token(), kKuvHandleCursor); }), 40972);
    EXPECT_EQ(RaisedBy([&] { root.Resolve(0, kKuvHandleAnyLevel); }), 40972);
    // Read now, because the cursor is deleted together with its statement on the next line.
    const std::uint32_t gone = cursor->Token();
    delete statement;  // and the cursor beneath it
    EXPECT_EQ(connection->Count(), 0);
    EXPECT_EQ(RaisedBy([&] { root.Resolve(gone, kKuvHandleAnyLevel); }), 40972);
}

TEST(HandleNodeTest, TheTableHoldsAtMost65535Handles) {
    CKuvHandleNode root(nullptr);
    for (int i = 0; i < 0xFFFF; ++i) new CKuvHandleNode(&root);
    // The 65,536th handle is refused, and the refused node must not be counted among the root's
    // children.
    EXPECT_EQ(RaisedBy([&] { new CKuvHandleNode(&root); }), 40968);
    EXPECT_EQ(root.Count(), 0xFFFF);
    delete root.First();
    auto* again = new CKuvHandleNode(&root);  // a freed slot is used again
    EXPECT_EQ(root.Resolve(again->Token(), kKuvHandleConnection), again);
}
