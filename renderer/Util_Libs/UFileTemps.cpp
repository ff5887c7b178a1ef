// The temporary files of a job: the file layer remembers every file the job
// creates under a name that marks it as temporary, and the end of the job
// deletes those of them in the temporary folder.  Files the job did not make
// are never touched, whatever their names.
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "renderer/Util_Libs/UFileInternal.h"

namespace {

std::mutex gCreatedLock;
std::vector<std::string> gCreated;

bool StartsWith(const unsigned char* s, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  return s[0] >= n && std::memcmp(s + 1, prefix, n) == 0;
}

}  // namespace

void UFNoteCreated(const char* path) {
  // Only a temporary name can ever be deleted here, so the list stays short
  // however many frames a job writes.
  PString name;
  if (!IsCameraTempName(PStrCToP(UFLastComponent(path), name))) return;
  std::lock_guard<std::mutex> guard(gCreatedLock);
  for (const std::string& p : gCreated)
    if (p == path) return;
  gCreated.emplace_back(path);
}

void UFForgetCreated() {
  std::lock_guard<std::mutex> guard(gCreatedLock);
  gCreated.clear();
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
  std::string prefix = folder->path;
  if (prefix.back() != '/') prefix.push_back('/');
  std::lock_guard<std::mutex> guard(gCreatedLock);
  for (auto it = gCreated.begin(); it != gCreated.end();) {
    const std::string& path = *it;
    bool inFolder = path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
                    path.find('/', prefix.size()) == std::string::npos;
    if (inFolder) {
      unlink(path.c_str());  // a file already gone is fine
      it = gCreated.erase(it);
    } else {
      ++it;
    }
  }
}
