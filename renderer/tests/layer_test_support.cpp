#include "layer_test_support.h"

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

std::string PsdSummary(const std::string& psd, const std::string& points) {
  return Shell("/usr/bin/python3 " TEST_DATA_DIR "/layers/psd_summary.py " + psd + " " + points);
}
