#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>

#include "tests/e2e/EndToEnd.h"
#include "tests/e2e/TerminalState.h"

namespace e2e {
namespace {

// Every signal whose default action ends a program, with its name.
struct EndingSignal {
  const char* name;
  int number;
};

const EndingSignal kEndingSignals[] = {
    {"TERM", SIGTERM},   {"HUP", SIGHUP},   {"QUIT", SIGQUIT},     {"SEGV", SIGSEGV},   {"ABRT", SIGABRT},
    {"BUS", SIGBUS},     {"FPE", SIGFPE},   {"ILL", SIGILL},       {"TRAP", SIGTRAP},   {"SYS", SIGSYS},
    {"USR1", SIGUSR1},   {"USR2", SIGUSR2}, {"ALRM", SIGALRM},     {"VTALRM", SIGVTALRM}, {"PROF", SIGPROF},
    {"XCPU", SIGXCPU},   {"XFSZ", SIGXFSZ}, {"PIPE", SIGPIPE},     {"IO", SIGIO},       {"PWR", SIGPWR},
    {"STKFLT", SIGSTKFLT}, {"RTMIN", 0},    {"RTMAX", -1},
};

int NumberOf(const EndingSignal& signal) {
  if (signal.number == 0) return SIGRTMIN;
  if (signal.number < 0) return SIGRTMAX;
  return signal.number;
}


class EndingSignals : public testing::TestWithParam<EndingSignal> {};

// Whatever signal ends a program, sent from elsewhere while it shows its
// screen: the reader's terminal comes back whole (modes, normal screen,
// autowrap, the cursor), and the program ends as that signal ends programs.
TEST_P(EndingSignals, EveryProgramGivesTheTerminalBackAndEndsAsTheSignalWould) {
  // A crash signal would leave a core file in the scratch disk each time.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const int signal = NumberOf(GetParam());
  const std::string fresh = FreshModes();
  for (const DiskProgram& program : kDiskPrograms) {
    SCOPED_TRACE(std::string(program.name) + ", SIG" + GetParam().name);
    TempDisk disk({program.name});
    disk.Write("Lyrix.INI", kWhiteOnBlackSettings);
    PtyTerminal::Options options = ProgramOptions(disk, program.name);
    PtyTerminal terminal(options);
    ASSERT_TRUE(terminal.WaitForText(program.row, program.text));
    kill(terminal.Pid(), signal);
    EXPECT_EQ(terminal.WaitForExit(), 128 + signal);
    EXPECT_EQ(terminal.ModesText(), fresh) << "the reader's modes are not back";
    EXPECT_EQ(ReportModes(terminal, {7, 25, 1047}), "?7:1 ?25:1 ?1047:2 ") << "autowrap, cursor, alternate screen";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOne, EndingSignals, testing::ValuesIn(kEndingSignals),
                         [](const testing::TestParamInfo<EndingSignal>& signal) { return std::string(signal.param.name); });

// The same for the menu while another program has the terminal: the
// program is ended too, and the reader's terminal is whole afterwards.
TEST(EndingSignalsDuringAHandOver, TheProgramAndTheMenuEndAndTheTerminalComesBack) {
  const std::string fresh = FreshModes();
  for (const EndingSignal& ending : {EndingSignal{"USR1", SIGUSR1}, EndingSignal{"ALRM", SIGALRM},
                                     EndingSignal{"PIPE", SIGPIPE}, EndingSignal{"XCPU", SIGXCPU}}) {
    SCOPED_TRACE(std::string("SIG") + ending.name);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    TempDisk disk({"shelf", "Sela"});
    disk.Write("Lyrix.INI", kWhiteOnBlackSettings);
    PtyTerminal terminal(ShelfOptions(disk));
    ASSERT_TRUE(MenuShown(terminal));
    terminal.Send("6");
    ASSERT_TRUE(terminal.WaitForText(23, "SELANTARA"));
    kill(terminal.Pid(), ending.number);
    EXPECT_EQ(terminal.WaitForExit(), 128 + ending.number);
    EXPECT_EQ(terminal.ModesText(), fresh) << "the reader's modes are not back";
    EXPECT_EQ(ReportModes(terminal, {7, 25, 1047}), "?7:1 ?25:1 ?1047:2 ") << "autowrap, cursor, alternate screen";
  }
}

}  // namespace
}  // namespace e2e
