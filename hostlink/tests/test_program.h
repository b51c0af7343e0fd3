// The test extension program's main: it defines two functions under their English and
// localised names (messages 0:1 and 0:2) and serves them.
//   C:QELLIST, C:LISTAQEL  (codes 0 and 2, served by a handler): answers the nested list
//                          ((count) (plain argument ...) "done")
//   C:QELECHO, C:ECOQEL    (codes 1 and 3, no handler: the main loop serves it): answers its
//                          first argument, or nil without one
//   C:QELASK               (code 4, defined last, served by a handler): asks for an integer,
//                          reads ERRNO and runs "_LINE" (0,0,0) ""; answers the list of shorts
//                          (askint status - RTNORM, the integer, getvar status - RTNORM,
//                          ERRNO, command status - RTNORM)
//   C:QELCALL              (code 5, defined last, served by a handler): calls C:QELECHO with
//                          the argument 7 through the host (qel_invoke); answers its result
//                          list, or nil when the call failed
//   C:QELDLG               (code 6, defined last, served by a handler): runs the dialog "main"
//                          of the dialog file named by its argument: "accept" ends it with 1,
//                          "open" runs "sub" nested ("ok" ends that with 7) and then draws 60
//                          lines and a fill into "swatch"; answers (status nested-status)
//   C:QELREAL              (code 7, defined last, served by a handler): asks a real through the
//                          utilities (apu_ask_real, typed), where CAL reaches the calculator
//                          "calvex"; answers the real, or nil
// The same main runs in the test program (qel_test_program) and, on the tests' own thread, in
// the tests that play the host in-process.
#pragma once

namespace qlk::testing {

inline constexpr int kListFunction = 0;
inline constexpr int kEchoFunction = 1;
inline constexpr int kLocalisedOffset = 2;  // localised names use code + 2
inline constexpr int kMembersFunction = 4;
inline constexpr int kInvokeFunction = 5;
inline constexpr int kDialogFunction = 6;
inline constexpr int kUtilityFunction = 7;

int test_program_main(int argc, char** argv);

}  // namespace qlk::testing
