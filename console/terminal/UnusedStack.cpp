#include "console/terminal/UnusedStack.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace console {

namespace {

// How far below the caller the pages are given back: more than start-up
// reaches. The kernel keeps far more than this below the stack free of
// other mappings, for the stack to grow into, so nothing else lies there.
constexpr std::uintptr_t kReach = 256 * 1024;
// Left alone below this function's frame: the call into the kernel itself.
constexpr std::uintptr_t kMargin = 4096;

}  // namespace

void GiveBackUnusedStack() {
  volatile char here = 0;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t top = (reinterpret_cast<std::uintptr_t>(&here) - kMargin) & ~(page - 1);
  const std::uintptr_t bottom = top - kReach;
  // The part below the lowest page the stack has reached is not mapped:
  // the kernel skips it and says so (ENOMEM), which changes nothing here.
  madvise(reinterpret_cast<void*>(bottom), top - bottom, MADV_DONTNEED);
}

}  // namespace console
