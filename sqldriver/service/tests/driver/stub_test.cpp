// Requests of every type through the stub, the driver entry and the recording back end; what
// the replies carry; handles the connection did not issue; replies that do not fit.
#include <algorithm>

#include "driver_fixture.h"
#include "sqldriver/driver/request_protocol.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/syntax/statement_code.h"

namespace {

using Ids = std::vector<std::uint16_t>;

// Compares whole lines, so a prefix does not match, and tells neither when nor how often the line
// was logged. A line from an earlier step of the same test satisfies it too; Count() is the one
// that matches by prefix.
bool Logged(const std::string& line) {
    const auto& log = Doubles().log;
    return std::find(log.begin(), log.end(), line) != log.end();
}

// The client's context block of Execute and OpenCursor.
void PutContext(CKuvPacket& packet) {
    // Writes the context item's marker and then the block itself, which must follow it directly.
    // The request's handle has to be in the packet already: a handle after the block makes the
    // request malformed.
    CKuvRequestContext client;
    client.Create(10);
    packet.PutLong(kKuvItemContext, 0);
    client.WriteTo(packet);
}

}  // namespace

TEST_F(StubTest, ConnectRepliesWithHandleIdentificationAndCapabilities) {
    // Set ahead of the connect, because the mask travels back in the context of the connect reply.
    Doubles().capabilities = 0x80;
    const Reply reply = Send(kKuvRequestConnect, [](CKuvPacket& p) {
        p.PutUcStr(kKuvItemHandle, CKuvUcStr("srv"));
        p.PutUcStr(kKuvItemArg1, CKuvUcStr("usr"));
        p.PutUcStr(kKuvItemArg2, CKuvUcStr("pw"));
    });
    // The comparison covers the order of the reply's items as well as which ones there are.
    EXPECT_EQ(reply.ids, (Ids{kKuvItemHandle, kKuvItemContext}));
    EXPECT_NE(reply.result, 0u);
    EXPECT_TRUE(Logged("connect srv usr"));
    CKuvUcStr id;
    reply.context.DriverId(&id);
    // The number begins with the doubles' five version digits: the default 13013 followed by 0000
    // gives 130130000.
    EXPECT_EQ(Native(id), "KUV-130130000-SQLSRV-0001-SQL2-Velmoran SQL-Server driver");
    std::uint32_t mask = 0;
    reply.context.Capabilities(&mask);
    EXPECT_EQ(mask, 0x80u);
}

TEST_F(StubTest, ConnectWithoutItemsGivesEmptyStrings) {
    EXPECT_EQ(Send(kKuvRequestConnect).error, 0);
    // The line is the word, the server and the user with a space between each, so two empty names
    // leave exactly two trailing spaces.
    EXPECT_TRUE(Logged("connect  "));
}

