/*
 * Closes or flushes after each line; an empty PROBE_LOG counts as unset, and a failed open drops
 * the line.
 */
#include "plugins/kit/tests/log/test_log.h"

#include <cstdio>
#include <cstdlib>

void ProbeLog(const std::string& line) {
  const char* path = std::getenv("PROBE_LOG");
  std::FILE* file = path && *path ? std::fopen(path, "a") : stdout;
  if (!file) return;
  std::fprintf(file, "%s\n", line.c_str());
  if (file != stdout) std::fclose(file);
  else std::fflush(file);
}
