/*
 * Stands in for the CAD host: a table of callbacks that record what the code under test asks for
 * and answer from values the test has set. All callbacks share one FakeHost object, which tests
 * fill before a call and inspect after it. Memory handed out is tracked in a set, so that an
 * unknown or repeated free, or a block still held at the end, fails the test. The fixtures keep
 * the order: reset the state, bind the table, run the test, check the blocks, unbind.
 */
#include "render/frame/tests/fake_host.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "msgfile/xmf.h"
#include "platform/endian.h"

namespace {

// The host table holds plain function pointers, which cannot carry a context, so the callbacks
// reach their data through this one static object.
FakeHost& state() {
    static FakeHost host;
    return host;
}

// Tells which item types own a text. The list builders and host_freelist must agree on it: a text
// stored under any other type would not be freed and would show up as a held block.
bool string_code(int type) {
    return type == RV_STRING || type == RV_GROUP0 || type == -4 || (type >= 0 && type <= 9) ||
           (type >= 1000 && type <= 1009);
}

void* host_malloc(std::size_t size) {
    // Lets a test play a host that has run out of memory.
    if (state().refuse_malloc) {
        return nullptr;
    }
    // A request for 0 bytes still gets a block of its own, so null means refusal and nothing else.
    void* block = std::malloc(size == 0 ? 1 : size);
    state().blocks.insert(block);
    return block;
}

void host_free(void* block) {
    if (block == nullptr) {
        return;
    }
    // Erasing gives 1 only for a block that is currently out, so a second free or a pointer from
    // elsewhere is reported here.
    EXPECT_EQ(state().blocks.erase(block), 1u) << "a block the host did not hand out was freed";
    std::free(block);
}

char* host_strdup(const char* text) {
    auto* copy = static_cast<char*>(host_malloc(std::strlen(text) + 1));
    if (copy != nullptr) {
        std::strcpy(copy, text);
    }
    return copy;
}

int host_printf(const char* format, va_list arguments) {
    // A text longer than 1023 characters is cut. Each call becomes one entry, and printed_text
    // joins them.
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    state().printed.push_back(text);
    return RTNORM;
}

int host_getvar(const char* name, QelItem* value) {
    // Recorded before the lookup, so failed reads count as well; the code page test relies on this
    // list to show that a value is read once.
    state().getvar_names.push_back(name);
    auto found = state().variables.find(name);
    if (found == state().variables.end()) {
        return RTFAULT;
    }
    value->type = static_cast<std::int16_t>(found->second.type);
    if (found->second.type == RV_STRING) {
        // The caller receives a fresh copy and has to free it, as with any other host block.
        value->value.string = host_strdup(found->second.text.c_str());
    } else if (found->second.type == RV_LONG) {
        value->value.int32 = found->second.value;
    } else {
        value->value.int16 = static_cast<std::int16_t>(found->second.value);
    }
    return RTNORM;
}

int host_setvar(const char* name, const QelItem* value) {
    // Setting a name that does not exist creates it. The type is taken from the item, so a later
    // read uses the same member of the value.
    FakeHostVariable& variable = state().variables[name];
    variable.type = value->type;
    variable.value = value->type == RV_LONG ? value->value.int32 : value->value.int16;
    return RTNORM;
}

QelItem* host_newitem(int type) {
    auto* item = static_cast<QelItem*>(host_malloc(sizeof(QelItem)));
    // Zeroing leaves the link and the text null, so an item that was not filled in can still be
    // passed to host_freelist.
    std::memset(item, 0, sizeof(QelItem));
    item->type = static_cast<std::int16_t>(type);
    return item;
}

int host_freelist(QelItem* list) {
    while (list != nullptr) {
        // The link is read first, since the item holding it is freed before the loop moves on.
        QelItem* next = list->next;
        if (string_code(list->type)) {
            host_free(list->value.string);
        }
        host_free(list);
        list = next;
    }
    return RTNORM;
}

int host_render_state(int entry, unsigned char* record) {
    FakeRenderStateCall call{entry, {}};
    // The record is copied before the answer goes into bytes 6 and 7, so the stored call shows
    // what the caller sent and not what it got back.
    std::memcpy(call.record.data(), record, kRenderStateRecordSize);
    state().render_state_calls.push_back(call);
    platform::store_le16(record + 6, state().render_state_answer);
    return RTNORM;
}

int host_command(int type, va_list arguments) {
    std::string words;
    // Arguments come as a type followed by its value, up to 0 or RTEMPTY. Two strings, _.UNDO and
    // _GROUP, are stored as the single entry "_.UNDO _GROUP". A type other than a string or a set
    // is taken to have no value and leaves a question mark.
    for (; type != 0 && type != RTEMPTY; type = va_arg(arguments, int)) {
        words += words.empty() ? "" : " ";
        if (type == RV_STRING) {
            words += va_arg(arguments, const char*);
        } else if (type == RV_PICKSET) {
            words += "set " + std::to_string(va_arg(arguments, const std::int32_t*)[0]);
        } else {
            words += "?";
        }
    }
    state().commands.push_back(words);
    return RTNORM;
}

// The argument lists the frame builds: strings, shorts, reals, points and markers.
QelItem* host_buildlist(int type, va_list arguments) {
    QelItem* head = nullptr;
    // Points at the link to fill next, first the head and then the last item's, so the first item
    // needs no special case.
    QelItem** tail = &head;
    // A 0 ends the arguments, so group 0 cannot be passed as itself: callers write RV_GROUP0, and
    // the item gets the real 0.
    for (; type != 0 && type != RTEMPTY; type = va_arg(arguments, int)) {
        QelItem* item = host_newitem(type == RV_GROUP0 ? 0 : type);
        if (string_code(type)) {
            item->value.string = host_strdup(va_arg(arguments, const char*));
        } else if ((type >= 60 && type <= 79) || type == RV_SHORT) {
            // Read as int because a short is widened when passed through variable arguments;
            // reading a short here would be undefined.
            item->value.int16 = static_cast<std::int16_t>(va_arg(arguments, int));
        } else if ((type >= 40 && type <= 49) || type == RV_REAL) {
            item->value.real = va_arg(arguments, double);
        } else if ((type >= 10 && type <= 18) || type == RV_POINT3D) {
            // The argument is a pointer to three doubles, which are copied, so the caller's array
            // need not outlive the list.
            std::memcpy(item->value.point, va_arg(arguments, const double*), sizeof(double) * 3);
        }
        *tail = item;
        tail = &item->next;
    }
    return head;
}

QelItem* entity_data(const HostName* entity) {
    // Just the first of the two numbers identifies an entity. The caller owns the list that comes
    // back; an unknown id gives null.
    auto found = state().entities.find(entity[0]);
    if (found == state().entities.end()) return nullptr;
    QelItem* head = nullptr;
    QelItem** tail = &head;
    // Every group is stored as text, so a test may use only codes that string_code accepts; a code
    // such as 62 would leave its text unfreed.
    for (const auto& [code, text] : found->second) {
        *tail = host_newitem(code);
        (*tail)->value.string = host_strdup(text.c_str());
        tail = &(*tail)->next;
    }
    return head;
}

QelItem* table_record(const std::string& table, const std::string& name) {
    const std::string key = table + "/" + name;
    if (state().table_records.count(key) == 0) return nullptr;
    QelItem* record = host_newitem(2);
    record->value.string = host_strdup(name.c_str());
    const auto flags = state().record_flags.find(key);
    // Groups 70 and 62 are added only when the test gave flags for this key; otherwise the record
    // is the name alone, and readers must cope with the missing groups.
    if (flags != state().record_flags.end()) {
        record->next = host_newitem(70);
        record->next->value.int16 = static_cast<std::int16_t>(flags->second.first);
        record->next->next = host_newitem(62);
        record->next->next->value.int16 = static_cast<std::int16_t>(flags->second.second);
    }
    return record;
}

int copy_answer(const std::map<std::string, std::string>& values, const char* name, char* buffer,
                int size) {
    const auto found = values.find(name);
    if (found == values.end()) return RTFAULT;
    // A value too long for the buffer is cut to fit and still answered with RTNORM.
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", found->second.c_str());
    return RTNORM;
}

int host_answer(const char* answer) {
    state().answers.push_back(answer);
    return RTNORM;
}

HostFunctionTable make_table() {
    // Value initialisation leaves null in each entry that is not filled in below.
    HostFunctionTable table{};
    table.qel_printf = host_printf;
    table.qel_alertbox = [](const char* text) {
        state().alerts.push_back(text);
        return RTNORM;
    };
    table.qel_messagebox = [](const char* caption, const char* text, std::uint32_t type) {
        state().boxes.push_back(std::string(caption) + ": " + text + " " + std::to_string(type));
        return 1;  // IDOK
    };
    table.qel_getvar = host_getvar;
    table.qel_setvar = host_setvar;
    table.qel_newitem = host_newitem;
    table.qel_freelist = host_freelist;
    table.qel_malloc = host_malloc;
    table.qel_free = host_free;
    table.qel_strdup = host_strdup;
    table.qel_stralloc = [](const char* text, int) { return host_strdup(text); };
    table.qel_strfree = [](char* text) { host_free(text); };
    table.qel_strupper = [](char* text) {
        for (char* c = text; *c != '\0'; ++c) {
            *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        }
        return RTNORM;
    };
    table.qel_islower = [](int c) { return c >= 'a' && c <= 'z' ? 1 : 0; };
    table.qel_toupper = [](int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    table.qel_memstatus = [](unsigned char* block) {
        // The two amounts go to bytes 12 and 20 of the caller's block, in little-endian order
        // whatever the machine; the rest stays untouched.
        platform::store_le32(block + 12, state().available[0]);
        platform::store_le32(block + 20, state().available[1]);
        return RTNORM;
    };
    table.qel_userbreak = [] {
        // Each poll takes the next prepared answer, and 0 once they run out. With answers 0, 0, 1
        // the third poll reports a break and the fourth does not. The counter goes on, so a test
        // can see how often it was polled.
        const int poll = state().break_polls++;
        const auto& answers = state().break_answers;
        return poll < static_cast<int>(answers.size()) ? answers[poll] : 0;
    };
    table.qel_renderstate_query = [](unsigned char* block) {
        platform::store_le32(block, static_cast<std::uint32_t>(state().capability));
        return RTNORM;
    };
    // Begin and set share one recorder; the entry number, 119 or 120, tells them apart in the
    // stored calls.
    table.qel_renderstate_begin = [](unsigned char* record) {
        return host_render_state(119, record);
    };
    table.qel_renderstate_set = [](unsigned char* record) {
        return host_render_state(120, record);
    };
    table.qel_command = host_command;
    table.qel_funccode = [] { return state().function_code; };
    table.qel_callargs = [] { return state().call_arguments; };
    table.qel_retquiet = [] { return host_answer("quiet"); };
    table.qel_retnil = [] { return host_answer("nil"); };
    table.qel_rettrue = [](int) { return host_answer("true"); };
    table.qel_menucommand = [](const char* text) {
        state().menus.push_back(text);
        return RTNORM;
    };
    table.qel_ssget = [](const char* mode, const double*, const double*, const QelItem* filter,
                         HostName*) {
        if (mode == nullptr) return RTFAULT;  // no previous selection set
        std::string texts = mode;
        // Only string items of the filter are written down, so a numeric condition does not show
        // in the recorded text. The set passed in is left unwritten.
        for (; filter != nullptr; filter = filter->next)
            if (string_code(filter->type)) texts += std::string(" ") + filter->value.string;
        state().ssget.push_back(texts);
        return state().ssget_answer;
    };
    table.qel_sscount = [](const HostName*, std::int32_t* count) {
        *count = static_cast<std::int32_t>(state().selection.size());
        return RTNORM;
    };
    // The set argument is ignored: whichever set is named, the entities come from the one prepared
    // selection. An index outside it fails.
    table.qel_ssentity = [](const HostName*, std::int32_t index, HostName* entity) {
        if (index < 0 || index >= static_cast<std::int32_t>(state().selection.size()))
            return RTFAULT;
        entity[0] = state().selection[static_cast<std::size_t>(index)];
        entity[1] = 0;
        return RTNORM;
    };
    table.qel_entget = [](const HostName* entity) { return entity_data(entity); };
    table.qel_entgetx = [](const HostName* entity, const QelItem*) { return entity_data(entity); };
    table.qel_entdel = [](const HostName* entity) {
        state().deleted.push_back(entity[0]);
        return RTNORM;
    };
    // The change is recorded but not applied, so reading the entity again gives the old data. Each
    // item is read as a string, which fits lists made by entity_data.
    table.qel_entmod = [](const QelItem* data) {
        std::string texts;
        for (; data != nullptr; data = data->next)
            texts += std::string(texts.empty() ? "" : " ") + data->value.string;
        state().modified.push_back(texts);
        return RTNORM;
    };
    table.qel_getenv = [](const char* name, char* buffer, int size) {
        return copy_answer(state().environment, name, buffer, size);
    };
    table.qel_locatefile = [](const char* name, char* path, int size) {
        return copy_answer(state().located, name, path, size);
    };
    table.qel_tablenext = [](const char* table, int rewind) -> QelItem* {
        // The position in the walk is kept as the last name returned, across calls and tests, so a
        // walk has to begin with a nonzero rewind.
        static std::string last;
        const std::string prefix = std::string(table) + "/";
        // The keys are sorted, so a table's records lie together. Rewinding takes the first key
        // from LAYER/ on; otherwise the next key after the last one is taken, as LAYER/OFF after
        // LAYER/0.
        auto at = rewind ? state().table_records.lower_bound(prefix)
                         : state().table_records.upper_bound(prefix + last);
        // Stops at the end of this table: after the last LAYER key the walk would otherwise run
        // into VIEW/FRONT.
        if (at == state().table_records.end() || at->rfind(prefix, 0) != 0) return nullptr;
        last = at->substr(prefix.size());
        return table_record(table, last);
    };
    table.qel_ssrelease = [](const HostName*) { return RTNORM; };
    table.qel_buildlist = host_buildlist;
    table.qel_retlist = [](const QelItem* list) {
        for (; list != nullptr; list = list->next) state().returned.push_back(list->value.string);
        return host_answer("list");
    };
    table.qel_tablefind = [](const char* table, const char* name, int) -> QelItem* {
        return table_record(table, name);
    };
    table.qel_entmake = [](const QelItem* data) {
        std::vector<int> codes;
        std::string texts;
        for (; data != nullptr; data = data->next) {
            // Codes are kept for all items but texts only for string items, so the two records
            // need not have the same number of entries.
            codes.push_back(data->type);
            if (string_code(data->type))
                texts += std::string(texts.empty() ? "" : " ") + data->value.string;
        }
        state().made.push_back(codes);
        state().made_texts.push_back(texts);
        return RTNORM;
    };
    table.qel_transform = [](const double* point, const QelItem*, const QelItem* to, int,
                             double* result) {
        // A made-up transformation that is easy to recognise: with a target of 1 each coordinate
        // grows by 10, so 1, 2, 3 becomes 11, 12, 13; other targets copy the point. The source
        // system is ignored.
        for (int i = 0; i < 3; ++i) result[i] = point[i] + (to->value.int16 == 1 ? 10.0 : 0.0);
        return RTNORM;
    };
    return table;
}

}  // namespace

std::string FakeHost::printed_text() const {
    std::string all;
    for (const auto& text : printed) {
        all += text;
    }
    return all;
}

FakeHost& fake_host() {
    return state();
}

const HostFunctionTable* fake_host_table() {
    // Built once and shared by all tests. The callbacks look up the state when called, so a reset
    // does not require a new table.
    static const HostFunctionTable table = make_table();
    return &table;
}

void FakeHostTest::SetUp() {
    // These objects and the remembered code page live as long as the process, so each is reset
    // here; a page left over from one test would change how names are handled in the next.
    state() = FakeHost{};
    rnd_flags() = RndFlags{};
    rst_state() = RenderState{};
    rnd_dbcs_codepage_forget();
    rnd_bind_host_table(fake_host_table());
}

void FakeHostTest::TearDown() {
    // The leak check for each test: whatever the code under test took from the host must be back
    // by now.
    EXPECT_TRUE(state().blocks.empty()) << state().blocks.size() << " host blocks still held";
    for (void* block : state().blocks) {
        // Released directly, since host_free would erase from the set while this loop walks it.
        std::free(block);
    }
    state().blocks.clear();
    rnd_bind_host_table(nullptr);
}

void MessageFileHostTest::SetUp() {
    // The host is bound before the message file is opened, and ASSERT stops the test from running
    // without its messages.
    FakeHostTest::SetUp();
    ASSERT_NE(xmf_open(RENDER_XMX, nullptr), -1);
}

void MessageFileHostTest::TearDown() {
    // Closed before the base class counts the held blocks and unbinds the table.
    xmf_close();
    FakeHostTest::TearDown();
}