// Walks one connection through its whole life: the statements are made under it, a cursor under
// one of them, and they are given up from the cursor back to the connection, so that the handle
// tree ends empty.
TEST_F(StubTest, StatementRequestsReachTheBackEnd) {
    const std::uint32_t connection = Connect();
    // This text goes through the parser and is printed again from the syntax tree, hence the
    // "translated: " in front. The connection command below reaches the back end word for word.
    EXPECT_EQ(Text(kKuvRequestExecuteImmediate, connection, "INSERT INTO T VALUES (1)").ids,
              (Ids{kKuvItemContext}));
    EXPECT_TRUE(Logged("execute-immediate translated: INSERT INTO T VALUES (1)"));
    Text(kKuvRequestRunConnectionCommand, connection, "use master");
    EXPECT_TRUE(Logged("run-command use master"));
    EXPECT_EQ(Text(kKuvRequestExecuteOnEngine, connection, "INSERT INTO T VALUES (1)").error, 0);
    // Logged by the prepared node's Execute with its statement code, 37 for this INSERT. It shows
    // that the engine ran the statement instead of handing its text to the back end.
    EXPECT_TRUE(Logged("run 37"));

    const Reply prepared = Text(kKuvRequestPrepare, connection, "SELECT * FROM T");
    EXPECT_EQ(prepared.ids, (Ids{kKuvItemHandle, kKuvItemContext}));
    EXPECT_TRUE(Logged("prepare translated: SELECT * FROM T"));
    const Reply on_engine = Text(kKuvRequestPrepareOnEngine, connection, "SELECT * FROM T");
    // On this path the context comes before the handle, the reverse of a plain prepare. The two
    // expectations differ on purpose and must not be made alike.
    EXPECT_EQ(on_engine.ids, (Ids{kKuvItemContext, kKuvItemHandle}));
    EXPECT_NE(on_engine.result, prepared.result);

    const Reply executed = Send(kKuvRequestExecute, [&](CKuvPacket& p) {
        p.PutPointer(kKuvItemHandle, prepared.result);
        PutContext(p);
    });
    EXPECT_EQ(executed.error, 0);
    EXPECT_TRUE(Logged("execute"));

    const Reply cursor = Send(kKuvRequestAllocateCursor, [&](CKuvPacket& p) {
        p.PutPointer(kKuvItemHandle, prepared.result);
        p.PutPointer(kKuvItemArg1, 1);
        p.PutPointer(kKuvItemArg2, 0);
        p.PutLong(kKuvItemArg3, 0);
        CKuvIdentifier("C1").WriteTo(p);
    });
    EXPECT_EQ(cursor.ids, (Ids{kKuvItemHandle, kKuvItemContext}));
    EXPECT_TRUE(Logged("allocate-cursor C1 1 0"));
    // Opening uses the token of the allocate reply, not the statement's, and like Execute it needs
    // the context block after the handle.
    Send(kKuvRequestOpenCursor, [&](CKuvPacket& p) {
        p.PutPointer(kKuvItemHandle, cursor.result);
        PutContext(p);
    });
    Send(kKuvRequestFetch, [&](CKuvPacket& p) {
        p.PutPointer(kKuvItemHandle, cursor.result);
        p.PutPointer(kKuvItemArg1, 3);
        p.PutLong(kKuvItemArg2, 7);
    });
    // The cursor is closed before its statement is freed below. The three log checks that follow
    // show that the calls arrived, not their order.
    Handle(kKuvRequestCloseCursor, cursor.result);
    EXPECT_TRUE(Logged("cursor-open"));
    EXPECT_TRUE(Logged("cursor-fetch 3 7"));
    EXPECT_TRUE(Logged("cursor-close"));

    EXPECT_EQ(Handle(kKuvRequestFreeStatement, prepared.result).ids, (Ids{kKuvItemContext}));
    EXPECT_TRUE(Logged("free-statement"));
    EXPECT_EQ(Handle(kKuvRequestFreeStatement, on_engine.result).error, 0);
    EXPECT_EQ(Handle(kKuvRequestDisconnect, connection).ids, (Ids{kKuvItemContext}));
    EXPECT_TRUE(Logged("disconnect"));
    // The connection's node has left the root, and with it whatever was still registered beneath
    // it.
    EXPECT_EQ(root->Count(), 0);
}

TEST_F(StubTest, ConnectionExtraIsRefusedByTheBase) {
    // The type is a served one and the handle is good, so the refusal comes back as an error item
    // in a normal reply. An unserved type escapes from the dispatch instead.
    const Reply reply = Handle(kKuvRequestConnectionExtra, Connect());
    EXPECT_EQ(reply.ids, (Ids{kKuvItemContext, kKuvItemError}));
    EXPECT_EQ(reply.error, 40975);
}

TEST_F(StubTest, GetInfoCarriesTheContextOnlyForItemSeven) {
    Doubles().capabilities = 0x123;
    const std::uint32_t connection = Connect();
    auto info = [&](std::int32_t item) {
        return Send(kKuvRequestGetInfo, [&](CKuvPacket& p) {
            p.PutPointer(kKuvItemHandle, connection);
            // The item number travels in a pointer item, which is unsigned, hence the cast.
            p.PutPointer(kKuvItemArg1, static_cast<std::uint32_t>(item));
        });
    };
    const Reply mask = info(0);
    // The handle item holds the value asked for here, not a token: 0x123 comes back as the reply's
    // result.
    EXPECT_EQ(mask.ids, (Ids{kKuvItemHandle}));
    EXPECT_EQ(mask.result, 0x123u);
    EXPECT_EQ(info(7).ids, (Ids{kKuvItemContext, kKuvItemHandle}));
}

