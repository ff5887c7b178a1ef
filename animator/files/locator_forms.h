#pragma once
// File locator FORMs of project and object files: 'lctr' (the file type and
// the path components' UTF-8 bytes) and, when a component holds a non-ASCII
// character, 'uctr' with the same components as big-endian UTF-16, which the
// reader prefers.  Image locator FORMs add 'mult': 1 for a numbered image
// sequence.
#include <cstdint>

#include "base/fourcc.h"

namespace Atlas {
class Strm_Stream;
class FS_Locator;
}  // namespace Atlas
namespace VideoImage {
class Vid_FileLocator;
}

void WriteLocatorForm(Atlas::Strm_Stream& s, Atlas::FourCC formType, const Atlas::FS_Locator& locator);
// Reads a FORM body of `size` bytes at the stream's position; true when the
// locator read has a leaf that is not empty.  Damage raises
// Atlas::Strm_FormatErrorX.
bool ReadLocatorForm(Atlas::Strm_Stream& s, std::uint32_t size, Atlas::FS_Locator& locator);

void WriteSequenceLocatorForm(Atlas::Strm_Stream& s, Atlas::FourCC formType,
                              const VideoImage::Vid_FileLocator& image);
bool ReadSequenceLocatorForm(Atlas::Strm_Stream& s, std::uint32_t size, VideoImage::Vid_FileLocator& image);
