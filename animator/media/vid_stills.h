#pragma once
// The still pictures the movie engine reads besides movies: PNG, JPEG, TIFF,
// PICT (after its 512-byte header), BMP and TGA, told apart by their content
// (TGA has no magic number: a sane header counts only for a file of kind
// 'TPIC' or with the extension tga).  Each decodes into one 32-bit frame.
#include <cstdint>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/fourcc.h"
#include "base/movie/mov_frame.h"
#include "base/movie/mov_stills.h"

namespace VideoImage {

inline constexpr std::uint32_t kVid_StillPNG = Atlas::MakeFourCC("PNGf");
inline constexpr std::uint32_t kVid_StillJPEG = Atlas::MakeFourCC("JPEG");
inline constexpr std::uint32_t kVid_StillTIFF = Atlas::MakeFourCC("TIFF");
inline constexpr std::uint32_t kVid_StillPICT = Atlas::MakeFourCC("PICT");
inline constexpr std::uint32_t kVid_StillBMP = Atlas::MakeFourCC("BMP ");
inline constexpr std::uint32_t kVid_StillTGA = Atlas::MakeFourCC("TPIC");

// The movie library's still with the kind it was read as.
struct Vid_Still : Atlas::Mov_Still {
  std::uint32_t kind = 0;
};

// The size limits of the program, for the movie library.
Atlas::Mov_SizeLimits Vid_MovieLimits();

// The kind of still the file holds, or 0.
std::uint32_t Vid_StillKindOf(const Atlas::FS_Locator& file);
// Decodes the file as a still of that kind.  Raises Vid_ParsingX for a size
// the program refuses and Vid_QuickTimeX for anything else it cannot read.
void Vid_ReadStill(const Atlas::FS_Locator& file, std::uint32_t kind, Vid_Still& out);

// The whole file; raises Vid_QuickTimeX for one that cannot be read or is
// larger than any picture the program reads.
std::vector<std::uint8_t> Vid_ReadWholeFile(const Atlas::FS_Locator& file);

// Readers on a file's bytes or the file; raise Vid_QuickTimeX or
// Vid_ParsingX.  BMP, TGA and TIFF are the movie library's.
void Vid_DecodePICT(const std::vector<std::uint8_t>& bytes, Vid_Still& out);
void Vid_DecodeJPEGFile(const Atlas::FS_Locator& file, Vid_Still& out);

// An 8-bit RGBA TIFF of the frame, written through the safe-save path.
// Raises Vid_QuickTimeX when it cannot be written.
void Vid_WriteTIFF(const Atlas::Mov_Frame& frame, const Atlas::FS_Locator& file);

}  // namespace VideoImage