TEST_F(StubTest, FailedPrepareRepliesWithConditionsAndLeavesNoHandle) {
    const std::uint32_t connection = Connect();
    const Reply reply = Text(kKuvRequestPrepare, connection, "NOT SQL");
    EXPECT_EQ(reply.ids, (Ids{kKuvItemContext, kKuvItemError}));
    // The code arrives twice, as the error item and as the first condition in the context, and
    // both must agree.
    EXPECT_EQ(reply.error, 14152);
    EXPECT_EQ(reply.context.ConditionCode(0), 14152);
    // The root's first child is the connection and its children are statement handles, so zero
    // means the failed prepare registered nothing.
    EXPECT_EQ(static_cast<CKuvHandleNode*>(root->First())->Count(), 0);
}

TEST_F(StubTest, UnservedTypesAreRefused) {
    Connect();
    // The values lie below the served range, in its gap at 16 and 17, and above it. Their replies
    // hold the error item alone, with no context.
    for (std::int32_t type : {0, 1, 16, 17, 19, -1}) {
        const Reply reply = Send(type);
        EXPECT_EQ(reply.escaped, 40973) << type;
        EXPECT_EQ(reply.ids, (Ids{kKuvItemError})) << type;
    }
}

TEST_F(StubTest, ForgedStaleAndWrongKindHandlesTouchNothing) {
    const std::uint32_t connection = Connect();
    const std::uint32_t statement = Text(kKuvRequestPrepare, connection, "SELECT * FROM T").result;
    Handle(kKuvRequestFreeStatement, statement);
    // Taken after the free, so the line logged by the free is already counted. From here on the
    // log must not grow, which proves that the handles are refused before the back end is called.
    const std::size_t logged = Doubles().log.size();
    EXPECT_EQ(Handle(kKuvRequestExecute, statement).escaped, 40972);      // stale
    EXPECT_EQ(Handle(kKuvRequestExecute, connection).escaped, 40972);     // wrong kind
    // The low 16 bits of a token name its slot and the high ones its generation, so this one
    // claims slot 3 in generation 7, which was never issued.
    EXPECT_EQ(Handle(kKuvRequestOpenCursor, 0x00070003).escaped, 40972);  // forged
    EXPECT_EQ(Handle(kKuvRequestDisconnect, 0).escaped, 40972);
    EXPECT_EQ(Send(kKuvRequestExecuteImmediate).escaped, 40972);  // no handle at all
    EXPECT_EQ(Doubles().log.size(), logged);
}

// Sends the same two items as a good Execute, only swapped. The code is the one for a bad handle,
// and it escapes rather than being answered.
TEST_F(StubTest, ContextBlockBeforeHandleIsMalformed) {
    const std::uint32_t connection = Connect();
    const std::uint32_t statement = Text(kKuvRequestPrepare, connection, "SELECT * FROM T").result;
    const Reply reply = Send(kKuvRequestExecute, [&](CKuvPacket& p) {
        PutContext(p);
        p.PutPointer(kKuvItemHandle, statement);
    });
    EXPECT_EQ(reply.escaped, 40972);
}

TEST_F(StubTest, DisconnectDeletesStatementAndCursorHandles) {
    const std::uint32_t connection = Connect();
    const std::uint32_t statement = Text(kKuvRequestPrepare, connection, "SELECT * FROM T").result;
    // The handle alone is enough here: the cursor's name and the three arguments may be left out.
    const std::uint32_t cursor = Send(kKuvRequestAllocateCursor, [&](CKuvPacket& p) {
                                     p.PutPointer(kKuvItemHandle, statement);
                                 }).result;
    const Reply reply = Send(kKuvRequestDisconnect, [&](CKuvPacket& p) {
        p.PutPointer(kKuvItemHandle, connection);
        p.PutLong(kKuvItemArg1, 0);
    });
    EXPECT_EQ(reply.error, 0);
    EXPECT_EQ(root->Count(), 0);
    // Neither handle was given up by a request of its own; both tokens went stale with the
    // connection.
    EXPECT_EQ(Handle(kKuvRequestCloseCursor, cursor).escaped, 40972);
    EXPECT_EQ(Handle(kKuvRequestExecute, statement).escaped, 40972);
}

