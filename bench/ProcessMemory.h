#pragma once

// Resident memory of a process as Linux reports it in /proc/<pid>/status.

#include <fstream>
#include <string>
#include <string_view>

namespace bench {

// A "Vm..." line of /proc/<process>/status in KiB, "self" for this process;
// -1 when it cannot be read (the process has gone).
inline long StatusKib(const std::string& process, std::string_view field) {
  std::ifstream status("/proc/" + process + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, field.size(), field) == 0 && line.size() > field.size() && line[field.size()] == ':') {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return -1;
}

// Proportional set size in KiB from /proc/<process>/smaps_rollup: private
// pages whole, shared ones divided among the processes that share them.
inline long ProportionalKib(const std::string& process) {
  std::ifstream rollup("/proc/" + process + "/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line)) {
    if (line.compare(0, 4, "Pss:") == 0) return std::stol(line.substr(4));
  }
  return -1;
}

inline long PeakKib(const std::string& process) { return StatusKib(process, "VmHWM"); }
inline long ResidentKib(const std::string& process) { return StatusKib(process, "VmRSS"); }

// Lowers this process's high-water mark to what is resident now, so that a
// later PeakKib("self") tells the growth of what ran in between.
inline bool ResetOwnPeak() {
  std::ofstream clearRefs("/proc/self/clear_refs");
  clearRefs << "5";
  clearRefs.flush();
  return static_cast<bool>(clearRefs);
}

}  // namespace bench
