#pragma once

// The processor time of a process as Linux's scheduler counts it: the time
// each of its threads has run on a processor (/proc/<pid>/task/<tid>/schedstat),
// to the nanosecond, whatever else the machine is doing meanwhile.

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace bench {

// The seconds the threads of `process` have run so far; -1 when it cannot
// be read (the process has gone, or the kernel keeps no scheduler figures).
inline double CpuSeconds(const std::string& process) {
  std::error_code error;
  std::filesystem::directory_iterator tasks("/proc/" + process + "/task", error);
  if (error) return -1;
  double seconds = 0;
  for (const auto& task : tasks) {
    std::ifstream schedstat(task.path() / "schedstat");
    long long nanoseconds = 0;
    if (!(schedstat >> nanoseconds)) return -1;
    seconds += static_cast<double>(nanoseconds) * 1e-9;
  }
  return seconds;
}

}  // namespace bench
