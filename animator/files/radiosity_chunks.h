#pragma once
// The radiosity export settings in the project file: FORM 'rado' with the
// export file, the lights and objects chosen for export (as kind and
// 1-based index until the whole file is read), the job name, the numeric
// settings and the solver's 'seaa' record.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct RadiositySettings;

// Nothing for a null record.
void WriteRadiositySettings(Atlas::Strm_Stream& s, const RadiositySettings* settings);
// Fills the record only once the whole body has been read; damage leaves it
// as it was.  The entries' elements are found by ResolveRadiosityEntries.
void ReadRadiositySettings(Atlas::Strm_Stream& s, RadiositySettings* settings, std::uint32_t size);
void ResolveRadiosityEntries(RadiositySettings* settings);

// Registers 'rado' on the program's record and its resolver.
void RadiosityChunks_Register();
