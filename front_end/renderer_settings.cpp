/*
 * Holds the renderer's memory limit, architecture and thread count, and keeps them in a small file
 * in the preferences folder. Reading takes over a complete set of valid values or falls back to
 * the defaults. The setters mark a change and writing does nothing without one. Zero for memory or
 * threads means automatic, which RendererMemoryLimit and RendererThreadCount resolve at each call,
 * while the Setting functions return the stored number.
 */
#include "front_end/renderer_settings.h"

#include <omp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>

#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"
#include "farm/slave_block/radeda_names.h"

namespace Radeda {

namespace {

struct Settings {
  std::int32_t memory = 0;
  std::int32_t architecture = 32;
  std::int32_t threads = 0;
  // Set by the setters and cleared only by a successful write; reading the file leaves it alone.
  bool changed = false;
};
Settings gSettings;

void SetDefaults() {
  gSettings.memory = 0;
  gSettings.architecture = 32;
  gSettings.threads = 0;
}

}  // namespace

Atlas::FS_Locator SettingsFile() {
  Atlas::FS_Locator file;
  Atlas::FS_ResolveFolder(Atlas::kFolderPreferences, file);
  // When the folder cannot be resolved the locator stays empty, which reading answers with the
  // defaults and writing with false.
  if (!file.IsEmpty()) file.Append(kSettingsFileName);
  return file;
}

void ReadRendererSettings() { ReadRendererSettingsFrom(SettingsFile()); }

void ReadRendererSettingsFrom(const Atlas::FS_Locator& file) {
  try {
    // Only a plain file: opening a FIFO put there would wait for a writer.
    struct stat st{};
    // Each refusal throws so that it ends in the same handler as a stream error, which sets the
    // defaults.
    if (file.IsEmpty() || ::stat(file.PathString().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw 0;
    Atlas::Strm_FileStream in(file, Atlas::kStrmRead);
    if (Atlas::Strm_Read32(in) != kSettingsMagic) throw 0;
    const std::uint32_t version = Atlas::Strm_Read32(in);
    if (version != 1 && version != 2) throw 0;
    const auto memory = static_cast<std::int32_t>(Atlas::Strm_Read32(in));
    // A version 1 file holds only the memory limit, so these two keep the values in effect.
    std::int32_t architecture = gSettings.architecture, threads = gSettings.threads;
    if (version == 2) {
      architecture = static_cast<std::int32_t>(Atlas::Strm_Read32(in));
      threads = static_cast<std::int32_t>(Atlas::Strm_Read32(in));
    }
    // Values no dialog can store make the file foreign: a negative limit
    // would reach the renderer as an unbounded budget.
    if (memory < 0 || (architecture != 32 && architecture != 64) || threads < 0 || threads > kMaxThreads) throw 0;
    // Assigned only after every value has been read and checked, so a short or foreign file leaves
    // no mixture behind.
    gSettings.memory = memory;
    gSettings.architecture = architecture;
    gSettings.threads = threads;
  } catch (...) {
    SetDefaults();
  }
}

bool WriteRendererSettings() { return WriteRendererSettingsTo(SettingsFile()); }

bool WriteRendererSettingsTo(const Atlas::FS_Locator& file) {
  // Nothing to save counts as success.
  if (!gSettings.changed) return true;
  if (file.IsEmpty()) return false;
  try {
    Atlas::FS_SafeSave save(file, Atlas::kStrmWrite, 0, Atlas::FS_NewFilePlacement::kBeside);
    Atlas::Strm_Stream& out = save.Stream();
    Atlas::Strm_Write32(out, kSettingsMagic);
    Atlas::Strm_Write32(out, 2);
    Atlas::Strm_Write32(out, static_cast<std::uint32_t>(gSettings.memory));
    Atlas::Strm_Write32(out, static_cast<std::uint32_t>(gSettings.architecture));
    Atlas::Strm_Write32(out, static_cast<std::uint32_t>(gSettings.threads));
    save.Commit();
  } catch (const std::exception&) {
    return false;  // the values stay in effect; a later change tries again
  }
  // Reached only after Commit has returned, so a failed write leaves the mark set.
  gSettings.changed = false;
  return true;
}

std::int32_t MemorySetting() { return gSettings.memory; }
std::int32_t ArchitectureSetting() { return gSettings.architecture; }
std::int32_t ThreadSetting() { return gSettings.threads; }
bool SettingsChanged() { return gSettings.changed; }

void SetMemorySetting(std::int32_t mb) {
  // Going back to the earlier value does not clear the mark, so the file is still written.
  if (mb != gSettings.memory) gSettings.changed = true;
  gSettings.memory = mb;
}
void SetArchitectureSetting(std::int32_t bits) {
  if (bits != gSettings.architecture) gSettings.changed = true;
  gSettings.architecture = bits;
}
void SetThreadSetting(std::int32_t threads) {
  if (threads != gSettings.threads) gSettings.changed = true;
  gSettings.threads = threads;
}

std::int32_t PhysicalMemoryMB() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
  // sysconf returns -1 when it cannot tell; the result 0 then stands for unknown.
  if (pages <= 0 || size <= 0) return 0;
  // Widened before multiplying: 4194304 pages of 4096 bytes are 17179869184 bytes, or 16384 MB.
  const long long mb = static_cast<long long>(pages) * size / 1048576;
  return static_cast<std::int32_t>(std::min<long long>(mb, 0x7FFFFFFF));
}

std::int32_t ProcessorCount() { return omp_get_num_procs(); }

std::int32_t AutomaticMemoryLimit(std::int32_t physicalMB, bool is64) {
  const std::int64_t p = physicalMB;
  // Leaves the system 200 MB or a tenth, whichever is less: 1000 MB gives 900, 8000 MB gives 7800,
  // and the two rules meet at 2000 MB. The second term also keeps the limit from going negative on
  // small or unknown sizes.
  std::int64_t limit = std::max(p - 200, p * 9 / 10);
  if (!is64 && limit > kAutomaticCap32) limit = kAutomaticCap32;
  return static_cast<std::int32_t>(limit);
}

std::int32_t RendererMemoryLimit() {
  if (gSettings.memory != 0) return gSettings.memory;
  return AutomaticMemoryLimit(PhysicalMemoryMB(), gSettings.architecture == 64);
}

std::int32_t RendererThreadCount() { return gSettings.threads != 0 ? gSettings.threads : ProcessorCount(); }
std::int32_t RendererArchitecture() { return gSettings.architecture; }

bool CheckSettingsEntry(SettingsEntry& entry, std::int32_t physicalMB, std::int32_t processors,
                        const std::function<bool(int question)>& ask) {
  // Capped before the question, so the user is asked about the limit that would really apply.
  if (!entry.is64 && entry.memory > kMemoryCap32) entry.memory = kMemoryCap32;
  if (entry.memory > physicalMB && !ask(2)) return false;
  if (entry.threads > processors && !ask(3)) return false;
  // An entry of 0 threads becomes 1, so automatic cannot be chosen through an entry. The question
  // above sees the number as typed, before this limit.
  entry.threads = std::clamp(entry.threads, 1, kMaxThreads);
  return true;
}

bool ApplySettingsEntry(const SettingsEntry& entry) {
  SetMemorySetting(entry.memory);
  SetThreadSetting(entry.threads);
  SetArchitectureSetting(entry.is64 ? 64 : 32);
  // False means only that saving failed; the new values are already in effect.
  return WriteRendererSettings();
}

}  // namespace Radeda
