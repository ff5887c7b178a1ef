#pragma once
// Resamples the whole of a 32-bit image into a block of pixels of another
// size, optionally with the rows in reverse order.
#include <cstddef>
#include <cstdint>

class ImageBuffer;

// False for an image without pixels or not 32-bit, an empty block, a row
// step shorter than a block row, or when memory runs out.
bool ImageScaleCopy(const ImageBuffer* source, std::uint32_t* block, std::int32_t width, std::int32_t height,
                    std::ptrdiff_t rowBytes, bool flip);
