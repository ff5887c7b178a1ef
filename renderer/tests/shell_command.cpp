/*
 * Runs a command through popen with its errors joined to its output; `status` keeps its old value
 * if the pipe cannot open.
 */
#include "shell_command.h"

#include <array>
#include <cstdio>

std::string Shell(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  std::array<char, 256> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  const int rc = pclose(pipe);
  if (status) *status = rc;
  return out;
}
