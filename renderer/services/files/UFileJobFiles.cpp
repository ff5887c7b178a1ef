// The files of a job: every file the job created or replaced, the replacement
// siblings it is still writing, the files it is appending to, and among its
// files the temporary ones.  The end of the job deletes its temporary files in
// the temporary folder; a host that dies mid-job has the watchdog remove those
// and the pending siblings, and cut the files being appended to back to where
// the append began.
// Files the job did not make are never touched, whatever their names.
//
// The watchdog runs on its own thread, so all of this is behind one lock.
// Paths are kept resolved (UFResolvedPath), so that a link or ".." names the
// same file as the plain path.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "renderer/services/files/UFileInternal.h"

namespace {

struct JobFiles {
  std::mutex lock;
  std::unordered_set<std::string> written;
  std::vector<std::string> pending;  // replacement siblings, as created
  std::vector<std::pair<std::string, std::int64_t>> appending;  // path and its end before the append
  struct Restore {
    std::string path;
    std::int64_t offset;
    std::vector<unsigned char> bytes;
  };
  std::vector<Restore> restores;  // bytes an append wrote over, put back when it is cut back
  std::string tempFolder;            // resolved, ending in '/'; empty for none
};

JobFiles& Files() {
  static JobFiles files;
  return files;
}

bool StartsWith(const unsigned char* s, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  return s[0] >= n && std::memcmp(s + 1, prefix, n) == 0;
}

bool IsTempPath(const std::string& path) {
  PString name;
  return IsCameraTempName(PStrCToP(UFLastComponent(path.c_str()), name));
}

// The resolved form of a folder path, ending in '/'; empty when unresolvable.
std::string ResolvedFolder(const char* folder) {
  if (!folder || !folder[0]) return "";
  std::string probe = folder;
  if (probe.back() != '/') probe.push_back('/');
  probe.push_back('x');
  std::string resolved = UFResolvePath(probe.c_str());
  return resolved.empty() ? resolved : resolved.substr(0, resolved.size() - 1);
}

bool DirectlyIn(const std::string& path, const std::string& folder) {
  return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path.find('/', folder.size()) == std::string::npos;
}

// Deletes the temporary files of the job directly in the folder.  The caller holds the lock.
void DeleteTempsIn(JobFiles& f, const std::string& folder) {
  for (auto it = f.written.begin(); it != f.written.end();) {
    if (DirectlyIn(*it, folder) && IsTempPath(*it)) {
      unlink(it->c_str());  // a file already gone is fine
      it = f.written.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

std::string UFResolvePath(const char* path) {
  namespace fs = std::filesystem;
  if (!path || !path[0]) return "";
  const fs::path p(path);
  std::error_code error;
  fs::path folder = fs::weakly_canonical(fs::absolute(p, error).parent_path(), error);
  if (error) return "";
  return (folder / p.filename()).string();
}

std::string UFResolvedPath(const UFFileRec* file) { return UFResolvePath(file ? file->path : nullptr); }

void UFNoteCreated(const char* path) {
  std::string resolved = UFResolvePath(path);
  if (resolved.empty()) return;
  JobFiles& f = Files();
  std::lock_guard<std::mutex> guard(f.lock);
  f.written.insert(std::move(resolved));
}

void UFNoteDeleted(const char* path) {
  const std::string resolved = UFResolvePath(path);
  JobFiles& f = Files();
  std::lock_guard<std::mutex> guard(f.lock);
  f.written.erase(resolved);
}

void UFNotePending(const char* sibling, bool pending) {
  JobFiles& f = Files();
  std::lock_guard<std::mutex> guard(f.lock);
  auto it = std::find(f.pending.begin(), f.pending.end(), sibling);
  if (pending && it == f.pending.end()) f.pending.emplace_back(sibling);
  if (!pending && it != f.pending.end()) f.pending.erase(it);
}

void UFNoteAppending(const char* path, std::int64_t end, bool pending) {
  JobFiles& f = Files();
  std::lock_guard<std::mutex> guard(f.lock);
  auto it = std::find_if(f.appending.begin(), f.appending.end(), [&](const auto& a) { return a.first == path; });
  if (it != f.appending.end()) f.appending.erase(it);
  std::erase_if(f.restores, [&](const JobFiles::Restore& r) { return r.path == path; });
  if (pending) f.appending.emplace_back(path, end);
}

void UFNoteAppendRestore(const char* path, std::int64_t offset, const void* bytes, std::uint64_t count) {
  if (!path || !bytes || count == 0) return;
  JobFiles& f = Files();
  std::lock_guard<std::mutex> guard(f.lock);
  const auto* b = static_cast<const unsigned char*>(bytes);
  f.restores.push_back({path, offset, std::vector<unsigned char>(b, b + count)});
}

void UFNoteTempFolder(const char* folder) {
  std::string resolved = ResolvedFolder(folder);
  JobFiles& f = Files();
  std::lock_guard<std::mutex> guard(f.lock);
  f.tempFolder = std::move(resolved);
}

void UFForgetCreated() {
  JobFiles& f = Files();
  std::lock_guard<std::mutex> guard(f.lock);
  f.written.clear();
  f.pending.clear();
  f.appending.clear();
  f.restores.clear();
  f.tempFolder.clear();
}

bool UFJobWrote(const UFFileRec* file) {
  const std::string resolved = UFResolvedPath(file);
  if (resolved.empty()) return false;
  JobFiles& f = Files();
  std::lock_guard<std::mutex> guard(f.lock);
  return f.written.count(resolved) != 0;
}

bool IsCameraTempName(const unsigned char* name) {
  PString upper;
  PStrCpy(upper, name);
  PStrUpperCase(upper);
  PString tmp, temp;
  PStrCToP("TMP", tmp);
  PStrCToP("TEMP", temp);
  if (PStrPos(tmp, upper) == 0 && PStrPos(temp, upper) == 0) return false;
  return !StartsWith(upper, "CACHE_") && !StartsWith(upper, "UNDO");
}

void UFDeleteTemps(const UFFileRec* folder) {
  if (!folder || !folder->path || folder->path[0] == '\0') return;
  const std::string resolved = ResolvedFolder(folder->path);
  JobFiles& f = Files();
  std::lock_guard<std::mutex> guard(f.lock);
  DeleteTempsIn(f, resolved);
}

void UFRemoveJobLeftovers() {
  JobFiles& f = Files();
  std::lock_guard<std::mutex> guard(f.lock);
  for (const std::string& sibling : f.pending) unlink(sibling.c_str());
  f.pending.clear();
  // A torn frame must not stay behind the frames the file held before.
  for (const auto& [path, end] : f.appending) {
    truncate(path.c_str(), end);
    // What the append wrote over (a movie's index) goes back, so the file
    // is again what it was.
    for (const JobFiles::Restore& r : f.restores) {
      if (r.path != path) continue;
      const int fd = open(path.c_str(), O_WRONLY);
      if (fd < 0) break;
      (void)!pwrite(fd, r.bytes.data(), r.bytes.size(), r.offset);
      close(fd);
    }
  }
  f.appending.clear();
  f.restores.clear();
  DeleteTempsIn(f, f.tempFolder);
}
