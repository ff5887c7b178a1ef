#pragma once
// Glow of a finished image: a glow source blurred with a Gaussian kernel,
// scaled by an intensity and added onto a base image.
#include <cstdint>

// The kernel of a glow radius: 2 len + 1 bytes, 255 in the middle, falling
// to 1/255 at distance max(2, |radius| + 1).  A radius that is not finite
// counts as 0; len is cut to `limit` (no kernel weight beyond the image's
// extent is ever used).  Null after the memory report.
unsigned char* GaussianCurve(float radius, std::int32_t limit, std::int32_t* len);
