// The server stub: one request packet in, one call of the service, one reply packet out.
//
// Each request is served in the same frame: read the items (making a new handle where the
// request creates one), release the request buffer, call the service with the handle's context
// current, write the reply (in one pass when the context holds no conditions, else in two: size,
// then bytes), clear the context's conditions.
#include "sqldriver/service/service_stub.h"

#include "sqldriver/driver/driver.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/driver/service.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/handle_node.h"
#include "sqldriver/syntax/statement_code.h"

namespace {

constexpr int kHandleContextCapacity = 50;

// How a request's items 11 to 14 are read, and what the request does with handles.
enum class Item { kNone, kString, kValue };
struct RequestShape {
    std::int32_t type;
    Item items[3];         // items 11, 12, 13
    int level;             // the level of the handle in item 11; kKuvHandleRoot: none
    int creates;           // 1 when the request makes a new handle under that one
    int reads_context;     // 1 when item 4 carries the client's context block
    int deletes;           // 1 when success deletes the handle
    std::int32_t command;  // the command code, or -1 to keep it
    int resets_code;       // 1 when the statement code is set to 0
};

constexpr Item S = Item::kString;
constexpr Item V = Item::kValue;
constexpr Item N = Item::kNone;
constexpr int kConn = kKuvHandleConnection;
constexpr int kStmt = kKuvHandleStatement;
constexpr int kCurs = kKuvHandleCursor;

// clang-format off
constexpr RequestShape kShapes[] = {
//   type                             items 11-13  handle          creates reads deletes command                        resets
    {kKuvRequestConnect,              {S, S, S},   kKuvHandleRoot,     1,    0,    0, kKuvCommandConnect,             1},
    {kKuvRequestDisconnect,           {V, N, N},   kConn,              0,    0,    1, kKuvCommandDisconnect,          1},
    {kKuvRequestExecuteImmediate,     {V, S, N},   kConn,              0,    0,    0, kKuvCommandExecuteImmediate,    1},
    {kKuvRequestRunConnectionCommand, {V, S, N},   kConn,              0,    0,    0, kKuvCommandExecuteImmediate,    1},
    {kKuvRequestExecuteOnEngine,      {V, S, N},   kConn,              0,    0,    0, kKuvCommandExecuteImmediate,    1},
    {kKuvRequestPrepare,              {V, S, N},   kConn,              1,    0,    0, kKuvCommandPrepare,             1},
    {kKuvRequestPrepareOnEngine,      {V, S, N},   kConn,              1,    0,    0, kKuvCommandPrepare,             1},
    {kKuvRequestExecute,              {V, N, N},   kStmt,              0,    1,    0, kKuvCommandExecute,             0},
    {kKuvRequestFreeStatement,        {V, N, N},   kStmt,              0,    0,    1, kKuvCommandDeallocatePrepare,   0},
    {kKuvRequestAllocateCursor,       {V, V, V},   kStmt,              1,    0,    0, kKuvCommandAllocateCursor,      0},
    {kKuvRequestOpenCursor,           {V, N, N},   kCurs,              0,    1,    0, kKuvCommandOpen,                0},
    {kKuvRequestCloseCursor,          {V, N, N},   kCurs,              0,    0,    0, kKuvCommandClose,               0},
    {kKuvRequestFetch,                {V, V, V},   kCurs,              0,    0,    0, kKuvCommandFetch,               0},
    {kKuvRequestConnectionExtra,      {V, N, N},   kConn,              0,    0,    0, kKuvCommandNone,                1},
    {kKuvRequestGetInfo,              {V, V, N},   kKuvHandleAnyLevel, 0,    0,    0, -1,                             0},
};
// clang-format on

const RequestShape* shape_of(std::int32_t type) {
    for (const RequestShape& shape : kShapes) {
        if (shape.type == type) return &shape;
    }
    return nullptr;
}

// What one request carries.
struct Request {
    CKuvUcStr strings[3];                // items 11..13 read as text
    std::int32_t values[3] = {0, 0, 0};  // items 11..13 read as 32-bit values
    CKuvIdentifier cursor_name;          // item 14's block
    CKuvHandleNode* node = nullptr;      // the handle in item 11
};

// Makes `context` the thread's current one for the life of the guard.
class CurrentContext {
  public:
    explicit CurrentContext(CKuvRequestContext* context) {
        KuvSetThreadSlot(kKuvSlotContext, static_cast<CKuvRequestContextBase*>(context));
    }
    ~CurrentContext() { KuvSetThreadSlot(kKuvSlotContext, nullptr); }
    CurrentContext(const CurrentContext&) = delete;
    CurrentContext& operator=(const CurrentContext&) = delete;
};

}  // namespace

