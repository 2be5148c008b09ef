#pragma once

#include <string_view>

namespace console {

// Writes all of `bytes` to `fd`: goes on after a signal interrupts it and,
// on a non-blocking descriptor, waits until the descriptor takes more. With
// `timeoutMs` of 0 or more it gives up once that long passes without a byte
// taken. True when every byte was written. Uses only write(2) and poll(2),
// so it is safe in a signal handler.
bool WriteAll(int fd, std::string_view bytes, int timeoutMs = -1);

}  // namespace console
