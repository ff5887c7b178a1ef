#pragma once
// The last step of an antialiased band: half-resolution rows (two samples
// per pixel and axis, a border of two samples) become the band's pixels,
// through a 2x2 box, a soft 4x4 filter or a threshold filter that is soft only
// where colours differ; each in plain 8-bit arithmetic or in linear light
// through the frame's gamma tables, with or without dither.
//
// Samples and pixels are 4 bytes in memory order alpha, red, green, blue;
// the colour is straight, alpha 0 (empty) to 255 (opaque).  For output pixel
// j the 4x4 filters read half-resolution samples 2j+1 to 2j+4 of four rows;
// the box reads samples 2j+2 and 2j+3 of the middle two rows.
#include <cstdint>
#include <functional>

struct ShadeContext;

// The dither sequence: state = state x 1103515245 + 12345, read from its top bits.
inline std::uint32_t NextDither(std::uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return state;
}

// What the filters read of the frame.
struct FilterParams {
  const std::int32_t* gammaToLinear = nullptr;  // 256 entries, 0 to 4080
  const std::int32_t* linearToGamma = nullptr;  // 4097 entries, 0 to 4080
  std::int32_t low = 0, high = 255, range = 255;  // thresholds (x 16 with output gamma)
  bool fullRange = false;
  bool dither = false;
};

enum class PixelFilter { kBox, kSoft, kThreshold };

// The frame's filter and parameters (the filter settings of the frame set-up).
PixelFilter FramePixelFilter();
FilterParams FrameFilterParams();

// The frame's filter as the band's pixel rows take it.
struct FramePixelRowFilter {
  FramePixelRowFilter();
  PixelFilter filter;
  FilterParams params;
  bool gamma;  // in linear light
  // No row draws from the state: the rows may be filtered in any order.
  bool AnyOrder() const;
};
// Pixel row i of the band from half-resolution rows 2i + 1 to 2i + 4 (the box
// reads 2i + 2 and 2i + 3); the dithered and gamma forms draw from `state`.
void FilterPixelRow(unsigned char** rows, std::int32_t i, std::int32_t width, const FramePixelRowFilter& f,
                    std::uint32_t& state);

// Pixel rows `first` to H - 1, in place: in waves on the render threads when
// the filter takes them in any order, else in order drawing from `state`;
// poll(rows done) after each wave or row.  Rows before `first` are done.
void FilterPixelRows(unsigned char** rows, std::int32_t first, std::int32_t H, std::int32_t W,
                     const FramePixelRowFilter& f, std::uint32_t& state, const std::function<void(std::int32_t)>& poll);

// Runs the frame's filter over the band (rows 0 to H - 1 of the colour rows
// written from the half-resolution rows).
void ConvertAntialiasedPixels(ShadeContext* ctx);

// The row filters: `in` points at the first of the rows they read (four for
// the 4x4 filters, two for the box), `out` at the output row.
void FixAPixels(unsigned char* const* in, unsigned char* out, std::int32_t width);
void FixAPixelsDithered(unsigned char* const* in, unsigned char* out, std::int32_t width, std::uint32_t& state);
void FixAGPixels(unsigned char* const* in, unsigned char* out, std::int32_t width, const FilterParams& p,
                 std::uint32_t& state);
void FixDPixels(unsigned char* const* in, unsigned char* out, std::int32_t width);
void FixDNPixels(unsigned char* const* in, unsigned char* out, std::int32_t width, std::uint32_t& state);
void FixDGPixels(unsigned char* const* in, unsigned char* out, std::int32_t width, const FilterParams& p,
                 std::uint32_t& state);
void FixXPixels(unsigned char* const* in, unsigned char* out, std::int32_t width, const FilterParams& p,
                std::uint32_t& state);
void FixXGPixels(unsigned char* const* in, unsigned char* out, std::int32_t width, const FilterParams& p,
                 std::uint32_t& state);
