/*
 * Writes a whole buffer to a descriptor, resuming after partial writes and interruptions, and
 * restores errno on the way out.
 */
#include "console/WriteAll.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace console {

bool WriteAll(int fd, std::string_view bytes, int timeoutMs) {
  const int savedErrno = errno;  // a signal handler must leave errno as it found it
  std::size_t written = 0;
  bool complete = true;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd output{fd, POLLOUT, 0};
      // The timeout starts afresh with each poll, and a negative one waits without limit. A result
      // of 0 means time ran out and falls through to failure.
      const int ready = poll(&output, 1, timeoutMs);
      if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
    }
    complete = false;
    break;
  }
  errno = savedErrno;
  return complete;
}

}  // namespace console
