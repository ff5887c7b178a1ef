#pragma once
// The row filter libpng's default adaptive choice takes (all five filters,
// the least sum of the filtered bytes read as signed magnitudes, the earlier
// filter on a tie).  Chosen ahead, on many rows at once, and handed to libpng
// as the row's only filter, it leaves the file's bytes as libpng alone
// writes them while libpng filters each row once instead of five times.
#include <cstddef>
#include <cstdint>

// The filter type (0 none, 1 sub, 2 up, 3 average, 4 Paeth) for `row` of
// `bytes` bytes under `previous` (the row above; zeros for the first row),
// `pixel` bytes a pixel.
std::uint8_t ChoosePngFilter(const unsigned char* row, const unsigned char* previous, std::size_t bytes,
                             std::size_t pixel);
