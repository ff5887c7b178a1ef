#include "base/files/fs_temp_names.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "base/files/fs_actions.h"
#include "base/platform_text.h"
#include "base/ticks.h"

namespace Atlas {

namespace {

// Shared by every thread: each name takes its own number.
std::atomic<std::uint32_t>& TempCounter() {
  static std::atomic<std::uint32_t> counter{std::uint32_t(FWMonotonicTickSource().nowNanoseconds() / 1000000u)};
  return counter;
}

// Cuts a name to at most max bytes without splitting a character.
std::string CutName(std::string name, std::size_t max) {
  if (name.size() <= max) return name;
  std::size_t end = FWCharStart(name.c_str(), std::uint32_t(max));
  return name.substr(0, end);
}

// Tries "<base> 2<suffix>", "<base> 3<suffix>" ... while exists answers true,
// keeping every candidate within 255 bytes.
template <class Exists>
void NumberUntilFree(FS_Locator& locator, const std::string& base, const std::string& suffix, Exists exists) {
  for (int n = 2; exists(locator); ++n) {
    std::string number = " " + std::to_string(n);
    std::string leaf = CutName(base, 255 - number.size() - suffix.size()) + number + suffix;
    locator.RemoveLeaf();
    locator.Append(leaf.c_str());
  }
}

}  // namespace

void FS_NextTempName(FWString& out) {
  const std::uint32_t number = TempCounter().fetch_add(1, std::memory_order_relaxed);
  // The process id leads the number: programs started in the same
  // millisecond write beside each other without meeting on one name.
  const long long unique = static_cast<long long>(::getpid()) * 1000000LL + number % 1000000;
  char name[32];
  std::snprintf(name, sizeof name, "__tmp%lld", unique);
  out = name;
}

void FS_UniqueTempLocator(const FS_Locator& folder, FS_Locator& out) {
  if (!FS_DirectoryExists(folder)) throw FS_DirectoryNotFoundX();
  FS_Locator result = folder;
  FWStr<31> name;
  FS_NextTempName(name);
  result.Append(name);
  while (FS_FileExists(result)) {
    result.RemoveLeaf();
    FS_NextTempName(name);
    result.Append(name);
  }
  out = std::move(result);
}

void FS_Locator::MakeUniqueFileName() {
  if (!FS_FileExists(*this)) return;
  FWStr<255> stem, extension;
  GetStem(stem);
  GetExtension(extension);
  std::string suffix = extension.IsEmpty() ? "" : "." + std::string(extension.Data(), extension.Length());
  NumberUntilFree(*this, std::string(stem.Data(), stem.Length()), suffix,
                  [](const FS_Locator& l) { return FS_FileExists(l); });
}

void FS_Locator::MakeUniqueFolderName() {
  if (!FS_DirectoryExists(*this)) return;
  FWStr<255> name;
  GetLeaf(name);
  NumberUntilFree(*this, std::string(name.Data(), name.Length()), "",
                  [](const FS_Locator& l) { return FS_DirectoryExists(l); });
}

}  // namespace Atlas
