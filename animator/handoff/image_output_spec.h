#pragma once
// The output image settings of a render (filled for a camera from the global
// defaults, then from the camera's own settings).  The render hand-off owns
// the record; these are the fields read outside it so far.
#include <cstdint>

struct ImageOutputSpec {
  std::int32_t outputMode = 0;  // 1: a camera's channel 2000 reads 0.5
};
