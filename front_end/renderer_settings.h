#pragma once
// The three renderer settings of the front end (memory limit, architecture,
// rendering threads) and their file "Doroda Rozudidurir" in the program's
// "Preferences" folder: big-endian "CPRF", version 2, memory, architecture,
// threads (version 1 files end after the memory).
#include <cstdint>
#include <functional>

#include "base/files/fs_locator.h"

namespace Radeda {

constexpr std::uint32_t kSettingsMagic = 0x43505246;  // "CPRF"
// In-process rendering cannot use more than this (MB); automatic memory for
// it stops at kAutomaticCap32.
constexpr std::int32_t kMemoryCap32 = 2000;
constexpr std::int32_t kAutomaticCap32 = 1950;
// The most rendering threads a setting holds.
constexpr std::int32_t kMaxThreads = 128;

// The settings file; empty when there is no preferences folder.
Atlas::FS_Locator SettingsFile();
// Reads the file; anything missing, foreign or short gives the defaults 0, 32, 0.
void ReadRendererSettings();
void ReadRendererSettingsFrom(const Atlas::FS_Locator& file);
// Writes the file through the safe-save path when a setting changed; true
// when nothing was due or the file was written.  A failed write keeps the
// changed mark and leaves the old file whole.
bool WriteRendererSettings();
bool WriteRendererSettingsTo(const Atlas::FS_Locator& file);

std::int32_t MemorySetting();
std::int32_t ArchitectureSetting();
std::int32_t ThreadSetting();
bool SettingsChanged();
void SetMemorySetting(std::int32_t mb);
void SetArchitectureSetting(std::int32_t bits);
void SetThreadSetting(std::int32_t threads);

// The machine: total physical memory in MB and the processor count.
std::int32_t PhysicalMemoryMB();
std::int32_t ProcessorCount();
// max(p - 200, p * 9 / 10), at most 1950 for in-process rendering.
std::int32_t AutomaticMemoryLimit(std::int32_t physicalMB, bool is64);
// The memory limit (MB) and thread count a render uses.
std::int32_t RendererMemoryLimit();
std::int32_t RendererThreadCount();
std::int32_t RendererArchitecture();

// What the settings dialog's OK checks before the values are stored.
struct SettingsEntry {
  std::int32_t memory = 0;
  std::int32_t threads = 0;
  bool is64 = false;
};
// Question 2: the memory is above the machine's, question 3: more threads
// than processors.  `ask` answers true when the user chose to keep the value
// (the question's cancel button), false to go back and change it.  Answers
// whether the dialog may end; the entry is adjusted in place.
bool CheckSettingsEntry(SettingsEntry& entry, std::int32_t physicalMB, std::int32_t processors,
                        const std::function<bool(int question)>& ask);
// Stores a confirmed entry and writes the file; false when the write failed
// (the values stay in effect, the old file whole).
bool ApplySettingsEntry(const SettingsEntry& entry);

}  // namespace Radeda
