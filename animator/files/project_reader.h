#pragma once
// Reading a project file: the whole file into an empty scene, or the
// element-bearing FORMs of another project into the scene being merged.
// Each top-level chunk goes to its reader (the container's own, or the one
// its owner registered, project_forms.h); unknown ones are skipped.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
class FS_Locator;
}  // namespace Atlas
class FWString;
struct Element;

enum ProjectReadResult : int {
  kProjectReadComplete = 1,
  kProjectReadCancelled = 2,
  kProjectReadFailed = 3,
};

// Alert items of string list 25102.
constexpr std::int16_t kAlertNewerVersion = 19;
constexpr std::int16_t kAlertOldObjectList = 34;

int ReadProject(const Atlas::FS_Locator& file);
int MergeProject(const Atlas::FS_Locator& file, Element* parent);
// The same on a stream; `leafName` names the file in the progress title.
int ReadProjectStream(Atlas::Strm_Stream& s, const FWString& leafName, bool merge, Element* parent);

// True when one of the file's top-level chunks is 'vrsn'.
bool IsProjectFile(const Atlas::FS_Locator& file);
bool IsProjectStream(Atlas::Strm_Stream& s);