CKuvServiceStub::~CKuvServiceStub() {
    ReleaseRequestBuffer();
    ReleaseReplyBuffer();
}

std::uint8_t* CKuvServiceStub::ReplyBuffer(std::uint32_t size) {
    if (reply_owned_ || reply_size_ < size) {
        ReleaseReplyBuffer();
        reply_ = static_cast<std::uint8_t*>(KuvMemAlloc(size));
        if (!reply_) return nullptr;
        reply_size_ = size;
        reply_owned_ = 1;
    }
    return reply_;
}

void CKuvServiceStub::ReleaseReplyBuffer() {
    if (reply_owned_) KuvMemFree(reply_);
    reply_ = nullptr;
    reply_size_ = 0;
}

std::uint8_t* CKuvServiceStub::RequestBuffer() {
    return request_;
}

void CKuvServiceStub::ReleaseRequestBuffer() {
    if (request_owned_) KuvMemFree(request_);
    request_ = nullptr;
    request_capacity_ = 0;
}

int CKuvServiceStub::BeforeReply(CKuvPacket&) {
    return 1;
}

void CKuvServiceStub::SetRequestBuffer(std::uint8_t* buffer, std::size_t capacity, int owned) {
    request_ = buffer;
    request_capacity_ = capacity;
    request_owned_ = owned;
}

void CKuvServiceStub::SetReplyBuffer(std::uint8_t* buffer, std::uint32_t size, int owned) {
    reply_ = buffer;
    reply_size_ = size;
    reply_owned_ = owned;
}

std::uint8_t* CKuvServiceStub::ReplyData() {
    return reply_;
}

std::uint32_t CKuvServiceStub::ReplySize() {
    return reply_size_;
}

void CKuvServiceStub::Bind(CKuvService* service, CKuvHandleNode* root) {
    service_ = service;
    root_ = root;
}

