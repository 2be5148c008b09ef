// Runs a program with signals blocked in its signal mask, as a parent that
// blocked them would leave it: WithSignalsBlocked SIGNAL... -- PROGRAM ARGS...

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
  sigset_t blocked;
  sigemptyset(&blocked);
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) sigaddset(&blocked, std::atoi(argv[i]));
  if (i + 1 >= argc) return 2;
  sigprocmask(SIG_BLOCK, &blocked, nullptr);
  execv(argv[i + 1], argv + i + 1);
  return 127;
}
