#pragma once
// Runs the host's 'QTIM' dispatcher on outside bytes as a command record
// (the bytes from its start, the rest zero), with a temporary block of 1 MB
// in place.  Commands that write files ('CMPC', 'I2QT', 'QTVR', 'SOND',
// 'Q2OM') are left out: their paths could name any file.  Shared by the fuzz
// program (fuzz/) and the test that replays its seeds.
#include <cstddef>
#include <cstdint>
#include <string>

namespace QuickTimeFuzz {

// Prepares the renderer's memory budget, file layer and host record; the
// block and any files live in `folder`.  Anything run since may have changed
// them (other tests of the process), so a caller prepares before its records.
void Initialize(const std::string& folder);
// The dispatcher's answer (-1 for a command left out).
std::int32_t RunRecord(const std::uint8_t* data, std::size_t size);

}  // namespace QuickTimeFuzz