TEST_F(StubTest, ConditionsAreClearedAfterTheReply) {
    const std::uint32_t connection = Connect();
    Doubles().warnings = 2;
    EXPECT_EQ(Text(kKuvRequestRunConnectionCommand, connection, "a").context.ConditionCount(), 2);
    Doubles().warnings = 0;
    // If the conditions outlived their reply, the two from the first command would still be
    // counted here.
    EXPECT_EQ(Text(kKuvRequestRunConnectionCommand, connection, "b").context.ConditionCount(), 0);
}

TEST_F(StubTest, ReplyThatDoesNotFitIsAnsweredWithInsufficientMemory) {
    const std::uint32_t connection = Connect();
    Doubles().warnings = 20;
    // Measured with the fixture's default buffer first; the two requests below then repeat the
    // command with exactly this much room and with one byte less.
    const std::uint32_t size = Text(kKuvRequestRunConnectionCommand, connection, "a").size;
    ASSERT_GT(size, 600u);
    EXPECT_EQ(Send(
                  kKuvRequestRunConnectionCommand,
                  [&](CKuvPacket& p) {
                      p.PutPointer(kKuvItemHandle, connection);
                      p.PutUcStr(kKuvItemArg1, CKuvUcStr("a"));
                  },
                  size)
                  .error,
              0);
    const Reply cut = Send(
        kKuvRequestRunConnectionCommand,
        [&](CKuvPacket& p) {
            p.PutPointer(kKuvItemHandle, connection);
            p.PutUcStr(kKuvItemArg1, CKuvUcStr("a"));
        },
        size - 1);
    EXPECT_EQ(cut.error, 40968);
    // The failure itself comes first in the context, not one of the 20 warnings that made the
    // reply too large. The replacement has to fit into the same short buffer.
    EXPECT_EQ(cut.context.ConditionCode(0), 40968);
    EXPECT_LE(cut.size, size - 1);
}

// Without conditions a reply goes straight into the peer's buffer: whole at exactly its size,
// and one byte short of it answered 40968 without the new handle, never cut.
TEST_F(StubTest, ReplyWithoutConditionsIsWholeOrAnsweredWithInsufficientMemory) {
    const std::uint32_t connection = Connect();
    const auto command = [&](CKuvPacket& p) {
        p.PutPointer(kKuvItemHandle, connection);
        p.PutUcStr(kKuvItemArg1, CKuvUcStr("SELECT * FROM T"));
    };
    // Gives the size to aim at. Each successful prepare makes a further statement with another
    // token, yet the sizes compare equal, since a token takes the same room whatever its value.
    const Reply whole = Send(kKuvRequestPrepare, command);
    ASSERT_EQ(whole.error, 0);
    ASSERT_EQ(whole.context.ConditionCount(), 0);
    const Reply exact = Send(kKuvRequestPrepare, command, whole.size);
    EXPECT_EQ(exact.error, 0);
    EXPECT_EQ(exact.ids, whole.ids);
    EXPECT_EQ(exact.size, whole.size);
    const Reply cut = Send(kKuvRequestPrepare, command, whole.size - 1);
    EXPECT_EQ(cut.error, 40968);
    EXPECT_EQ(cut.context.ConditionCode(0), 40968);
    EXPECT_EQ(cut.has_result, 0);
    EXPECT_LE(cut.size, whole.size - 1);
}

TEST_F(StubTest, ConnectWhoseReplyDoesNotFitIsUndone) {
    Doubles().warnings = 20;
    // No items are filled in, so the connect itself succeeds with empty names. With 20 warnings
    // its reply needs more than 600 bytes, and the finished connection must be taken back: its
    // handle goes and the back end logs a disconnect.
    const Reply reply = Send(kKuvRequestConnect, {}, 600);
    EXPECT_EQ(reply.error, 40968);
    EXPECT_EQ(reply.has_result, 0);
    EXPECT_EQ(root->Count(), 0);
    EXPECT_TRUE(Logged("disconnect"));
}

