/*
 * Makes one folder tree for the process, writes its paths into a job record and registers its
 * removal at exit. A non-empty folder in gJob marks it as made, so later calls return the same
 * object and ignore their arguments.
 */
#include "bench_job_folder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/byte_order.h"
#include "renderer/bridge/HostRecord.h"

namespace {

namespace fs = std::filesystem;

void SetPath(std::vector<unsigned char>& record, std::uint32_t offset, const std::string& path) {
  // A path too long for the field is cut, still ending in a zero byte.
  std::snprintf(reinterpret_cast<char*>(record.data() + offset), kHRPathCapacity, "%s", path.c_str());
}

BenchJobFolder gJob;

}  // namespace

BenchJobFolder& TheBenchJobFolder(const std::string& name, std::uint64_t memoryLimit) {
  if (!gJob.folder.empty()) return gJob;
  const char* tmp = std::getenv("TMPDIR");
  const fs::path base = fs::path(tmp && *tmp ? tmp : "/tmp") / (name + "-" + std::to_string(getpid()));
  fs::create_directories(base / "home");
  fs::create_directories(base / "job");
  gJob.home = (base / "home").string() + "/";
  gJob.folder = (base / "job").string() + "/";
  // The first parent_path drops only the final slash, the second drops "job", leaving the tree's
  // root.
  std::atexit([] { fs::remove_all(fs::path(gJob.folder).parent_path().parent_path()); });
  gJob.record.assign(kHostRecordSize, 0);
  Atlas::StoreLE32(gJob.record.data() + kHRVersion, 1);
  Atlas::StoreLE64(gJob.record.data() + kHRMemoryLimit, memoryLimit);
  SetPath(gJob.record, kHRProgramPathBuffer, gJob.home + "Radeda");
  SetPath(gJob.record, kHRControlFileBuffer, gJob.folder + "job.ccn");
  return gJob;
}
