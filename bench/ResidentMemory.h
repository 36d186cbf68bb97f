// The process's resident memory now, read from the kernel's own account of it.
#pragma once
#include <fstream>
#include <string>

inline double residentMb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
