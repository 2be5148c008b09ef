#include "tests/install/LoopbackSshServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/install/RunCommand.h"

namespace install_tests {

namespace {

namespace fs = std::filesystem;

// Debian's OpenSSH, at its own paths: the server re-executes itself and so
// must be started by its full path.
constexpr const char* kServer = "/usr/sbin/sshd";
constexpr const char* kClient = "/usr/bin/ssh";
constexpr const char* kKeygen = "/usr/bin/ssh-keygen";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the one line of `text` that starts with `start`; false when
// there is none.
bool ReplaceLine(std::string& text, const std::string& start, const std::string& line) {
  std::size_t at = text.find("\n" + start);
  if (at == std::string::npos) return false;
  at += 1;
  const std::size_t end = text.find('\n', at);
  text.replace(at, end - at, line);
  return true;
}

// A loopback port that nothing listens on now.
int FreeLoopbackPort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(probe, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(probe);
  return port;
}

// True when a server answers on the port with its SSH greeting.
bool GreetsOn(int port) {
  const int connection = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  bool greeted = false;
  if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    pollfd wait{connection, POLLIN, 0};
    char greeting[8] = {};
    greeted = poll(&wait, 1, 2000) == 1 && read(connection, greeting, sizeof greeting) == 8 &&
              std::string(greeting, 8) == "SSH-2.0-";
  }
  close(connection);
  return greeted;
}

// Why the server could not hand a session's pseudo-terminal to this user,
// or "" when it can. The server gives the terminal to the user and the tty
// group; not run as root, it can change the group only where the system's
// /dev/pts gives new terminals that group already (mounted with gid=5) or
// the user belongs to it. Tried here on a terminal of our own, as the
// server would.
std::string PseudoTerminalHandOverRefused() {
  const group* tty = getgrnam("tty");
  if (tty == nullptr) return {};  // the server keeps the user's own group then
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0) return "no pseudo-terminal can be opened here";
  std::string why;
  const char* name = grantpt(terminal) == 0 && unlockpt(terminal) == 0 ? ptsname(terminal) : nullptr;
  struct stat status {};
  if (name == nullptr || stat(name, &status) != 0) {
    why = "a new pseudo-terminal has no name here";
  } else if (status.st_gid != tty->gr_gid && chown(name, geteuid(), tty->gr_gid) != 0) {
    why = "sshd run as this user cannot hand it a pseudo-terminal: /dev/pts gives new terminals group " +
          std::to_string(status.st_gid) + ", not tty (" + std::to_string(tty->gr_gid) +
          "), and the user is not in the tty group (mount /dev/pts with gid=" + std::to_string(tty->gr_gid) +
          ",mode=620)";
  }
  close(terminal);
  return why;
}

pid_t ParentOf(pid_t pid) {
  // /proc/PID/stat: "PID (name) STATE PPID ...", the name in parentheses
  // and free to hold spaces, so read from the last ')'.
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 4 >= stat.size()) return -1;
  return static_cast<pid_t>(std::atoi(stat.c_str() + close + 4));
}

}  // namespace

