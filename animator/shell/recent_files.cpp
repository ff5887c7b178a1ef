/*
 * Keeps two records in the Preferences folder: the list of recent projects and the link file that
 * names one project to reopen. Both live in function-local statics, Recent() and Link(), and the
 * files are only read into them or written from them. The recent list loads itself on first
 * access, while its changes reach the disk only through RecentList_Save. A link goes from
 * LinkFile_SetPending to the file, back through LinkFile_Load in a later run, and then to the
 * installed opener once LinkFile_OpenPending has counted down. File errors end in these functions
 * as a false result or an unchanged file.
 */
#include "animator/shell/recent_files.h"

#include <algorithm>
#include <memory>

#include "base/files/chunk_io.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"
#include "base/fw_string.h"

using Atlas::FS_Locator;
using Atlas::Strm_Stream;

namespace {

constexpr std::int32_t kRecentVersion = 1;
constexpr std::uint8_t kLinkVersion = 1;
constexpr Atlas::FourCC kLinkChunk = Atlas::MakeFourCC("flnk");
constexpr std::uint32_t kPreferencesType = Atlas::MakeFourCC("PREF");
constexpr std::int32_t kReopenCountdown = 100;
// A locator record holds at least its type and its component count.
constexpr std::uint32_t kSmallestLocatorRecord = 8;

struct RecentState {
  bool loaded = false;
  RecentList list;
};

RecentState& Recent() {
  static RecentState state;
  return state;
}

struct LinkState {
  FS_Locator pending;
  std::int32_t countdown = kReopenCountdown;
  LinkFileOpener opener;
};

LinkState& Link() {
  static LinkState state;
  return state;
}

FS_Locator SettingsFile(std::int16_t item) {
  FS_Locator file;
  Atlas::FS_ResolveFolder(Atlas::kFolderPreferences, file);
  FWDynamicString name;
  name.SetFromStringList(kSettingsFileNames, item);
  file.Append(name);
  file.SetKind(kPreferencesType);
  return file;
}

bool ReadRecentFile(const FS_Locator& file, RecentList& out) {
  try {
    Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
    Atlas::Strm_Read32(s);  // version
    // Read as signed, so a stored value with its top bit set turns negative and falls to the
    // default below.
    std::int32_t maximum = std::int32_t(Atlas::Strm_Read32(s));
    const std::uint32_t count = Atlas::Strm_Read32(s);
    // Bounds the count before the vector is sized from it: with 80 bytes left at most 80 / 8 = 10
    // entries are accepted, so a damaged count cannot ask for a huge allocation.
    if (count > Atlas::Strm_BytesLeft(s) / kSmallestLocatorRecord) return false;
    std::vector<FS_Locator> entries(count);
    for (FS_Locator& entry : entries) Atlas::FS_ReadLocator(s, entry);
    // out is touched only after the last locator was read; a throw halfway leaves it as it came.
    out.maximum = maximum >= 1 ? maximum : kRecentDefaultMaximum;
    out.entries = std::move(entries);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void RecentList_Load() {
  RecentState& state = Recent();
  // Set before the file is tried, so a missing or damaged file is not read again at each
  // RecentList_Get.
  state.loaded = true;
  state.list = RecentList();
  // The current name goes first. The first file that exists decides, even a damaged one: the old
  // name is not a fallback for it.
  for (std::int16_t item : {kRecentFileName, kRecentFileOldName}) {
    const FS_Locator file = SettingsFile(item);
    if (!Atlas::FS_FileExists(file)) continue;
    RecentList read;
    if (ReadRecentFile(file, read)) state.list = std::move(read);
    return;
  }
}

RecentList& RecentList_Get() {
  if (!Recent().loaded) RecentList_Load();
  return Recent().list;
}

std::int32_t RecentList_Count() {
  const RecentList& list = RecentList_Get();
  // The file may hold more entries than the maximum: 12 entries with a maximum of 10 count as 10,
  // and the other two stay in the vector unseen.
  return std::min(std::int32_t(list.entries.size()), list.maximum);
}

bool RecentList_Entry(std::int32_t index, FS_Locator& out) {
  out.Clear();
  out.SetKind(0);
  if (index < 0 || index >= RecentList_Count()) return false;
  out = RecentList_Get().entries[std::size_t(index)];
  return true;
}

bool RecentList_Add(const FS_Locator& project) {
  RecentList& list = RecentList_Get();
  auto& entries = list.entries;
  if (entries.empty()) {
    entries.push_back(project);
    return true;
  }
  if (entries[0].Equals(project)) return false;
  for (std::int32_t i = 1; i < RecentList_Count(); ++i) {
    if (entries[std::size_t(i)].Equals(project)) {
      // The two entries trade places and the rest stay put: adding C to A B C D gives C B A D.
      std::swap(entries[0], entries[std::size_t(i)]);
      return true;
    }
  }
  // The size is worked out before the insert. A full list of 10 with a maximum of 10 gives min(11,
  // 10) = 10, so the insert makes 11 and the resize drops the last.
  const std::size_t count = std::min<std::size_t>(entries.size() + 1, std::size_t(list.maximum));
  entries.insert(entries.begin(), project);
  entries.resize(count);
  return true;
}

void RecentList_Save() {
  const RecentList& list = RecentList_Get();
  try {
    Atlas::FS_SafeSave save(SettingsFile(kRecentFileName), Atlas::kStrmWrite);
    Strm_Stream& s = save.Stream();
    Atlas::Strm_Write32(s, kRecentVersion);
    Atlas::Strm_Write32(s, std::uint32_t(list.maximum));
    Atlas::Strm_Write32(s, std::uint32_t(list.entries.size()));
    for (const FS_Locator& entry : list.entries) Atlas::FS_WriteLocator(s, entry);
    save.Commit();
  } catch (...) {
    // The list stays in memory; the old file is kept.
  }
}

void LinkFile_SetOpener(LinkFileOpener opener) { Link().opener = std::move(opener); }

void LinkFile_SetPending(const FS_Locator& project) {
  // Stored first, because LinkFile_Write takes the project from the shared state.
  Link().pending = project;
  LinkFile_Write();
}

void LinkFile_Write() {
  try {
    Atlas::FS_SafeSave save(SettingsFile(kLinkFileName), Atlas::kStrmWrite);
    Strm_Stream& s = save.Stream();
    {
      // The inner block ends the chunk's scope before Commit, so the chunk is finished while the
      // stream is still being written.
      ChunkScope chunk(s, kLinkChunk);
      Atlas::Strm_Write8(s, kLinkVersion);
      Atlas::FS_WriteLocator(s, Link().pending);
      chunk.Complete();
    }
    save.Commit();
  } catch (...) {
  }
}

bool LinkFile_Read() {
  const FS_Locator file = SettingsFile(kLinkFileName);
  if (!Atlas::FS_FileExists(file)) return false;
  try {
    Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
    if (Atlas::Strm_Read32(s) != kLinkChunk) {
      Atlas::StreamSkip(s, -4);
      throw LinkFileSignatureX();
    }
    Atlas::Strm_Read32(s);  // the chunk size
    // Version 1 and higher pass; only a lower one is refused. This throw and the one above are
    // caught below and become false.
    if (Atlas::Strm_Read8(s) < kLinkVersion) throw LinkFileVersionX();
    FS_Locator project;
    Atlas::FS_ReadLocator(s, project);
    // Assigned only after the whole locator was read, so a failed read keeps an earlier pending
    // project.
    Link().pending = project;
    return true;
  } catch (...) {
    return false;
  }
}

void LinkFile_Load() {
  if (LinkFile_Read()) LinkFile_Delete();
}

void LinkFile_Delete() {
  for (std::int16_t item : {kLinkFileOldName, kLinkFileName}) {
    const FS_Locator file = SettingsFile(item);
    if (Atlas::FS_FileExists(file)) Atlas::FS_DeleteFilePAC(file);
  }
}

bool LinkFile_HasPending() { return !Link().pending.IsEmpty(); }

const FS_Locator& LinkFile_Pending() { return Link().pending; }

void LinkFile_ClearPending() {
  Link().pending.Clear();
  Link().pending.SetKind(0);
}

bool LinkFile_OpenPending() {
  LinkState& link = Link();
  if (!LinkFile_HasPending()) return false;
  // Calls count only while a project is pending. From 100, the first 99 calls return false and the
  // next one reaches 0 and goes on; at 0 the first test stops later calls until the countdown is
  // reset.
  if (link.countdown <= 0 || --link.countdown != 0) return false;
  // A copy, since the opener may itself set or clear the pending project while it still uses its
  // argument.
  const FS_Locator project = link.pending;
  const bool opened = link.opener && link.opener(project);
  // Done whether or not the opener succeeded, so a project that fails to open is not tried again.
  LinkFile_ClearPending();
  LinkFile_Delete();
  return opened;
}

void LinkFile_ResetCountdown() { Link().countdown = kReopenCountdown; }
