#pragma once
// What a shell command prints, its error output included when the command
// says 2>&1.
#include <cstdio>
#include <string>

inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}
