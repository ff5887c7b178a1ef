#pragma once
// Reading the control file's 56-byte header and the job-wide data behind it.
#include <cstdint>

constexpr std::uint32_t kControlVersion = 24;
// The effect-settings block must hold every field the renderer takes from it.
constexpr std::uint32_t kEffectSettingsMinimum = 612;
constexpr std::uint32_t kEffectSettingsTextSize = 628;

// Reads and checks the header from the control stream, sets the job-wide
// settings and leaves the stream at the first command record.  Failures are
// reported and set the abort flag.
void ReadControlHeader();