TEST_F(StubTest, TokensAreDistinctAndAFreedOneStaysStaleWhenItsSlotIsReused) {
    const std::uint32_t connection = Connect();
    std::vector<std::uint32_t> tokens;
    for (int i = 0; i < 40; ++i) {
        tokens.push_back(Text(kKuvRequestPrepare, connection, "SELECT * FROM T").result);
    }
    std::vector<std::uint32_t> sorted = tokens;
    std::sort(sorted.begin(), sorted.end());
    // std::unique drops only neighbouring duplicates, so the copy is sorted first; getting end()
    // back means that none were found.
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    Handle(kKuvRequestFreeStatement, tokens[0]);
    // The slot just freed is taken again by the very next prepare, which makes the old and the new
    // token differ in their generation alone.
    const std::uint32_t reused = Text(kKuvRequestPrepare, connection, "SELECT * FROM T").result;
    EXPECT_EQ(reused & 0xFFFF, tokens[0] & 0xFFFF);  // the same slot, another generation
    EXPECT_NE(reused, tokens[0]);
    EXPECT_EQ(Handle(kKuvRequestExecute, tokens[0]).escaped, 40972);
    EXPECT_EQ(Handle(kKuvRequestExecute, reused).error, 0);
}

TEST(ReplyItemTest, ClientHasTheConditionsBeforeTheFailureIsRaised) {
    std::vector<std::uint8_t> buffer(4096);
    CKuvRequestContext server;
    server.Create(10);
    server.AddCondition(14152);
    CKuvPacket packet;
    packet.Attach(buffer.data(), buffer.size());
    // The context block has to be written before the error item, because reading the error item
    // raises and ends the client's loop.
    KuvWriteReplyError(packet, 14152, &server);
    CKuvRequestContext client;
    client.Create(10);
    // Attaching again puts the packet back at the start of the buffer, so the bytes just written
    // are read as the reply.
    packet.Attach(buffer.data(), buffer.size());
    const EKuvErrorCode raised = RaisedBy([&] {
        for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
            KuvReadReplyItem(id, packet, &client);
        }
    });
    EXPECT_EQ(raised, 14152);
    EXPECT_EQ(client.ConditionCode(0), 14152);
    // Without a context of the caller's the block is passed over.
    packet.Attach(buffer.data(), buffer.size());
    EXPECT_EQ(RaisedBy([&] {
                  for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
                      // Even with nowhere to put it, the block must be consumed; otherwise the
                      // next id would be read from inside it and the error item missed.
                      KuvReadReplyItem(id, packet, nullptr);
                  }
              }),
              14152);
}

TEST_F(StubTest, PrepareFailingAtAnyStepLeavesNothingBehind) {
    const std::uint32_t connection = Connect();
    auto* node = static_cast<CKuvHandleNode*>(root->First());
    // The reinterpret_cast checks nothing and must name the type the node's object is held as. The
    // dynamic_cast then does the check, and the assertion below ends the test before the pointer
    // is used.
    auto* open =
        dynamic_cast<CKuvConnectionBase*>(reinterpret_cast<CKuvDriverHandle*>(node->Object()));
    ASSERT_NE(open, nullptr);
    // Steps are matched against the whole first word of a logged line, so "prepare" does not trip
    // on "prepare-node 18".
    for (const char* step : {"node-factory", "parse-with-factory", "begin-transaction",
                             "prepare-node", "allocate-statement", "prepare"}) {
        Doubles().fail_call = step;
        Doubles().fail_code = 52992;
        const Reply reply = Text(kKuvRequestPrepare, connection, "SELECT * FROM T");
        EXPECT_EQ(reply.error, 52992) << step;
        EXPECT_EQ(reply.has_result, 0) << step;
        EXPECT_EQ(node->Count(), 0) << step;
        // A statement is kept in two places, the handle tree and the session's own list, and a
        // failure must leave neither entry.
        EXPECT_EQ(KuvSessionOf(*open)->Statements().Count(), 0) << step;
    }
    // Of the six steps only the last fails with a back end statement already allocated, so just
    // one is freed.
    EXPECT_EQ(Count("free-statement"), 1);  // the back end's statement whose prepare failed
}

