#pragma once
// The front end's own job record and the record in use: the display, the
// progress callback and the ticker all work on the current one.  The layout
// is the renderer's (renderer/bridge/HostRecord.h, StatusReport.h).
#include <cstdint>
#include <string>

#include "renderer/bridge/HostRecord.h"

namespace Radeda {

// Statistics text slot i (1 to 58) is the status record's item 148 + i.
constexpr int kFirstTextSlot = 1, kLastTextSlot = 58;
std::uint32_t TextSlotOffset(int slot);
std::uint32_t TextSlotFlagOffset(int slot);

// Resets the own record to the start-up values and makes it current:
// version 1, every text slot empty and marked changed, slot 1 the notice,
// slot 3 "9.0", slot 4 the program file's date, both ticks set, the header
// flags 1, the program path in its buffer.
void InitHostRecord(const std::string& programPath, const std::string& fileDate);
unsigned char* OwnHostRecord();
unsigned char* CurrentHostRecord();
void UseHostRecord(unsigned char* record);
// Copies the record in use back into the own one and makes that current.
// Once it returns, no tick is stored into the record used before, which may
// then be unmapped.
void RestoreHostRecord();
// The ticker's stores: the progress and status ticks of the current record.
void TickHostRecord();

// Little-endian fields of the current record.
std::int32_t RecordGet32(std::uint32_t offset);
void RecordSet32(std::uint32_t offset, std::int32_t value);
std::int64_t RecordGet64(std::uint32_t offset);
void RecordSet64(std::uint32_t offset, std::int64_t value);
// A counted text of the current record, and storing one cut to 255 bytes.
std::string RecordText(std::uint32_t offset);
void RecordSetText(std::uint32_t offset, const std::string& text);
// Sets a text slot and marks it changed.
void SetTextSlot(int slot, const std::string& text);
// Copies a path into a 1024-byte buffer; false (buffer emptied) when it
// does not fit with its terminator.
bool RecordSetPath(std::uint32_t offset, const std::string& path);

// "%02d/%02d/%4d" (month, day, year) of a file's last write in UTC; empty
// when the file cannot be read.
std::string FileDateText(const std::string& path);

}  // namespace Radeda
