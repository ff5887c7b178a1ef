#pragma once
// Post-processing: the layers whose shaders render them again at the end
// of the frame, band by band, into sample lines that the third pass turns
// into the layer's pixels.
#include <cstdint>

// One band of post-processing: sample rows and pixel rows, top to bottom.
struct PostBand {
  std::int32_t sampleTop = 0, sampleBottom = 0, pixelTop = 0, pixelBottom = 0;
  bool started = false;
};

// Advances to the next band over sample rows [samples[0], samples[1]) and
// pixel rows [pixels[0], pixels[1]), with F samples per pixel side and L
// sample lines; with F > 1 bands overlap by two pixel rows of samples.
// False when the frame is done, or when the lines could hold no further
// pixel row.
bool NextPostBand(PostBand& band, const std::int32_t samples[2], const std::int32_t pixels[2], std::int32_t F,
                  std::int32_t L);

// The lines post-processing keeps of `available` (F x (available / F)),
// or 0 when fewer than the least it needs (1 line, or 3F with F > 1).
std::int32_t PostProcessLines(std::int32_t available, std::int32_t F);

// Renders the post-processed layers of the frame again and stores them.
void ExecPostProcess();
