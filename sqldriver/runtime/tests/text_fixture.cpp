// The data files of the build tree and the Unicode tables' state for a test.
#include "sqldriver/runtime/tests/text_fixture.h"

#include <gtest/gtest.h>

#include <thread>

#include "sqldriver/runtime/profile.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/tests/file_fixture.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/runtime/unicode_tables.h"
#include "sqldriver/runtime/xmx_reader.h"

namespace kuv_text_test {
namespace {

void load_tables() {
    CKuvXmxReader reader;
    // A failed ASSERT returns from this function alone; the caller carries on, with the tables
    // still not loaded.
    ASSERT_EQ(reader.Open(DataFile("kuvloc.xmx").c_str()), 1);
    EXPECT_EQ(kuv_test::RaisedBy([&] { KuvLoadUnicodeTables(&reader); }), 0);
}

}  // namespace

std::string DataFile(const std::string& name) {
    return std::string(KUV_DATA_DIR) + "/" + name;
}

// The state found is recorded before anything changes, and the tables are touched only if they
// differ from what is asked.
UnicodeTablesState::UnicodeTablesState(bool loaded) : was_loaded_(KuvUcTablesLoaded() != 0) {
    if (loaded == was_loaded_) return;
    if (loaded) {
        load_tables();
    } else {
        KuvFreeUnicodeTables();
    }
}

UnicodeTablesState::~UnicodeTablesState() {
    // Compares with the state now and not with the one asked for, so tables that the test itself
    // loaded or freed are put right as well.
    if (was_loaded_ == (KuvUcTablesLoaded() != 0)) return;
    if (was_loaded_) {
        load_tables();
    } else {
        KuvFreeUnicodeTables();
    }
}

std::vector<const void*> FromThreads(const std::function<const void*(CKuvProfile&)>& load) {
    const std::string ini = DataFile("kuv.ini");
    // Sized before any thread starts and not resized later, so each thread can keep a reference to
    // its own element and write it without a lock.
    std::vector<const void*> found(8, nullptr);
    std::vector<std::thread> threads;
    for (auto& slot : found) {
        threads.emplace_back([&ini, &load, &slot] {
            CKuvProfile profile(ini.c_str());
            // A raise inside `load` ends at this frame before the assignment, which leaves the
            // slot null.
            KuvTry([&] { slot = load(profile); });
        });
    }
    for (auto& thread : threads) thread.join();
    return found;
}

CurrentContext::CurrentContext() {
    context_.Create(10);
    KuvSetThreadSlot(kKuvSlotContext, &context_);
}

CurrentContext::~CurrentContext() {
    // Clears the slot before the member `context_` is destroyed. It sets null and not an earlier
    // context, so these objects must not be nested on a thread.
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
}

EKuvErrorCode CurrentContext::LastCode() const {
    const int count = context_.ConditionCount();
    // ConditionAt counts from the oldest condition, so the newest is at count - 1: with 3
    // conditions, index 2. ConditionCode counts from the newest instead.
    return count > 0 ? context_.ConditionAt(count - 1)->code : 0;
}

std::string CurrentContext::LastText() const {
    const int count = context_.ConditionCount();
    const KuvCondition* condition = count > 0 ? context_.ConditionAt(count - 1) : nullptr;
    if (!condition || !condition->message) return "";
    char text[512];
    condition->message->ToNative(text, sizeof text, "ascii");
    return text;
}

}  // namespace kuv_text_test