namespace {

// A context that describes result columns gets the row area that receives them.
void build_row_area(CKuvRequestContext& context) {
    if (context.GetDescArea() && context.DescAreaCount() > 0) context.BuildRowArea();
}

// The service operation of request `type` on `node` (the new handle for the requests that
// make one).
void call_service(CKuvService& service, std::int32_t type, Request& request, CKuvHandleNode* node,
                  std::int32_t* info) {
    CKuvRequestContext* context = node->Context();
    const KuvServiceHandle object = node->Object();
    const CKuvHandleNode* parent = node->Parent();
    switch (type) {
        case kKuvRequestConnect:
            service.Connect(context, node->ObjectSlot(), &request.strings[0], &request.strings[1],
                            &request.strings[2]);
            return;
        case kKuvRequestDisconnect:
            service.Disconnect(context, node->ObjectSlot());
            return;
        case kKuvRequestExecuteImmediate:
            service.ExecuteImmediate(context, object, &request.strings[1]);
            return;
        case kKuvRequestRunConnectionCommand:
            service.RunConnectionCommand(context, object, &request.strings[1]);
            return;
        case kKuvRequestExecuteOnEngine:
            service.ExecuteOnEngine(context, object, &request.strings[1]);
            return;
        case kKuvRequestPrepare:
            service.Prepare(context, parent->Object(), node->ObjectSlot(), &request.strings[1]);
            return;
        case kKuvRequestPrepareOnEngine:
            service.PrepareOnEngine(context, parent->Object(), node->ObjectSlot(),
                                    &request.strings[1]);
            return;
        case kKuvRequestExecute:
            service.Execute(context, object);
            return;
        case kKuvRequestFreeStatement:
            service.FreeStatement(context, node->ObjectSlot());
            return;
        case kKuvRequestAllocateCursor:
            service.AllocateCursor(context, parent->Object(), node->ObjectSlot(),
                                   &request.cursor_name, request.values[1], request.values[2]);
            return;
        case kKuvRequestOpenCursor:
            service.OpenCursor(context, object);
            return;
        case kKuvRequestCloseCursor:
            service.CloseCursor(context, object);
            return;
        case kKuvRequestFetch:
            service.Fetch(context, object, request.values[1], request.values[2]);
            return;
        case kKuvRequestConnectionExtra:
            service.ConnectionExtra(context, object);
            return;
        case kKuvRequestGetInfo:
            service.GetInfo(context, object, request.values[1], info);
            return;
        default:
            KuvRaise(kKuvErrFunctionNotSupported);
    }
}

// Ends what a request made when its reply could not be sent: the connection or the statement
// of a new handle (a new cursor goes with its statement).
void undo_created(CKuvService& service, std::int32_t type, CKuvHandleNode* created) {
    if (!created->Object()) return;
    CurrentContext current(created->Context());
    KuvTry([&] {
        if (type == kKuvRequestConnect)
            service.Disconnect(created->Context(), created->ObjectSlot());
        if (type == kKuvRequestPrepare || type == kKuvRequestPrepareOnEngine) {
            service.FreeStatement(created->Context(), created->ObjectSlot());
        }
    });
}

}  // namespace

void CKuvServiceStub::WriteOverflowReply() {
    CKuvRequestContext overflow;
    overflow.Create(1);
    overflow.AddCondition(kKuvErrInsufficientMemory);
    CKuvPacket packet;
    packet.Attach(reply_, reply_size_);
    BeforeReply(packet);
    KuvWriteReplyError(packet, kKuvErrInsufficientMemory, &overflow);
}

template <class Items>
int CKuvServiceStub::WriteReply(Items&& items, bool once) {
    CKuvPacket packet;
    if (once && !reply_owned_ && reply_) {
        packet.Attach(reply_, reply_size_);
        BeforeReply(packet);
        if (KuvTry([&] { items(packet); })) return 1;
        // It did not fit, or a writer raised: the passes below answer as for any reply.
    }
    packet.Attach(nullptr, 0);
    BeforeReply(packet);
    items(packet);
    const std::uint32_t size = packet.Size();
    if (!reply_owned_ && reply_ && size > reply_size_) {
        WriteOverflowReply();
        return 0;
    }
    std::uint8_t* buffer = ReplyBuffer(size);
    if (!buffer) return KuvRaise(kKuvErrInsufficientMemory);
    packet.Attach(buffer, ReplySize());
    BeforeReply(packet);
    items(packet);
    return 1;
}