std::string ProcessName(pid_t pid) {
  std::string name = ReadAll("/proc/" + std::to_string(pid) + "/comm");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

bool ProcessEnded(pid_t pid) {
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || stat.compare(close, 3, ") Z") == 0;
}

std::string LoopbackSshServer::Unavailable() {
  for (const char* program : {kServer, kClient, kKeygen}) {
    if (access(program, X_OK) != 0) {
      return std::string("no ") + program + " here (Debian's openssh-server and openssh-client)";
    }
  }
  if (getpwuid(geteuid()) == nullptr) return "the user running the tests has no account name";
  if (geteuid() == 0 && RunProgram({"unshare", "--mount", "true"}).exitCode != 0) {
    return "sshd run as root needs /run/sshd, which this test makes only in a mount namespace of its own, "
           "and unshare --mount is refused here";
  }
  return PseudoTerminalHandOverRefused();
}

LoopbackSshServer::LoopbackSshServer(const Setup& setup) : directory_(setup.directory) {
  const passwd* account = getpwuid(geteuid());
  if (account != nullptr) user_ = account->pw_name;
  if (!MakeKeys()) return;
  // Another program may take the free port before the server does: then
  // the server ends at once, and another port is tried.
  for (int attempt = 0; attempt < 3 && !ready_ && error_.empty(); ++attempt) ready_ = Configure(setup) && Start();
}

LoopbackSshServer::~LoopbackSshServer() {
  if (server_ <= 0) return;
  const std::vector<pid_t> left = SessionProcesses();
  kill(server_, SIGTERM);
  for (const pid_t pid : left) kill(pid, SIGKILL);
  waitpid(server_, nullptr, 0);
}

std::string LoopbackSshServer::Log() const { return error_ + ReadAll(directory_ + "/sshd.log"); }

bool LoopbackSshServer::MakeKeys() {
  for (const char* key : {"host_key", "reader_key"}) {
    const CommandResult made = RunProgram({kKeygen, "-q", "-t", "ed25519", "-N", "", "-f", directory_ + "/" + key});
    if (made.exitCode != 0) {
      error_ = "ssh-keygen failed: " + made.err;
      return false;
    }
  }
  fs::copy_file(directory_ + "/reader_key.pub", directory_ + "/readers");
  return true;
}

bool LoopbackSshServer::Configure(const Setup& setup) {
  port_ = FreeLoopbackPort();
  std::ofstream(directory_ + "/known_hosts")
      << "[127.0.0.1]:" << port_ << " " << ReadAll(directory_ + "/host_key.pub");

  // The example made out for this test: the account is the test's user,
  // the keys and the launcher are the test's own.
  std::string block = "\n" + setup.exampleBlock;
  bool made = ReplaceLine(block, "Match User poetry", "Match User " + user_) &&
              ReplaceLine(block, "\tForceCommand /usr/bin/orvel-poetry", "\tForceCommand '" + setup.launcher + "'") &&
              ReplaceLine(block, "\tAuthorizedKeysFile /etc/ssh/orvel-poetry-readers",
                          "\tAuthorizedKeysFile " + directory_ + "/readers");
  if (!setup.idleTimeout.empty()) {
    made = made && ReplaceLine(block, "\tChannelTimeout session:*=", "\tChannelTimeout session:*=" + setup.idleTimeout);
  }
  if (!made) {
    error_ = "the example block lacks a line this test makes out for itself:\n" + setup.exampleBlock;
    return false;
  }
  std::ofstream(directory_ + "/sshd_config")
      << "# The test's own server: on loopback, with keys of its own.\n"
      << "ListenAddress 127.0.0.1:" << port_ << "\n"
      << "HostKey " << directory_ << "/host_key\n"
      << "PidFile none\n"
      << "PasswordAuthentication no\n"
      << "KbdInteractiveAuthentication no\n"
      // The scratch directory lies under /tmp, which anyone may write to.
      << "StrictModes no\n"
      // As a Debian system has it, for the block to overrule.
      << "Subsystem sftp /usr/lib/openssh/sftp-server\n"
      // The sessions' disk directories go in the scratch directory.
      << "SetEnv \"XDG_STATE_HOME=" << setup.stateHome << "\"\n"
      << block;
  return true;
}

bool LoopbackSshServer::Start() {
  std::vector<std::string> command = {kServer, "-D", "-e", "-f", directory_ + "/sshd_config"};
  if (geteuid() == 0) {
    // Empty /run and /var/log, seen by this server alone: its runtime
    // directory is made there and the system's login records stay as they are.
    command.insert(command.begin(),
                   {"unshare", "--mount", "--propagation", "private", "--", "/bin/sh", "-c",
                    std::string("mount -t tmpfs tmpfs /run && mkdir -m 755 /run/sshd && ") +
                        "mount -t tmpfs tmpfs /var/log && exec \"$@\"",
                    "sh"});
  }
  const std::string log = directory_ + "/sshd.log";
  server_ = fork();
  if (server_ == 0) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int none = open("/dev/null", O_RDONLY);
    if (out < 0 || none < 0) _exit(126);
    dup2(none, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (server_ < 0) {
    error_ = "cannot start the server\n";
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (GreetsOn(port_)) return true;
    if (waitpid(server_, nullptr, WNOHANG) == server_) {
      server_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(server_, SIGTERM);
  waitpid(server_, nullptr, 0);
  server_ = -1;
  error_ = "the server did not answer within 20 seconds\n";
  return false;
}

std::vector<std::string> LoopbackSshServer::Ssh(const std::vector<std::string>& options,
                                                const std::vector<std::string>& command) const {
  // No configuration of the user's, no keys or known hosts but these.
  std::vector<std::string> ssh = {kClient,
                                  "-F", "/dev/null",
                                  "-p", std::to_string(port_),
                                  "-i", directory_ + "/reader_key",
                                  "-o", "IdentitiesOnly=yes",
                                  "-o", "BatchMode=yes",
                                  "-o", "StrictHostKeyChecking=yes",
                                  "-o", "UserKnownHostsFile=" + directory_ + "/known_hosts",
                                  "-o", "GlobalKnownHostsFile=/dev/null",
                                  "-o", "LogLevel=ERROR"};
  ssh.insert(ssh.end(), options.begin(), options.end());
  ssh.push_back(user_ + "@127.0.0.1");
  ssh.insert(ssh.end(), command.begin(), command.end());
  return ssh;
}

std::vector<pid_t> LoopbackSshServer::SessionProcesses() const {
  std::vector<pid_t> found;
  if (server_ <= 0) return found;
  std::vector<pid_t> parents = {server_};
  // Each round adds the children of the last round's processes.
  for (std::size_t round = 0; round < parents.size(); ++round) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const auto pid = static_cast<pid_t>(std::stoi(name));
      if (ParentOf(pid) == parents[round] && !ProcessEnded(pid)) {
        parents.push_back(pid);
        found.push_back(pid);
      }
    }
  }
  return found;
}

}  // namespace install_tests
