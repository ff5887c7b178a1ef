#pragma once
// The image display's drawing of a projected image (the product side of
// ImageDisplayServices): the image's corners mapped into the frame through
// the view's perspective, the frame filled by sampling back along each
// pixel's ray.
#include <array>

#include "base/math/matrix4.h"

class ImageBuffer;

// Draws `source` (32 bits) into `target` (32 bits) as DisplayDrawImage
// does, nearest pixel; false, `target` untouched, when either has no
// pixels, a value is no number, the lens is not positive, the axes are zero
// or parallel, a corner of the image is not in front of the view, or the
// image shows as no area.
bool DrawProjectedImage(ImageBuffer& target, const ImageBuffer& source, const Atlas::Matrix4& view, double lens,
                        const std::array<double, 9>* placement);

void ImageDisplay_Install();