int CKuvServiceStub::Dispatch(std::int32_t type) {
    const RequestShape* shape = shape_of(type);
    if (!shape) return KuvRaise(kKuvErrFunctionNotSupported);
    if (!service_ || !root_) return KuvRaise(kKuvErrInternal);

    // 1. The request's items, then a new handle and its context. Nothing has changed when
    // this step raises.
    Request request;
    CKuvPacket packet;
    packet.Attach(request_, request_capacity_);
    for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
        if (id >= kKuvItemHandle && id <= kKuvItemArg2) {
            const int i = id - kKuvItemHandle;
            if (shape->items[i] == Item::kString) packet.GetUcStr(&request.strings[i]);
            if (shape->items[i] == Item::kValue) packet.GetLong(&request.values[i]);
            if (id == kKuvItemHandle && shape->level != kKuvHandleRoot) {
                request.node =
                    root_->Resolve(static_cast<std::uint32_t>(request.values[0]), shape->level);
            }
        } else if (id == kKuvItemArg3 && type == kKuvRequestAllocateCursor) {
            request.cursor_name.ReadFrom(packet);
        } else if (id == kKuvItemContext && shape->reads_context) {
            if (!request.node) return KuvRaise(kKuvErrInternal);  // item 11 must come first
            CKuvRequestContext* context = request.node->Context();
            const std::int32_t code = context->StatementCode();
            context->ReadFrom(packet);
            context->SetStatementCode(code);
        }
    }
    if (shape->level != kKuvHandleRoot && !request.node) return KuvRaise(kKuvErrInternal);

    CKuvHandleNode* created = nullptr;
    if (shape->creates && !KuvTry([&] {
            CKuvHandleNode* parent = type == kKuvRequestConnect ? root_ : request.node;
            created = new CKuvHandleNode(parent);
            if (type == kKuvRequestAllocateCursor) {
                created->SetContext(new CKuvRequestContext(*parent->Context()));
                created->Context()->SetStatementCode(kKuvStatementCursorSpec);
            } else {
                auto* context = new CKuvRequestContext;
                created->SetContext(context);
                context->Create(kHandleContextCapacity);
                if (type != kKuvRequestConnect) KuvTakeConnectionData(*context, *parent->Context());
            }
        })) {
        delete created;
        return KuvRaise(KuvErrorCode());
    }
    CKuvHandleNode* node = created ? created : request.node;
    CKuvRequestContext* context = node->Context();
    if (shape->resets_code) context->SetStatementCode(0);
    if (shape->command >= 0) context->SetCommandCode(shape->command);
    if ((type == kKuvRequestExecute || type == kKuvRequestAllocateCursor) &&
        !KuvTry([&] { build_row_area(*context); })) {
        const EKuvErrorCode failure = KuvErrorCode();
        delete created;
        return KuvRaise(failure);
    }

    // 2. From here on the buffer belongs to the reply.
    ReleaseRequestBuffer();

    // 3. The call and its reply.
    std::int32_t info = 0;
    int replied = 0;
    const int served = KuvTry([&] {
        {
            CurrentContext current(context);
            call_service(*service_, type, request, node, &info);
        }
        const auto items = [&](CKuvPacket& reply) {
            if (type == kKuvRequestConnect || type == kKuvRequestPrepare ||
                type == kKuvRequestAllocateCursor) {
                reply.PutPointer(kKuvItemHandle, created->Token());
            }
            if (type != kKuvRequestGetInfo || request.values[1] == kKuvInfoItemWithContext) {
                KuvWriteReplyContext(reply, context);
            }
            if (type == kKuvRequestPrepareOnEngine) {
                reply.PutPointer(kKuvItemHandle, created->Token());
            }
            if (type == kKuvRequestGetInfo) {
                reply.PutPointer(kKuvItemHandle, static_cast<std::uint32_t>(info));
            }
        };
        replied = WriteReply(items, context->ConditionCount() == 0);
    });

    // 4. A failure is answered with the context's conditions and the code.
    if (!served) {
        const EKuvErrorCode code = KuvErrorCode();
        if (!KuvTry([&] {
                WriteReply([&](CKuvPacket& reply) { KuvWriteReplyError(reply, code, context); });
            })) {
            const EKuvErrorCode failure = KuvErrorCode();
            if (created) undo_created(*service_, type, created);
            delete created;
            return KuvRaise(failure);
        }
    }
    if (created && (!served || !replied)) {
        undo_created(*service_, type, created);
        delete created;
        return 1;
    }
    if (served && shape->deletes) {
        delete node;
        return 1;
    }

    // 5.
    context->ClearConditions();
    return 1;
}

void KuvTakeConnectionData(CKuvRequestContext& to, CKuvRequestContext& from) {
    to.SetBackendData(from.BackendData());
    std::uint32_t mask = 0xFFFFFFFF;
    from.Capabilities(&mask);
    to.SetCapabilities(mask);
    CKuvUcStr id;
    from.DriverId(&id);
    to.SetDriverId(id);
}
