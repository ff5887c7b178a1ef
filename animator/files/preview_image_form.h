#pragma once
// A preview picture as FORM 'PRVW': 'SIZE' (width, height), 'DEPT' (32) and
// 'DATA' (the pixels as 32-bit words, rows from the top).  Material files
// open with it.
#include <cstdint>
#include <memory>

namespace Atlas {
class Strm_Stream;
}
class ImageBuffer;

// Sides of a stored preview are at most this many pixels.
constexpr std::int32_t kPreviewImageMaxSide = 4096;

// Writes nothing for no image or an image that is not 32-bit with pixels.
void WriteImageBlock(Atlas::Strm_Stream& s, const ImageBuffer* image);
// The image of a FORM body of `size` bytes, or none: a size outside
// 1..kPreviewImageMaxSide, a depth other than 32 or a 'DATA' chunk whose
// size is not width x height x 4 gives none, and nothing is allocated for
// it.  Stream errors pass on.
std::unique_ptr<ImageBuffer> ReadImageBlock(Atlas::Strm_Stream& s, std::uint32_t size);
