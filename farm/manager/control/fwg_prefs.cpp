/*
 * Moves the manager's slave list and job order between the controller and the preferences file.
 * PrefsOf takes a snapshot that WriteManagerPrefs stores; at start-up ApplySavedJobOrder and
 * RestoreSlaves each read the file for themselves. Reader and writer must agree on the sequence of
 * fields, since nothing in the file names them.
 */
#include "farm/manager/control/fwg_prefs.h"

#include <algorithm>

#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"
#include "farm/manager/control/rm_kestrova_control.h"

namespace {

constexpr std::uint32_t kPrefsVersion = 2;

std::string ReadText(Atlas::Strm_Stream& s) {
  const std::uint16_t length = Atlas::Strm_Read16(s);
  // Checked before the buffer is made, so a damaged length raises instead of reading past the end:
  // a length of 10 with 4 bytes left is refused.
  if (length > s.GetSize() - s.GetPosition()) throw Atlas::FS_EndOfDataX();
  std::string text(length, '\0');
  if (length) s.Read(text.data(), length);
  return text;
}

void WriteText(Atlas::Strm_Stream& s, const std::string& text) {
  // Text beyond 65535 bytes is cut, so that the 16-bit length agrees with the bytes that follow.
  const std::uint16_t length = std::uint16_t(std::min<std::size_t>(text.size(), 0xFFFF));
  Atlas::Strm_Write16(s, length);
  if (length) s.Write(text.data(), length);
}

}  // namespace

Atlas::FS_Locator Fwg_PrefsFile() {
  Atlas::FS_Locator file;
  Atlas::FS_ResolveFolder(Atlas::kFolderPreferences, file);
  if (!file.IsEmpty() && !Atlas::FS_DirectoryExists(file)) Atlas::FS_MakeDirectories(file);
  file.Append("KestrovaPrefs");
  return file;
}

bool ReadManagerPrefs(const Atlas::FS_Locator& file, Fwg_Prefs& prefs) {
  // Reset first, so the caller holds plain defaults both when the file is missing and when reading
  // fails.
  prefs = Fwg_Prefs();
  if (!Atlas::FS_FileExists(file)) return true;
  try {
    Atlas::Strm_FileStream in(file, Atlas::kStrmRead);
    // Filled apart from the caller's object, which is replaced only after the whole file was read;
    // a failure halfway leaves no partial lists.
    Fwg_Prefs read;
    const std::uint32_t version = Atlas::Strm_Read32(in);
    // A version 1 file has no such byte and goes straight on to the slave count; the local slave
    // then stays enabled by default.
    if (version >= 2) read.localEnabled = Atlas::Strm_Read8(in) != 0;
    const std::uint16_t slaves = Atlas::Strm_Read16(in);
    for (std::uint16_t i = 0; i < slaves; ++i) read.addresses.push_back(ReadText(in));
    // The marks follow as a block after all the texts, not paired with them, which leaves both
    // vectors equally long.
    for (std::uint16_t i = 0; i < slaves; ++i) read.addressEnabled.push_back(Atlas::Strm_Read8(in) != 0);
    if (in.GetPosition() < in.GetSize()) {
      read.hasJobOrder = true;
      const std::uint16_t jobs = Atlas::Strm_Read16(in);
      for (std::uint16_t i = 0; i < jobs; ++i) read.jobs.push_back(ReadText(in));
      for (std::uint16_t i = 0; i < jobs; ++i) read.jobEnabled.push_back(Atlas::Strm_Read8(in) != 0);
    }
    prefs = std::move(read);
    return true;
  } catch (...) {
    return false;
  }
}

