#pragma once
// A benchmark program's job folder for whole frames through the renderer
// entry: /tmp (or $TMPDIR)/<name>-<pid>/ with a home and a job folder,
// removed at exit, and the job record as the host fills it (the program
// path in the home, the control file "job.ccn" in the job folder).
#include <cstdint>
#include <string>
#include <vector>

struct BenchJobFolder {
  std::string folder, home;  // both end with '/'
  std::vector<unsigned char> record;
};

// The program's one job folder, made at the first call.
BenchJobFolder& TheBenchJobFolder(const std::string& name, std::uint64_t memoryLimit);
