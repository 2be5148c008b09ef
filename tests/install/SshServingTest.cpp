#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "tests/install/InstalledDisk.h"
#include "tests/install/LoopbackSshServer.h"

namespace install_tests {
namespace {

namespace fs = std::filesystem;
using e2e::MenuShown;
using e2e::PtyTerminal;

// The installed example block served by an OpenSSH server of the test's
// own, for the account of the user running the tests.
class SshServing : public InstalledDisk {
 protected:
  void SetUp() override {
    if (const std::string why = LoopbackSshServer::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    InstalledDisk::SetUp();
  }

  void StartServer(const std::string& idleTimeout = {}) {
    const std::string directory = scratch.PathOf("ssh");
    fs::create_directories(directory);
    const std::string example = prefix + "/share/doc/orvel-poetry/examples/sshd_config";
    std::ifstream in(example, std::ios::binary);
    server = std::make_unique<LoopbackSshServer>(LoopbackSshServer::Setup{
        directory, std::string(std::istreambuf_iterator<char>(in), {}), Launcher(), stateHome, idleTimeout});
    ASSERT_TRUE(server->Ready()) << server->Log();
  }

  // A reader's ssh -t in a terminal, asking for `command` of its own.
  PtyTerminal::Options Reader(const std::vector<std::string>& command = {}) const {
    PtyTerminal::Options options;
    options.command = server->Ssh({"-t"}, command);
    options.environment = {{"PATH", "/usr/bin:/bin"}, {"TERM", "xterm-256color"}};
    return options;
  }

  // The processes serving the session now, with the names of those that
  // run the disk's programs.
  std::vector<pid_t> SessionWith(const std::set<std::string>& programs) const {
    std::vector<pid_t> session = server->SessionProcesses();
    std::set<std::string> names;
    for (const pid_t pid : session) names.insert(ProcessName(pid));
    for (const std::string& program : programs) EXPECT_EQ(names.count(program), 1u) << program;
    return session;
  }

  // True once every one of `session` has ended and the server serves no one.
  bool AllEnded(const std::vector<pid_t>& session) const {
    for (int tries = 0; tries < 200; ++tries) {
      if (std::all_of(session.begin(), session.end(), ProcessEnded) && server->SessionProcesses().empty()) {
        return true;
      }
      usleep(50 * 1000);
    }
    return false;
  }

  const std::string stateHome = scratch.PathOf("state home");
  std::unique_ptr<LoopbackSshServer> server;
};

TEST_F(SshServing, AReaderGetsTheMenuWhateverTheyAskToRunAndLeavingEndsTheSession) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const std::string marker = scratch.PathOf("ran");
  PtyTerminal terminal(Reader({"touch", marker}));
  ASSERT_TRUE(terminal.WaitForText(16, "Do you have a color screen? [ ]")) << server->Log();
  terminal.Send("n");
  ASSERT_TRUE(MenuShown(terminal));
  const std::vector<pid_t> session = SessionWith({"shelf"});
  ASSERT_TRUE(e2e::ConfirmExit(terminal));
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_TRUE(AllEnded(session));
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_TRUE(fs::is_regular_file(stateHome + "/orvel-poetry/Lyrix.INI"));
}

TEST_F(SshServing, HangingUpEndsEveryProcessOfTheSessionTheViewersToo) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  PtyTerminal terminal(Reader());
  ASSERT_TRUE(terminal.WaitForText(16, "Do you have a color screen? [ ]")) << server->Log();
  terminal.Send("n");
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send("6");
  ASSERT_TRUE(terminal.WaitForText(23, "SELANTARA"));
  const std::vector<pid_t> session = SessionWith({"shelf", "Sela"});
  kill(terminal.Pid(), SIGKILL);  // the reader's end of the connection is gone
  EXPECT_TRUE(AllEnded(session));
}

// The server's version, as major * 100 + minor ("OpenSSH_9.2p1 ..." is 902).
int ServerVersion() {
  const CommandResult version = RunProgram({"/usr/sbin/sshd", "-V"});
  const std::string text = version.err + version.out;
  const std::size_t at = text.find("OpenSSH_");
  if (at == std::string::npos) return 0;
  int major = 0;
  int minor = 0;
  std::sscanf(text.c_str() + at, "OpenSSH_%d.%d", &major, &minor);
  return major * 100 + minor;
}

TEST_F(SshServing, ASessionLeftIdleIsClosed) {
  // OpenSSH 9.2 applies a ChannelTimeout of a Match block to the login
  // alone, not to the session after it: nothing to see there.
  if (ServerVersion() <= 902) {
    GTEST_SKIP() << "this OpenSSH server (9.2 or older) keeps a Match block's idle timeout out of its sessions";
  }
  ASSERT_NO_FATAL_FAILURE(StartServer("2s"));
  PtyTerminal terminal(Reader());
  ASSERT_TRUE(terminal.WaitForText(16, "Do you have a color screen? [ ]")) << server->Log();
  terminal.Send("n");
  ASSERT_TRUE(MenuShown(terminal));
  const std::vector<pid_t> session = SessionWith({"shelf"});
  EXPECT_TRUE(terminal.WaitForExit(20000).has_value());
  EXPECT_TRUE(AllEnded(session));
}

TEST_F(SshServing, TheAccountRunsNoCommandOfItsOwnAndOpensNoForward) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const std::string marker = scratch.PathOf("ran");
  const std::string sshPort = std::to_string(server->Port());
  const struct {
    const char* what;
    std::vector<std::string> options;
    std::vector<std::string> command;
  } cases[] = {
      // Without a terminal the forced launcher's menu refuses to start.
      {"a command", {}, {"touch", marker}},
      {"a shell", {}, {"sh", "-c", "touch " + marker}},
      {"the sftp subsystem", {"-s"}, {"sftp"}},
      // A forward to the server's own port would bring its greeting back.
      {"a forward from the reader's end", {"-W", "127.0.0.1:" + sshPort}, {}},
      {"a forward from the server's end", {"-N", "-o", "ExitOnForwardFailure=yes", "-R", "0:127.0.0.1:" + sshPort}, {}},
      {"a socket forward from the server's end",
       {"-N", "-o", "ExitOnForwardFailure=yes", "-R", scratch.PathOf("socket") + ":127.0.0.1:" + sshPort},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> ssh = server->Ssh(c.options, c.command);
    ssh.insert(ssh.begin(), {"timeout", "30"});  // a forward that was granted would wait for ever
    const CommandResult result = RunProgram(ssh);
    EXPECT_NE(result.exitCode, 0) << result.err;
    EXPECT_NE(result.exitCode, 124) << "timed out";
    EXPECT_EQ(result.out.find("SSH-2.0-"), std::string::npos) << result.out;
  }
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_FALSE(fs::exists(scratch.PathOf("socket")));
  EXPECT_TRUE(server->SessionProcesses().empty());
}

}  // namespace
}  // namespace install_tests
