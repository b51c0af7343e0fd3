// kuvsql, the command-line SQL client: the host's SQL interface layer as a client of querrin.
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "standins/host/kuvsql/sql_client.h"
#include "standins/host/kuvsql/sql_script.h"

namespace {

constexpr const char* kUsage =
    "usage: kuvsql [--env NAME] [FILE]\n"
    "Reads SQL statements separated by \";\" from FILE, or from standard input, connects to\n"
    "the database driver of environment NAME of kuv.ini (default \"default\"; the driver is\n"
    "started when none runs) and runs each statement in turn. A query's rows are printed as\n"
    "an aligned table; every condition as \"SQLSTATE <state>, code <code>: <text>\".\n"
    "Exit status: 0 when every statement succeeded, 1 when one failed or the connection was\n"
    "refused, 2 for a wrong command line or an unreadable file.\n";

}  // namespace

int main(int argc, char** argv) {
    std::string environment = "default";
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::cout << kUsage;
            return 0;
        }
        if (std::strcmp(argv[i], "--env") == 0 && i + 1 < argc) {
            environment = argv[++i];
        } else if (argv[i][0] != '-' && !file) {
            file = argv[i];
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    std::stringstream script;
    if (file) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::cerr << "kuvsql: cannot read " << file << '\n';
            return 2;
        }
        script << in.rdbuf();
    } else {
        script << std::cin.rdbuf();
    }
    KuvSqlClient client(std::cout);
    if (!client.Connect(environment)) return 1;
    bool all_ok = true;
    for (const std::string& statement : KuvSplitStatements(script.str())) {
        std::cout << "> " << statement << '\n';
        all_ok = client.Run(statement) && all_ok;
    }
    return all_ok ? 0 : 1;
}