// A disconnect that the session refuses because of an open cursor frees none of its
// statements: every statement handle of the connection still names a live statement.
TEST_F(StubTest, RefusedDisconnectKeepsEveryStatementHandleWorking) {
    Doubles().digits = "13003";  // the session's disconnect check runs
    const std::uint32_t connection = Connect();
    const std::uint32_t insert =
        Text(kKuvRequestPrepareOnEngine, connection, "INSERT INTO T VALUES (1)").result;
    const std::uint32_t select =
        Text(kKuvRequestPrepareOnEngine, connection, "SELECT * FROM T").result;
    const std::uint32_t cursor = Send(kKuvRequestAllocateCursor, [&](CKuvPacket& p) {
                                     p.PutPointer(kKuvItemHandle, select);
                                 }).result;
    // Asserted, because the refusal below depends on the cursor really being open.
    ASSERT_EQ(Send(kKuvRequestOpenCursor,
                   [&](CKuvPacket& p) {
                       p.PutPointer(kKuvItemHandle, cursor);
                       PutContext(p);
                   })
                  .error,
              0);
    // The refusal is answered in the reply, and the connection's handle stays valid for the
    // requests that follow.
    EXPECT_EQ(Handle(kKuvRequestDisconnect, connection).error, 9217);
    // Emptied so that the "run 37" checked below can come only from the execute after the refused
    // disconnect.
    Doubles().log.clear();
    EXPECT_EQ(Send(kKuvRequestExecute,
                   [&](CKuvPacket& p) {
                       p.PutPointer(kKuvItemHandle, insert);
                       PutContext(p);
                   })
                  .error,
              0);
    EXPECT_TRUE(Logged("run 37"));
    Handle(kKuvRequestCloseCursor, cursor);
    // With the cursor closed the reason for the refusal is gone, and the same request now
    // succeeds.
    EXPECT_EQ(Handle(kKuvRequestDisconnect, connection).error, 0);
}

// A cursor request whose row area cannot be built (a client's descriptor without a type) is
// refused as malformed and leaves no cursor handle behind.
TEST_F(StubTest, AllocateCursorRefusedForItsRowAreaLeavesNoHandle) {
    const std::uint32_t connection = Connect();
    const std::uint32_t statement =
        Text(kKuvRequestPrepareOnEngine, connection, "SELECT * FROM T").result;
    // The request type is Execute, but its context carries the command code for allocating a
    // cursor, so the row area is built from the client's descriptors.
    EXPECT_EQ(Send(kKuvRequestExecute,
                   [&](CKuvPacket& p) {
                       p.PutPointer(kKuvItemHandle, statement);
                       CKuvRequestContext client;
                       client.Create(10);
                       client.SetCommandCode(kKuvCommandAllocateCursor);
                       client.SetStatementCode(kKuvStatementCursorSpec);
                       client.CreateDescArea(1);  // one descriptor without a type
                       p.PutLong(kKuvItemContext, 0);
                       client.WriteTo(p);
                   })
                  .escaped,
              40972);
    // The same request on a freshly prepared SELECT works in the test above. Here it is refused
    // because of the descriptor that the failed Execute brought with it.
    EXPECT_EQ(Handle(kKuvRequestAllocateCursor, statement).escaped, 40972);
    auto* connection_node = static_cast<CKuvHandleNode*>(root->First());
    // Goes down root, connection, statement; the children of the statement's node would be its
    // cursors.
    EXPECT_EQ(static_cast<CKuvHandleNode*>(connection_node->First())->Count(), 0);
}

// When not even the reply of the failure can be written, the failure escapes, and the
// connection that the request made is ended, not only its handle.
TEST_F(StubTest, ConnectWhoseFailureCannotBeAnsweredIsUndone) {
    // Sixteen bytes cannot hold even the short failure reply, for which 600 were enough, so the
    // code escapes instead of being sent.
    const Reply reply = Send(kKuvRequestConnect, {}, 16);
    EXPECT_EQ(reply.escaped, 40972);
    EXPECT_EQ(root->Count(), 0);
    EXPECT_TRUE(Logged("disconnect"));
}
