// differential_seeds: writes the statement texts of the case files as a fuzz corpus, one file
// a text (seed_0001.sql, ...), for the statement fuzz targets of the parser.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "sqldriver/tests/differential/case_file.h"
#include "sqldriver/tests/differential/case_seeds.h"

int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is read only when it exists.
    if (argc != 3 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(argc == 2 ? stdout : stderr,
                     "usage: differential_seeds <case directory> <corpus directory>\n"
                     "Writes each statement text of the case files (*.test) into the corpus "
                     "directory, one file a text.\n");
        return argc == 2 ? 0 : 2;
    }
    try {
        const auto texts = kuv_differential::CaseStatementTexts(argv[1]);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            char name[32];
            // Numbers start at 1 and are padded to four digits, so index 0 gives /seed_0001.sql;
            // the leading slash joins the name to the directory. Larger numbers simply get longer,
            // and even twenty digits fit the buffer.
            std::snprintf(name, sizeof name, "/seed_%04zu.sql", i + 1);
            // Binary mode keeps the line ends of the text as they are on each platform.
            std::ofstream out(std::string(argv[2]) + name, std::ios::binary);
            out << texts[i];
            // A stream that failed to open stays failed, so this one test after the write also
            // catches a missing directory.
            if (!out) {
                std::fprintf(stderr, "differential_seeds: cannot write %s%s\n", argv[2], name);
                return 1;
            }
        }
        std::printf("%zu seeds\n", texts.size());
    } catch (const std::exception& failure) {
        // A malformed case file arrives here as a CaseFileError, before any seed is written.
        std::fprintf(stderr, "differential_seeds: %s\n", failure.what());
        return 1;
    }
    return 0;
}
