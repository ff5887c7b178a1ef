/*
 * Keeps one job record of its own and a pointer to the record in use, which may be a foreign one.
 * The field, text and path functions work through that pointer, so callers need not know which
 * record is current. A ticker thread stores into the same record, so UseHostRecord and
 * RestoreHostRecord switch the pointer under the ticker's lock.
 */
#include "front_end/host_record_state.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "base/byte_order.h"
#include "renderer/Source/StatusReport.h"

namespace Radeda {

namespace {

std::array<unsigned char, kHostRecordSize> gOwn{};
// Read by the ticker thread too.
std::atomic<unsigned char*> gCurrent{gOwn.data()};
// Held by the ticker from reading gCurrent to its last store, and by every
// change of gCurrent: the ticker never stores into a record let go of.
std::mutex gTickLock;

constexpr const char* kNotice = "Orvane Radeda renders control files of the Orvane suite.";

}  // namespace

// Slot 1 is item 149 and slot 58 is item 206; the slot number is not checked here.
std::uint32_t TextSlotOffset(int slot) { return StatusItemTextOffset(148 + slot); }
std::uint32_t TextSlotFlagOffset(int slot) { return StatusItemFlagOffset(148 + slot); }

unsigned char* OwnHostRecord() { return gOwn.data(); }
unsigned char* CurrentHostRecord() { return gCurrent; }
void UseHostRecord(unsigned char* record) {
  // Waits for a tick in progress, so the old record gets no tick once this returns. A null record
  // selects the own one.
  std::lock_guard<std::mutex> guard(gTickLock);
  gCurrent = record ? record : gOwn.data();
}

void RestoreHostRecord() {
  std::lock_guard<std::mutex> guard(gTickLock);
  unsigned char* current = gCurrent;
  // Skipped when the own record is current, because memcpy must not be given overlapping ranges.
  // The copy comes before the switch, so the results are in place when the own record becomes
  // current.
  if (current != gOwn.data()) std::memcpy(gOwn.data(), current, kHostRecordSize);
  gCurrent = gOwn.data();
}

void TickHostRecord() {
  std::lock_guard<std::mutex> guard(gTickLock);
  unsigned char* record = gCurrent;
  // Plain aligned word stores: the renderer reads them at its check points.
  __atomic_store_n(reinterpret_cast<std::uint32_t*>(record + kHRProgressTick), 1u, __ATOMIC_RELAXED);
  __atomic_store_n(reinterpret_cast<std::uint32_t*>(record + kHRStatusTick), 1u, __ATOMIC_RELAXED);
}

std::int32_t RecordGet32(std::uint32_t offset) {
  // The pointer is loaded anew at each access without the lock, so after a switch the next access
  // goes to the new record.
  return static_cast<std::int32_t>(Atlas::LoadLE32(gCurrent.load() + offset));
}
void RecordSet32(std::uint32_t offset, std::int32_t value) {
  Atlas::StoreLE32(gCurrent.load() + offset, static_cast<std::uint32_t>(value));
}
std::int64_t RecordGet64(std::uint32_t offset) {
  return static_cast<std::int64_t>(Atlas::LoadLE64(gCurrent.load() + offset));
}
void RecordSet64(std::uint32_t offset, std::int64_t value) {
  Atlas::StoreLE64(gCurrent.load() + offset, static_cast<std::uint64_t>(value));
}

std::string RecordText(std::uint32_t offset) {
  const unsigned char* p = gCurrent.load() + offset;
  // The first byte holds the length and the text follows without a terminator: "9.0" is stored as
  // 3, '9', '.', '0'.
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

void RecordSetText(std::uint32_t offset, const std::string& text) {
  // One length byte can count no further than 255, so a text of 300 bytes keeps its first 255.
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  unsigned char* p = gCurrent.load() + offset;
  p[0] = static_cast<unsigned char>(n);
  std::memcpy(p + 1, text.data(), n);
}

void SetTextSlot(int slot, const std::string& text) {
  RecordSetText(TextSlotOffset(slot), text);
  RecordSet32(TextSlotFlagOffset(slot), 1);
  RecordSet32(kSRAnyItemChanged, 1);
}

bool RecordSetPath(std::uint32_t offset, const std::string& path) {
  char* buffer = reinterpret_cast<char*>(gCurrent.load() + offset);
  // Zeroing the whole buffer first supplies the terminator and also leaves the buffer empty when
  // the path is refused below.
  std::memset(buffer, 0, kHRPathCapacity);
  // The capacity includes the terminator: with 1024 bytes, a path of 1023 fits and one of 1024
  // does not. A null byte inside would end the path early for a reader of C strings.
  if (path.size() >= kHRPathCapacity || path.find('\0') != std::string::npos) return false;
  std::memcpy(buffer, path.data(), path.size());
  return true;
}

std::string FileDateText(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return {};
  std::tm t{};
  const std::time_t when = st.st_mtime;
  if (!::gmtime_r(&when, &t)) return {};
  char text[32];
  // tm_mon counts from 0 and tm_year from 1900, so 0 prints as 01 and 100 as 2000.
  std::snprintf(text, sizeof text, "%02d/%02d/%4d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return text;
}

void InitHostRecord(const std::string& programPath, const std::string& fileDate) {
  // This comes first because the setters below write through gCurrent.
  gCurrent = gOwn.data();
  gOwn.fill(0);
  RecordSet32(kHRVersion, kHostRecordVersion);
  RecordSet32(kSRAnyItemChanged, 1);
  for (int slot = kFirstTextSlot; slot <= kLastTextSlot; ++slot) RecordSet32(TextSlotFlagOffset(slot), 1);
  SetTextSlot(1, kNotice);
  SetTextSlot(3, "9.0");
  SetTextSlot(4, fileDate);
  RecordSet32(kHRHeaderFlag30, 1);
  RecordSet32(kHRHeaderFlag31, 1);
  RecordSet32(kHRProgressTick, 1);
  RecordSet32(kHRStatusTick, 1);
  RecordSetPath(kHRProgramPathBuffer, programPath);
}

}  // namespace Radeda
