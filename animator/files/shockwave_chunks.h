#pragma once
// The Shockwave 3D export settings in the project file: FORM 'shwv', so a
// scene exports the same way after it is opened again.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct ShockWaveSettings;

// Nothing for a null record.
void WriteShockwaveSettings(Atlas::Strm_Stream& s, const ShockWaveSettings* settings);
void ReadShockwaveSettings(Atlas::Strm_Stream& s, ShockWaveSettings* settings, std::uint32_t size);

// Registers 'shwv' on the program's record.
void ShockwaveChunks_Register();
