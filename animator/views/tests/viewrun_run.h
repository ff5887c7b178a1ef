#pragma once
// Runs the viewrun program with its arguments; its output (standard error
// included) and its exit status.
#include <cstdio>
#include <string>

inline std::string RunViewRun(const std::string& arguments, int* status) {
  std::string out;
  FILE* pipe = popen((std::string(VIEWRUN_PATH) + " " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  *status = pclose(pipe);
  return out;
}
