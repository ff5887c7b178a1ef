#pragma once
// A surface record as one FORM: 'GMAT' for a group's material in object
// files, 'MATR' in material files.  Every field is one chunk, written
// always; colours are stored as four doubles alpha, blue, green, red.
#include <cstdint>

#include "base/fourcc.h"

namespace Atlas {
class Strm_Stream;
}
struct Channel;
struct MaterialColor;
struct MaterialRecord;

constexpr std::int32_t kSurfaceOpticsVersion = 1001;

// With a channel folder, its run follows the fields as channel FORMs.
void WriteSurfaceOptics(Atlas::Strm_Stream& s, Atlas::FourCC formType, const MaterialRecord& record,
                        const Channel* channelFolder = nullptr);
// Reads a body of `size` bytes into a record the caller initialised (a
// missing chunk keeps its value); answers the stored 'vers', 1001 without
// one.  Records older than 1001 with a translucency amount get bit 13 of
// 'flgr'.
std::int32_t ReadSurfaceOptics(Atlas::Strm_Stream& s, std::uint32_t size, MaterialRecord& record);

void WriteColorChunk(Atlas::Strm_Stream& s, Atlas::FourCC id, const MaterialColor& colour);
void ReadColorValue(Atlas::Strm_Stream& s, MaterialColor& colour);
