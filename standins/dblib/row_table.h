// A result's column description, and a result held in memory (the answers of the catalogue
// procedures).
#pragma once

#include <string>
#include <vector>

#include "standins/dblib/conversions.h"

namespace dblib {

struct ResultColumn {
    std::string name;
    int type = 0;    // DB_TYPE_...
    int length = 0;  // declared length of char(n) and binary(n), for padding; else 0
};

struct RowTable {
    std::vector<ResultColumn> columns;
    std::vector<std::vector<StoredValue>> rows;
};

}  // namespace dblib
