#pragma once
// What every element FORM of an object file shares: the child count its
// info record carries, and the 'UCNE' chunk of names that are not plain
// ASCII.
#include <cstdint>

#include "base/fourcc.h"

namespace Atlas {
class Strm_Stream;
class FS_Locator;
}  // namespace Atlas
class FWString;
struct Element;

// For a 'CAMR', 'GRUP', 'LITE' or 'SMOK' FORM body of `size` bytes at the
// stream's position: the child count of the info record ('CINF', 'GINF',
// 'LINF', 'SINF') in its header FORM; 0 without header or info.  The
// stream ends after the body.
std::int32_t ReadObjectChildCount(Atlas::Strm_Stream& s, Atlas::FourCC formType, std::uint32_t size);

// How the objects of a file hang together: 1 the file holds no camera,
// group, light or smoke; 2 several and none has children; 3 exactly one, or
// one has children, or the file has no '3DFL'; 0 the file cannot be read.
std::int32_t CountObjectFileRoots(const Atlas::FS_Locator& file);
std::int32_t CountObjectFileRoots(const Element* modelFile);

// 'UCNE': written when the name holds a character beyond ASCII, as the wide
// string field (1000, byte count, big-endian UTF-16).
bool NameNeedsWideChunk(const FWString& name);
void WriteWideNameChunk(Atlas::Strm_Stream& s, const FWString& name);
// Reads a body of `size` bytes; false, the name unchanged, when it holds no
// name.  Names hold at most 31 bytes of UTF-8: a longer one is cut where a
// character starts.
bool ReadWideNameChunk(Atlas::Strm_Stream& s, std::uint32_t size, FWString& name);
