/*
 * Makes numbered names for preview renders and, at teardown, deletes the files that bear names
 * given out in this run. SnapshotOfRender takes a prefix from the project, gets a number from
 * SnapshotNextNumber's scan of the folder, fills in the name pattern and records the result in the
 * HandedOut set. SnapshotFolderClear later compares file names with that set. Snapshots_Install
 * puts an adapter in the service slot that forwards to these functions, the snapshot list and the
 * analysis window.
 */
#include "animator/palettes/snapshots.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

#include "animator/files/project_state.h"
#include "animator/palettes/snapshot_list.h"
#include "animator/palettes/tw_display_analyze.h"
#include "animator/shell/render_preferences.h"
#include "animator/shell/snapshot_services.h"
#include "animator/shell/startup_sequence.h"
#include "base/files/fs_folders.h"
#include "base/fw_string.h"

namespace {

constexpr std::int16_t kNames = 30000;
constexpr std::int16_t kUntitledWord = 26, kNumberedName = 27, kLeftEye = 29, kRightEye = 30;
constexpr std::int32_t kSnapshotFolder = 1003, kProgramsFolder = 1005;
constexpr std::int32_t kFolderBitPrograms = 1 << 2;

// Built at first use, so it does not depend on the order of static initialisation. Names are kept
// without an extension.
std::set<std::string>& HandedOut() {
  static std::set<std::string> names;
  return names;
}

std::string Text(std::int16_t item) {
  FWDynamicString text;
  text.SetFromStringList(kNames, item);
  return text.CString();
}

// Whether `text` begins with `prefix`, letter case aside; the rest after it.
bool StripPrefix(std::string& text, const std::string& prefix) {
  // An empty prefix counts as no match, and `text` is shortened only after the whole prefix has
  // matched.
  if (prefix.empty() || text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  text.erase(0, prefix.size());
  return true;
}

std::string Stem(const std::string& leaf) {
  const std::size_t dot = leaf.rfind('.');
  // Only the last extension goes: "a.b.png" gives "a.b". A leading dot starts no extension, so
  // ".png" stays whole.
  return dot == std::string::npos || dot == 0 ? leaf : leaf.substr(0, dot);
}

std::filesystem::path PathOf(const Atlas::FS_Locator& folder) { return folder.PathString(); }

}  // namespace

std::int32_t SnapshotNextNumber(const Atlas::FS_Locator& folder, const std::string& prefix) {
  std::int32_t highest = 0;
  const std::string eyes[] = {Text(kLeftEye), Text(kRightEye)};
  std::error_code error;
  // With the error code, a folder that cannot be opened yields an empty loop and the result 1.
  for (const auto& entry : std::filesystem::directory_iterator(PathOf(folder), error)) {
    std::string rest = entry.path().filename().string();
    if (!StripPrefix(rest, prefix)) continue;
    for (const std::string& eye : eyes)
      if (StripPrefix(rest, eye)) break;
    // For the prefix "Walk", "Walk_3.png" counts as 3, while "Walker_9.png" leaves "er_9.png" and
    // is passed over.
    if (rest.empty() || rest[0] != '_') continue;
    rest = Stem(rest.substr(1));
    std::int64_t n = 0;
    // Reading stops at the first non-digit, so "2_7" counts as 2. The bound keeps a long run of
    // digits from overflowing, and the clamp below leaves room for the final plus one in 32 bits.
    for (std::size_t i = 0; i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])) && n < 1000000000;
         ++i)
      n = n * 10 + (rest[i] - '0');
    highest = std::max<std::int32_t>(highest, std::int32_t(std::min<std::int64_t>(n, 999999999)));
  }
  return highest + 1;
}

Atlas::FS_Locator SnapshotFolder() {
  RenderPreferenceServices* prefs = RenderPreferenceSource::Get();
  const bool programs = prefs && (prefs->GetRenderPreferences().preferenceBits & kFolderBitPrograms);
  Atlas::FS_Locator folder;
  // Callers test the locator with IsEmpty; no error is passed on.
  Atlas::FS_ResolveFolder(programs ? kProgramsFolder : kSnapshotFolder, folder);
  return folder;
}

void SnapshotOfRender(FWString& name) {
  const ProjectState& project = Project_State();
  std::string prefix = project.locator.IsEmpty() ? std::string() : Stem(project.locator.Leaf().CString());
  // StripPrefix refuses an empty prefix, so without this word no existing file would be counted.
  if (prefix.empty()) prefix = Text(kUntitledWord);
  const Atlas::FS_Locator folder = SnapshotFolder();
  const std::int32_t n = folder.IsEmpty() ? 1 : SnapshotNextNumber(folder, prefix);
  FWDynamicString text;
  text.SetFromStringList(kNames, kNumberedName);
  // The number first: a project's name may hold a placeholder's text.
  text.SubstituteParam(FWDynamicString(std::to_string(n).c_str()), 1);
  text.SubstituteParam(FWDynamicString(prefix.c_str()), 0);
  name = text;
  // Only files on disk raise the number, not this set: two calls with no file written in between
  // give the same name.
  HandedOut().insert(text.CString());
}

void SnapshotFolderClear() {
  if (HandedOut().empty()) return;
  const Atlas::FS_Locator folder = SnapshotFolder();
  if (folder.IsEmpty()) return;
  std::error_code error;
  // Collected first and removed afterwards, since whether an iterator still sees entries deleted
  // during the walk is unspecified. Any extension matches: "Walk_3" takes "Walk_3.png" and
  // "Walk_3.tga".
  std::vector<std::filesystem::path> ours;
  for (const auto& entry : std::filesystem::directory_iterator(PathOf(folder), error))
    if (entry.is_regular_file(error) && HandedOut().count(Stem(entry.path().filename().string())))
      ours.push_back(entry.path());
  // A file that cannot be removed stays.
  for (const auto& file : ours) std::filesystem::remove(file, error);
  HandedOut().clear();
}

void SnapshotForgetNames() { HandedOut().clear(); }

namespace {

class SnapshotNames : public SnapshotServices {
 public:
  // The leading :: matters: without it the member would call itself.
  void SnapshotListClear() override { ::SnapshotListClear(); }
  void SnapshotOfRender(FWString& name, const Element*) override { ::SnapshotOfRender(name); }
  void SnapshotAddRendered(const FWString& name) override { ::SnapshotAddRendered(name); }
  // Opened by the user: its view's indicator lights, and it is no longer waited for.
  void SnapshotRemoveNamed(const FWString& name) override {
    // The touch finds the view through the list entry, so it has to come before the removal.
    SnapshotTouch(name);
    SnapshotRemove(name);
  }
  void ShowSnapshotsWindow(std::int16_t formatCode, std::int32_t windowKind,
                           const Atlas::FS_Locator& frontEnd) override {
    ::ShowSnapshotsWindow(formatCode, windowKind, frontEnd);
  }
  bool ImageShowAnalysisWindow(const Atlas::FS_Locator& file) override { return ImageOpenForAnalysis(file); }
  void SnapshotIdleIndicator() override { ::SnapshotIdleIndicator(); }
  void SnapshotIdleDisplay() override { ::SnapshotIdleDisplay(); }
};

}  // namespace

void Snapshots_Install() {
  // Static, because the slot is handed its address and uses it after this function has returned.
  static SnapshotNames names;
  Snapshots::Install(&names);
  App_AddTeardownWork(SnapshotFolderClear);
}
