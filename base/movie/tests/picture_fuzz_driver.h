#pragma once
// Outside bytes through the picture reader, in both alpha modes: shared by
// the fuzz target and the seeds test.
#include <cstddef>
#include <cstdint>

namespace PictureFuzz {

// False when a picture read as good breaks what callers rely on: pixels
// exactly the frame's size, within the reader's limits.
bool ReadChecked(const std::uint8_t* data, std::size_t size);

}  // namespace PictureFuzz
