#pragma once
// Reads outside bytes as a file of one reader's kind through the engines, as
// the program would: the probe, every frame's rows as words and floats, and
// the image cache.  Shared by the hostile-input tests and the fuzz targets.
#include <cstddef>
#include <cstdint>

namespace MediaFuzz {

enum Reader : int { kTWDI, kTWDF, kIFF, kHDR, kEXR, kJPEG, kMOV, kPNG, kTIFF, kBMP, kTGA, kPICT, kReaderCount };

const char* ReaderName(Reader reader);

// Raises only what a reader may raise for a bad file: the engines' and the
// streams' exceptions.  Anything else (a crash, a hang, another exception,
// an allocation past the program's limits) is a fault.
void ReadAll(Reader reader, const std::uint8_t* data, std::size_t size);

}  // namespace MediaFuzz
