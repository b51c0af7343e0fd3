// KuvSqlClient, kuvsql's session with a database driver: the service proxy, one connection to
// an environment of kuv.ini, and each statement or client command run on it, with what it
// answers printed:
//   - a query (a cursor's statement) as an aligned table of its rows;
//   - every condition of the request, oldest first, as "SQLSTATE <state>, code <code>: <text>".
#pragma once

#include <memory>
#include <ostream>
#include <string>

class CKuvRequestContext;
class CKuvServiceProxy;

class KuvSqlClient {
  public:
    explicit KuvSqlClient(std::ostream& out);
    ~KuvSqlClient();  // disconnects and terminates the proxy

    // Connects to `environment` as `user` with `password`; false (with the conditions printed)
    // when refused.
    bool Connect(const std::string& environment, const std::string& user = "",
                 const std::string& password = "");
    // Disconnects; false (with the conditions printed) when the driver refused. A refusal for
    // an open transaction is answered by a ROLLBACK, said so, and a second disconnect.
    bool Disconnect();
    // Runs one statement; false when it failed.
    bool Run(const std::string& statement);
    // Runs a client command line (one that begins with "\\"): "\\command TEXT" sends TEXT
    // as a connection command. False when it failed or names no client command (said so).
    bool RunClientCommand(const std::string& line);

  private:
    // Prints the context's conditions; returns how many there were.
    int PrintConditions();
    // Fetches and prints the rows of an opened cursor; false when a fetch failed.
    bool PrintRows(std::uintptr_t cursor);

    std::ostream& out_;
    std::unique_ptr<CKuvServiceProxy> proxy_;
    std::unique_ptr<CKuvRequestContext> context_;
    std::uintptr_t connection_ = 0;
};
