// The translate road's check, "translate": each case runs in process through the driver entry
// over the SQL Server back end and the DB-Library stand-in (the shipped driver parts), logged in
// as "dbo", so the engine check-prepares the statement and the back end sends its Transact-SQL
// to the stand-in's store. Each database is a store of its own ("<database>/master.db"), made
// from the fixture with the SQLite rewriting, every name in upper case (this back end reads a
// stored name with a lower-case letter as a delimited one, which the cases' regular names would
// not match) and the columns of the server's own types, as the back end describes them.
#pragma once

#include <memory>
#include <string>

#include "sqldriver/tests/differential/engine_check.h"

namespace kuv_differential {

class TranslateCheck : public EngineCheck {
  public:
    using EngineCheck::EngineCheck;

    std::string_view Name() const override { return "translate"; }

  private:
    std::string IniSection(const std::string& database) const override;
    std::string MakeFixture(const std::string& database, const std::string& script) override;
    std::unique_ptr<kuv_engine_client::EngineClient> Connect(
        const std::string& database) const override;
    bool OnEngine() const override { return false; }
};

// The fixture `postgres_script` for a store: every letter outside quoted texts ('...') in upper
// case, the columns of the server's types (DOUBLE PRECISION as FLOAT, DATE, TIME and TIMESTAMP
// as DATETIME, an interval as VARCHAR(32), BIT(n) as BINARY), the values in the store's forms.
std::string ServerScript(const std::string& postgres_script);

}  // namespace kuv_differential
