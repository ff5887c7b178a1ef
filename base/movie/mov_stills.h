#pragma once
// The still-picture readers of the movie library besides PNG and JPEG: BMP,
// TGA and TIFF, shared by the animation program's image engines and the
// renderer's graphics importers.  Each decodes into one 32-bit frame; every
// size is checked against the caller's limits before pixels are made.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/movie/mov_frame.h"

namespace Atlas {

struct Mov_Still {
  // Bits a pixel as a movie's video reports them: 32 with alpha, else the
  // colour's bits (1, 2, 4, 8, 16 or 24).
  std::int32_t depth = 0;
  Mov_Frame frame;
};

// A picture larger than the caller's limits (the data may be sound).
class Mov_SizeX : public Mov_FormatX {
 public:
  const char* what() const noexcept override { return "Mov_SizeX"; }
};

// BMP: 1 to 32 bits, RLE4 and RLE8, colour masks, the OS/2 core header.
void Mov_DecodeBmp(const std::vector<std::uint8_t>& bytes, const Mov_SizeLimits& limits, Mov_Still& out);
// TGA: types 1, 2, 3 and their run-length forms 9, 10, 11.  TGA has no magic
// number; a header the reader takes is the best test there is.
bool Mov_SaneTgaHeader(const std::uint8_t* bytes, std::size_t size);
void Mov_DecodeTga(const std::vector<std::uint8_t>& bytes, const Mov_SizeLimits& limits, Mov_Still& out);
// TIFF through libtiff's RGBA reader, alpha kept straight.
void Mov_DecodeTiff(const FS_Locator& file, const Mov_SizeLimits& limits, Mov_Still& out);
// An 8-bit RGBA TIFF of the frame, written through the safe-save path.
void Mov_WriteTiff(const Mov_Frame& frame, const FS_Locator& file);

}  // namespace Atlas