void WriteManagerPrefs(const Atlas::FS_Locator& file, const Fwg_Prefs& prefs) {
  Atlas::FS_SafeSave save(file, Atlas::kStrmWrite, 0, Atlas::FS_NewFilePlacement::kBeside);
  Atlas::Strm_Stream& out = save.Stream();
  Atlas::Strm_Write32(out, kPrefsVersion);
  Atlas::Strm_Write8(out, prefs.localEnabled ? 1 : 0);
  Atlas::Strm_Write16(out, std::uint16_t(prefs.addresses.size()));
  for (const std::string& a : prefs.addresses) WriteText(out, a);
  for (bool on : prefs.addressEnabled) Atlas::Strm_Write8(out, on ? 1 : 0);
  Atlas::Strm_Write16(out, std::uint16_t(prefs.jobs.size()));
  for (const std::string& j : prefs.jobs) WriteText(out, j);
  for (bool on : prefs.jobEnabled) Atlas::Strm_Write8(out, on ? 1 : 0);
  // Reached only if every write succeeded; an exception leaves before the commit.
  save.Commit();
}

Fwg_Prefs PrefsOf(const Rm_KestrovaControl& control) {
  Fwg_Prefs prefs;
  prefs.localEnabled = control.SlaveCount() > 0 && !control.Slave(0).Disabled();
  // Slave 0 is the local one and is stored as localEnabled, so the address list starts at 1.
  for (std::int32_t i = 1; i < control.SlaveCount(); ++i) {
    prefs.addresses.push_back(control.Slave(i).Address());
    prefs.addressEnabled.push_back(!control.Slave(i).Disabled());
  }
  prefs.hasJobOrder = true;
  for (std::int32_t j = 0; j < control.JobCount(); ++j) {
    prefs.jobs.push_back(control.Job(j).FolderName());
    prefs.jobEnabled.push_back(!control.Job(j).Disabled());
  }
  return prefs;
}

bool ApplySavedJobOrder(const Atlas::FS_Locator& file, std::vector<std::string>& names, std::vector<bool>& marks) {
  Fwg_Prefs prefs;
  // Emptied before the read, so a false return comes with no marks.
  marks.clear();
  if (!ReadManagerPrefs(file, prefs)) {
    std::sort(names.begin(), names.end());
    return false;
  }
  std::vector<std::string> ordered, rest;
  // Saved b, x, a, b against present names a, b, c gives b, a: x is gone and the second b is a
  // duplicate. The new name c then follows, enabled. Each push to the order has a matching push to
  // the marks.
  for (std::size_t i = 0; i < prefs.jobs.size(); ++i) {
    if (std::find(names.begin(), names.end(), prefs.jobs[i]) == names.end()) continue;
    if (std::find(ordered.begin(), ordered.end(), prefs.jobs[i]) != ordered.end()) continue;
    ordered.push_back(prefs.jobs[i]);
    marks.push_back(prefs.jobEnabled[i]);
  }
  for (const std::string& n : names)
    if (std::find(ordered.begin(), ordered.end(), n) == ordered.end()) rest.push_back(n);
  std::sort(rest.begin(), rest.end());
  for (const std::string& n : rest) {
    ordered.push_back(n);
    marks.push_back(true);
  }
  names = std::move(ordered);
  return true;
}

std::string RestoreSlaves(const Atlas::FS_Locator& file, Rm_KestrovaControl& control) {
  Fwg_Prefs prefs;
  if (!ReadManagerPrefs(file, prefs))
    return "Sorry, the preferences couldn't be read. The slave IP addresses will have to be entered again.";
  control.SetSlaveEnable(0, prefs.localEnabled);
  int failures = 0;
  for (std::size_t i = 0; i < prefs.addresses.size(); ++i) {
    if (!control.AddSlave(prefs.addresses[i])) {
      ++failures;
      continue;
    }
    // The slave just added is the last one, whatever failed before it: if the second of three
    // addresses is refused, the third lands at index 2, not 3.
    control.SetSlaveEnable(control.SlaveCount() - 1, prefs.addressEnabled[i]);
  }
  if (failures == 1)
    return "One of the slave IP addresses couldn't be read from the preference file and must be entered again.";
  if (failures > 1)
    return "Some slave IP addresses couldn't be read from the preference file and must be entered again.";
  return "";
}
