// kuvsql, the command-line SQL client: the host's SQL interface layer as a client of querrin.
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>

#include "standins/host/kuvsql/sql_client.h"

namespace {

// Reads the options, then the password file, then opens the script, so that a wrong command line
// or an unreadable file ends with status 2 before a connection is tried. One client then connects,
// runs the script from the file or from standard input, and disconnects; what these three return
// becomes status 0 or 1. The text below serves both --help, on standard output, and a wrong
// command line, on standard error.
constexpr const char* kUsage =
    "usage: kuvsql [--env NAME] [--user NAME] [--password-file FILE] [--engine] [--unaligned]\n"
    "              [FILE]\n"
    "Reads SQL statements separated by \";\" from FILE, or from standard input, connects to\n"
    "the database driver of environment NAME of kuv.ini (default \"default\"; the driver is\n"
    "started when none runs) and runs each statement as soon as its end is read. A query's\n"
    "rows are printed as an aligned table (numeric columns right-aligned) and \"(n rows)\", a\n"
    "data change's count of rows as \"INSERT n\", \"UPDATE n\" or \"DELETE n\", every\n"
    "condition as \"SQLSTATE <state>, code <code>: <text>\". At the end of the input a\n"
    "transaction still open is rolled back, which is said, and counts as a failure.\n"
    "--unaligned prints a query's rows alone, fields separated by \"|\", without the header\n"
    "and \"(n rows)\".\n"
    "--engine prepares every statement on the driver's SQL engine (PrepareOnEngine) instead\n"
    "of through Prepare, which the back end may answer by itself.\n"
    "A line that begins with \"\\\" where a statement would begin is a directive, to the end\n"
    "of the line:\n"
    "  \\command TEXT      sends TEXT to the database server as a connection command\n"
    "                     (such as \"\\command CREATE INFORMATION_SCHEMA\")\n"
    "  \\scroll [NAME]     opens the next query as a scrollable cursor and keeps it open\n"
    "                     (without NAME, the unnamed cursor)\n"
    "  \\cursor NAME       opens the next query as the forward-only cursor NAME, the one a\n"
    "                     positioned UPDATE or DELETE names, and keeps it open\n"
    "  \\fetch [NAME] next|prior|first|last|absolute N|relative N\n"
    "                     prints one row of the cursor, or the condition when there is none\n"
    "  \\close [NAME]      closes the cursor\n"
    "  \\params V1, ...    the values of the next statement's dynamic parameters (\"?\"), in\n"
    "                     order, as literals: numbers (5, -2.50, 1.5E3), quoted strings\n"
    "                     ('it''s'), DATE, TIME or TIMESTAMP '...', and NULL; the driver\n"
    "                     converts each to the type it described for its parameter (a value\n"
    "                     that type refuses is its condition 14087). Their count must be the\n"
    "                     statement's count of parameters, and a statement with parameters\n"
    "                     needs a \\params.\n"
    "A wrong directive is reported with its line number (\"kuvsql: line N: ...\").\n"
    "The login is --user (default: the login name of the process's owner) with the password\n"
    "on the first line of the --password-file, a file only its owner may read (default: no\n"
    "password).\n"
    "Exit status: 0 when every statement and directive succeeded (a fetch that finds no row\n"
    "counts as one), 1 when one failed or the connection was refused, 2 for a wrong command\n"
    "line or an unreadable file.\n";

// The login name of the process's owner; empty when it has none.
std::string OwnerLoginName() {
    // The effective user is asked for, the same identity ReadPassword compares the file's owner
    // with. getpwuid's entry lies in storage that a later call may overwrite, so the name is
    // copied out on return.
    if (const passwd* entry = getpwuid(geteuid())) return entry->pw_name;
    return "";
}

// The password on the first line of `path`, which only its owner may read or write; nothing
// (with the reason printed) otherwise.
std::optional<std::string> ReadPassword(const char* path) {
    // stat follows symbolic links, so the type, mode and owner tested are those of the file linked
    // to. A directory or a pipe is refused here.
    struct stat status {};
    if (stat(path, &status) != 0 || !S_ISREG(status.st_mode)) {
        std::cerr << "kuvsql: cannot read the password file " << path << '\n';
        return std::nullopt;
    }
    // Any permission bit of the group or of others refuses the file: mode 0600 passes, while 0640
    // fails by its group read bit.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 || status.st_uid != geteuid()) {
        std::cerr << "kuvsql: the password file " << path
                  << " must belong to you and be readable by you alone (chmod 600)\n";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string password;
    // getline also fails when it reaches the end without reading a character, so the end of the
    // file is excepted: an empty file gives an empty password, not an error.
    if (!in || (!std::getline(in, password) && !in.eof())) {
        std::cerr << "kuvsql: cannot read the password file " << path << '\n';
        return std::nullopt;
    }
    // The file is read in binary, so a line ended by CR LF still carries its CR, which would
    // otherwise become part of the password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

}  // namespace

int main(int argc, char** argv) {
    std::string environment = "default";
    std::optional<std::string> user;
    const char* password_file = nullptr;
    const char* file = nullptr;
    bool on_engine = false;
    KuvTableStyle style = KuvTableStyle::kAligned;
    // An option that takes a value matches only when another argument follows. A final "--env"
    // therefore falls through to the usage message, as do an unknown option and a second file
    // name. When an option is repeated, the last one wins.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::cout << kUsage;
            return 0;
        }
        if (std::strcmp(argv[i], "--engine") == 0) {
            on_engine = true;
        } else if (std::strcmp(argv[i], "--unaligned") == 0) {
            style = KuvTableStyle::kUnaligned;
        } else if (std::strcmp(argv[i], "--env") == 0 && i + 1 < argc) {
            // Stepping over the value keeps the loop from reading it again as an option or as the
            // script's name.
            environment = argv[++i];
        } else if (std::strcmp(argv[i], "--user") == 0 && i + 1 < argc) {
            user = argv[++i];
        } else if (std::strcmp(argv[i], "--password-file") == 0 && i + 1 < argc) {
            password_file = argv[++i];
        } else if (argv[i][0] != '-' && !file) {
            file = argv[i];
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    std::string password;
    if (password_file) {
        std::optional<std::string> read = ReadPassword(password_file);
        if (!read) return 2;
        password.swap(*read);
    }
    std::ifstream in;
    // Opened before connecting, so that a wrong name costs no session. Without a name, `in` stays
    // closed and RunScript gets std::cin below.
    if (file) {
        in.open(file, std::ios::binary);
        if (!in) {
            std::cerr << "kuvsql: cannot read " << file << '\n';
            return 2;
        }
    }
    KuvSqlClient client(std::cout, on_engine, style);
    // The login name is looked up only when --user was not given; an explicitly empty --user stays
    // empty.
    const bool connected = client.Connect(environment, user ? *user : OwnerLoginName(), password);
    // Done before the result is tested, so that it happens for a refused connection too. A plain
    // memset could be dropped by the compiler, as the string is not read again.
    explicit_bzero(password.data(), password.size());
    if (!connected) return 1;
    const bool all_ok = client.RunScript(file ? in : std::cin);
    // Disconnect stands on the left of && so that it runs even after a failed script. It returns
    // false when a transaction was still open, which makes the status 1 although every statement
    // succeeded.
    return client.Disconnect() && all_ok ? 0 : 1;
}
