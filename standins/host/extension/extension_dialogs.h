// The programmable dialogs of a loaded extension, served by the host's dialog service (the one
// that serves the extension programs' dialogs). The extension's callbacks and client data are
// kept in token tables: the service holds 32-bit tokens, and every token that comes back with a
// callback is checked before its callback is called. A dialog runs inside qel_dlg_start: each
// callback the service asks for is called in place, and may start a nested dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "render/frame/host_table.h"
#include "standins/host/dialogs/dialog_service.h"

namespace quillhost {

// Values kept under 32-bit tokens from 1; 0 stands for null.
template <class Value>
class TokenTable {
  public:
    std::int32_t token_of(Value value) {
        if (value == nullptr) return 0;
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (values_[i] == value) return static_cast<std::int32_t>(i + 1);
        }
        values_.push_back(value);
        return static_cast<std::int32_t>(values_.size());
    }
    // The value of a token; nothing for one this table never gave.
    std::optional<Value> value_of(std::int32_t token) const {
        if (token == 0) return Value{};
        if (token < 0 || static_cast<std::size_t>(token) > values_.size()) return std::nullopt;
        return values_[static_cast<std::size_t>(token) - 1];
    }

  private:
    std::vector<Value> values_;
};

class ExtensionDialogs {
  public:
    explicit ExtensionDialogs(dialogs::DialogService& service) : service_(service) {}

    dialogs::DialogService& service() { return service_; }
    // Tokens that came back unknown, one text each.
    const std::vector<std::string>& faults() const { return faults_; }

    int load(const std::string& path, int* id);
    int create(int id, const char* name, QelDlgCallback callback, int x, int y, QelDialog* dialog);
    int start(QelDialog dialog, int* status);
    int action(QelDialog dialog, const char* key, QelDlgCallback callback);
    int client_data(QelDialog dialog, const char* key, void* data);

  private:
    void call(const dialogs::Callback& callback);

    dialogs::DialogService& service_;
    TokenTable<QelDlgCallback> callbacks_;
    TokenTable<void*> client_data_;
    std::vector<std::string> faults_;
};

// Fills the dialog entries (42 to 65) of `table`: they serve the current ExtensionHost's dialogs.
void add_dialog_entries(HostFunctionTable& table);

}  // namespace quillhost
