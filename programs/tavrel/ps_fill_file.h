// The fill-pattern file "qmrk.psf" of C:PSFILL: found on the host's search path, it holds a
// pattern section that begins with a line "*FILL" and ends at the next line that begins with
// "*". In it every "%@FILL" line announces a pattern whose definition is the next line:
//   /procedure text %DISPLAY NAME,count,name=default,name=default...
#pragma once

#include <cstdio>
#include <memory>
#include <string>

inline constexpr const char* kPsFillFile = "qmrk.psf";

using PsFillFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Looks the file up and opens it; null after printing message `not_found` of the PostScript
// module with the file's name, or `not_openable` with its path.
PsFillFile ps_open_fill_file(int not_found, int not_openable);

// The definition lines of the pattern section, read one after the other (lines up to 511
// characters, the rest of a longer one skipped); keywords are compared upper-cased.
class PsFillSection {
  public:
    explicit PsFillSection(std::FILE* file) : file_(file) {}

    // The next definition, as the file has it, into `line` of `size` bytes; false at the end of
    // the section.
    bool next(char* line, int size);

  private:
    std::FILE* file_;
    bool inside_ = false;
};

// The display name of a definition, upper-cased: the text between its first "%" and the ","
// after it. False when the line does not begin with "/" or has no such name.
bool ps_fill_display_name(const char* definition, std::string* name);
