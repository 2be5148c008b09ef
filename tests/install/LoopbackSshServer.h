#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace install_tests {

// An OpenSSH server of the test's own, never the system's: on a loopback
// port, with a host key, a reader's key and a configuration of its own,
// run as whoever runs the tests. The configuration is the installed
// example block, made out for this user, this install's launcher and these
// keys. Run as root, the server gets a mount namespace of its own in which
// /run (its runtime directory, the login records) and /var/log are empty,
// so that nothing of the system's is read or written.
class LoopbackSshServer {
 public:
  struct Setup {
    std::string directory;      // scratch: keys, configuration and the server's log
    std::string exampleBlock;   // the installed example sshd_config block
    std::string launcher;       // what the block forces
    std::string stateHome;      // XDG_STATE_HOME of the sessions
    std::string idleTimeout;    // in place of the example's; empty: the example's own
  };

  // Why the server cannot run here, in one sentence; empty when it can.
  static std::string Unavailable();

  explicit LoopbackSshServer(const Setup& setup);
  // Stops the server and whatever is left of its sessions.
  ~LoopbackSshServer();
  LoopbackSshServer(const LoopbackSshServer&) = delete;
  LoopbackSshServer& operator=(const LoopbackSshServer&) = delete;

  // Whether it listens; when not, `Log` says why.
  bool Ready() const { return ready_; }
  std::string Log() const;

  // The ssh command that reaches the account: the client's `options`,
  // then the account at the server, then `command`.
  std::vector<std::string> Ssh(const std::vector<std::string>& options,
                               const std::vector<std::string>& command = {}) const;
  int Port() const { return port_; }

  // Every process that serves a connection now: the server's descendants.
  std::vector<pid_t> SessionProcesses() const;

 private:
  bool MakeKeys();
  bool Configure(const Setup& setup);  // on a free port, with a fresh configuration
  bool Start();

  std::string directory_;
  std::string user_;
  int port_ = 0;
  pid_t server_ = -1;
  bool ready_ = false;
  std::string error_;  // what went wrong before the server could start
};

// The name a process runs under (its comm), or "" once it is gone.
std::string ProcessName(pid_t pid);

// True once a process has ended (gone, or a zombie waiting for its parent).
bool ProcessEnded(pid_t pid);

}  // namespace install_tests
