/*
 * Holds the one default settings record and converts between a frame rectangle and parts of it.
 * The default is copied in and out, so a caller's edits take effect when it stores the record
 * back. Region edges are fractions of the frame's width and height, turned into pixels and back by
 * a pair of inverse helpers.
 */
#include "animator/media/image_output_spec.h"

#include <cmath>

#include "animator/media/vid_compressor_qtv.h"

VideoImage::Vid_CompressorQTV& SpecCompressor(const ImageOutputSpec& spec) {
  return spec.compressor ? *spec.compressor : VideoImage::Vid_CompressorQTV::Instance();
}

namespace {

ImageOutputSpec& TheDefault() {
  static ImageOutputSpec spec;
  return spec;
}

// Clamping comes before the conversion to int, so a large fraction ends at the 16-bit limit.
// Fraction 0.5 of extent 640 at origin 10 gives 330, and ToFraction turns 330 back into 0.5.
int ToPixel(double fraction, int extent, int origin) {
  const double v = std::floor(fraction * extent + origin);
  return v < -32768 ? -32768 : v > 32767 ? 32767 : int(v);
}

double ToFraction(int pixel, int origin, int extent) { return extent == 0 ? 0.0 : double(pixel - origin) / extent; }

}  // namespace

void GetDefaultImageOutputSpec(ImageOutputSpec* out) { *out = TheDefault(); }

void SetDefaultImageOutputSpec(const ImageOutputSpec& spec) { TheDefault() = spec; }

void RegionToPixels(const ImageOutputSpec& spec, const FWRect& frame, FWRect* out) {
  const int w = frame.Width(), h = frame.Height();
  out->Set(ToPixel(spec.regionLeft, w, frame.left), ToPixel(spec.regionTop, h, frame.top),
           ToPixel(spec.regionRight, w, frame.left), ToPixel(spec.regionBottom, h, frame.top));
}

void PixelsToRegion(ImageOutputSpec* spec, const FWRect& frame, const FWRect& rect) {
  const int w = frame.Width(), h = frame.Height();
  spec->regionLeft = ToFraction(rect.left, frame.left, w);
  spec->regionRight = ToFraction(rect.right, frame.left, w);
  spec->regionTop = ToFraction(rect.top, frame.top, h);
  spec->regionBottom = ToFraction(rect.bottom, frame.top, h);
}

// Both edges use the same rounded formula, so neighbouring strips meet without gaps: height 100 in
// 3 strips gives 0-33, 33-66 and 66-100. A count below 1 leaves the whole frame.
void StripBounds(const ImageOutputSpec&, const FWRect& frame, FWRect* out, std::int32_t count, std::int32_t index) {
  *out = frame;
  if (count <= 0) return;
  const int height = frame.Height();
  out->top = std::int16_t(frame.top + index * height / count);
  out->bottom = std::int16_t(frame.top + (index + 1) * height / count);
}
