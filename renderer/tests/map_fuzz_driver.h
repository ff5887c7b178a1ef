#pragma once
// Runs one map picture reader on bytes as a file of its kind: Info, then
// Frame into a buffer of the size Info answered.  Shared by the fuzz
// programs (fuzz/) and the tests that replay their inputs.
#include <cstddef>
#include <cstdint>

namespace MapFuzz {

enum Reader { kJPEG, kIFF, kTGA, kEXR, kHDR, kReaderCount };

const char* ReaderName(Reader reader);
// The file name extension the reader takes, without the dot.
const char* Extension(Reader reader);
// True when both calls succeeded.  Sets up the renderer's error state, memory
// budget and host record on the first call.
bool ReadAll(Reader reader, const std::uint8_t* data, std::size_t size);

}  // namespace MapFuzz
