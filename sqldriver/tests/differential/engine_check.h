// Our engine's check, "engine": each case runs in process through the driver entry over the
// SQLite test back end, prepared on the engine, on a SQLite copy of the fixture database (with
// the same indexes as PostgreSQL's copy); a query gives its rows, a refusal its code, and a
// condition without its text is a problem.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "sqldriver/tests/differential/case_check.h"

namespace kuv_engine_client {
class EngineClient;
}

namespace kuv_differential {

class EngineCheck : public CaseCheck {
  public:
    // Keeps the SQLite files ("<database>.db") and the kuv.ini that names them in `directory`,
    // which exists; sets KUV to it, so that the back end finds the kuv.ini.
    explicit EngineCheck(std::string directory);
    ~EngineCheck() override;

    std::string_view Name() const override { return "engine"; }
    std::string LoadFixture(const std::string& database, const std::string& script) override;
    CheckOutcome Run(const Case& c, const ParsedText& parsed, FixtureDatabase& database) override;

  protected:
    const std::string& Directory() const { return directory_; }

  private:
    // The road's own parts, which the translate road's check (translate_check.h) replaces: the
    // kuv.ini section of `database`; its copy of the fixture `script` made in that database,
    // "" or what failed; a client connected to it; whether statements go through
    // PrepareOnEngine.
    virtual std::string IniSection(const std::string& database) const;
    virtual std::string MakeFixture(const std::string& database, const std::string& script);
    virtual std::unique_ptr<kuv_engine_client::EngineClient> Connect(
        const std::string& database) const;
    virtual bool OnEngine() const { return true; }
    // The client connected to `database`, connecting anew when it is another one; null when
    // the connection fails (`*error` its code).
    kuv_engine_client::EngineClient* Client(const std::string& database, int* error);

    std::string directory_;
    std::set<std::string> databases_;  // the kuv.ini sections written
    std::unique_ptr<kuv_engine_client::EngineClient> client_;
    std::string connected_;  // the database of client_
};

}  // namespace kuv_differential
