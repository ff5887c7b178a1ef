/*
 * Resamples light probes by walking the output: each output pixel becomes a direction, a
 * coordinate function maps that direction to a source pixel, and DirectionReader fetches it. The
 * latitude-longitude and cube conversions get their directions by rotating a start vector, the
 * dome ones from the position inside a disc. The feedback may be null; otherwise it is started
 * once and then told of each row. The ellipse mask stands apart and changes an image in place.
 */
#include "animator/media/vid_probe.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_image_limits.h"
#include "framework/draw/image_buffer.h"

namespace VideoImage {

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kInversePi = 0.31830987f;
constexpr float kInverseTwoPi = 0.15915494f;
constexpr float kPi = 3.1415927f;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// A coordinate truncated towards zero and kept inside 0 .. count - 1.
std::int32_t Inside(float value, std::int32_t count) {
  // The count must be at least 1 and the value not NaN: clamp needs ordered bounds, and a NaN has
  // no integer value. For count 100 a value of 100.0 gives 99.
  return std::int32_t(std::clamp(value, 0.0f, float(count - 1)));
}

float Clamp1(float v) { return std::clamp(v, -1.0f, 1.0f); }

std::unique_ptr<ImageBuffer> NewImage(const FWRect& rect) {
  std::unique_ptr<ImageBuffer> image = Vid_NewImage(rect);
  if (!image) throw std::bad_alloc();
  return image;
}

using CoordsFunction = bool (*)(float, float, float, std::int32_t, std::int32_t, std::int32_t&, std::int32_t&);

// Reads a source image through one of the direction mappings.
class DirectionReader {
 public:
  // Only the size of the rectangle counts: coordinates are measured from the image's own first
  // pixel, whatever the rectangle's left and top. The image is held by reference and must outlive
  // the reader.
  DirectionReader(const ImageBuffer& image, const FWRect& rect, CoordsFunction coords, bool flip = false)
      : image_(image), coords_(coords), flip_(flip), width_(rect.Width()), height_(rect.Height()) {
    Vid_CheckImageSize(width_, height_);
    if (!image.HasPixels() || image.GetDepth() != 32) throw Vid_ParsingX();
  }

  // The source colour with alpha 255; false when the direction has no pixel.
  bool Read(float x, float y, float z, std::uint32_t& pixel) const {
    std::int32_t u, v;
    if (!coords_(x, y, z, width_, height_, u, v)) return false;
    if (flip_) v = std::min(height_ - v, height_ - 1);
    // The mapping was bounded by the rectangle, which may be larger than the image, so the pixel
    // is bounded again by the image itself.
    u = std::clamp(u, 0, image_.Width() - 1);
    v = std::clamp(v, 0, image_.Height() - 1);
    pixel = image_.Row32(v)[u] | 0xFF000000u;
    return true;
  }

  std::uint32_t ReadOrBlack(float x, float y, float z) const {
    std::uint32_t pixel;
    return Read(x, y, z, pixel) ? pixel : kOpaqueBlack;
  }

 private:
  const ImageBuffer& image_;
  CoordsFunction coords_;
  bool flip_;
  std::int32_t width_, height_;
};

CoordsFunction ProbeCoords(bool angular) { return angular ? Vid_AngularMapCoords : Vid_MirrorBallCoords; }

void Start(Vid_Remapper::Feedback* feedback, std::int32_t phases, std::int32_t rows) {
  if (feedback) feedback->Start(phases, rows);
}

void Progress(Vid_Remapper::Feedback* feedback, std::int32_t phase, std::int32_t row) {
  if (feedback) feedback->Progress(phase, row);
}

// The disc of directions (r, up, l) inscribed in the output; pixels outside
// it stay transparent.
std::unique_ptr<ImageBuffer> Dome(const DirectionReader& reader, const FWRect& domeRect,
                                  Vid_Remapper::Feedback* feedback) {
  std::unique_ptr<ImageBuffer> dome = NewImage(domeRect);
  const std::int32_t width = dome->Width(), height = dome->Height();
  Start(feedback, 1, height);
  for (std::int32_t i = 0; i < height; ++i) {
    Progress(feedback, 1, i);
    std::uint32_t* row = dome->Row32(i);
    const float l = (float(height) * 0.5f - float(i)) * (2.0f / float(height));
    for (std::int32_t j = 0; j < width; ++j) {
      const float r = (float(width) * 0.5f - float(j)) * (2.0f / float(width));
      if (l * l + r * r > 1.0f) continue;
      // The second component is the height of the unit hemisphere above this point of the disc, so
      // it is never negative. Near the rim rounding can take the difference below 0; without the
      // max the root would be NaN and the pixel black.
      row[j] = reader.ReadOrBlack(r, std::sqrt(std::max(0.0f, 1.0f - r * r - l * l)), l);
    }
  }
  return dome;
}

}  // namespace

// Defined here, where ImageBuffer is a complete type, because destroying the unique_ptr members
// deletes the images.
Vid_CubeFaces::~Vid_CubeFaces() = default;

// A mirror ball shows a direction where its surface normal lies halfway between that direction and
// +z; f scales x and y to that normal. For (1, 0, 0) and width 100, f is 0.7071 and u is 85.
// Straight back, z = -1, has no pixel because s is 0.
bool Vid_MirrorBallCoords(float x, float y, float z, std::int32_t width, std::int32_t height, std::int32_t& u,
                          std::int32_t& v) {
  const float s = 2.0f * (z + 1.0f);
  if (!(s > 0.0f) || width < 1 || height < 1 || !std::isfinite(x) || !std::isfinite(y)) return false;
  const float f = 1.0f / std::sqrt(s);
  u = Inside((f * x + 1.0f) * 0.5f * float(width), width);
  v = Inside((f * y + 1.0f) * 0.5f * float(height), height);
  return true;
}

// The distance from the centre grows evenly with the angle from +z and reaches the rim at 180
// degrees. For (1, 0, 0) and width 100 the angle is 90 degrees, r is 0.5 and u is 75. Directions
// on the z axis are refused, since the division by sqrt(g) would be by 0.
bool Vid_AngularMapCoords(float x, float y, float z, std::int32_t width, std::int32_t height, std::int32_t& u,
                          std::int32_t& v) {
  const float g = x * x + y * y;
  if (!(g > 0.0f) || width < 1 || height < 1 || !std::isfinite(g) || !std::isfinite(z)) return false;
  const float r = std::acos(Clamp1(z)) * kInversePi / std::sqrt(g);
  u = Inside((x * r + 1.0f) * 0.5f * float(width), width);
  v = Inside((y * r + 1.0f) * 0.5f * float(height), height);
  return true;
}

bool Vid_LatLongCoords(float x, float y, float z, std::int32_t width, std::int32_t height, std::int32_t& u,
                       std::int32_t& v) {
  if (!(y >= 0.0f) || width < 1 || height < 1 || !std::isfinite(x) || !std::isfinite(z)) return false;
  const float rho = std::sqrt(x * x + z * z);
  if (rho == 0.0f) {
    u = 0, v = 0;
    return true;
  }
  const float theta = std::acos(Clamp1(y / std::sqrt(x * x + y * y + z * z)));
  const float side = std::asin(Clamp1(z / rho));
  // asin covers only half a turn; mirroring it for positive x extends phi to the range from -90 to
  // 270 degrees. With width 100, x = -1 and z = -1 give -45 degrees, column -12 after truncation
  // and 88 after wrapping.
  const float phi = x <= 0.0f ? side : kPi - side;
  float column = std::trunc(phi * kInverseTwoPi * float(width));
  if (column < 0.0f) column += float(width);  // azimuths left of the seam wrap around
  u = Inside(column, width);
  v = Inside((1.0f - theta * kInversePi) * float(height), height);
  return true;
}

void Vid_RotateXY(float& x, float& y, float& z, float a, float b) {
  const float ca = std::cos(a * kDegrees), sa = std::sin(a * kDegrees);
  const float cb = std::cos(b * kDegrees), sb = std::sin(b * kDegrees);
  // t and nx hold the new coordinates back until the old z and x have been used for the other half
  // of each turn. With a = -90 and b = 0, (0, -1, 0) becomes (0, 0, -1).
  const float t = ca * z - sa * y;
  y = ca * y + sa * z;
  const float nx = cb * x + sb * t;
  z = cb * t - sb * x;
  x = nx;
}

void Vid_RotateXZ(float& x, float& y, float& z, float a, float b) {
  const float ca = std::cos(a * kDegrees), sa = std::sin(a * kDegrees);
  const float cb = std::cos(b * kDegrees), sb = std::sin(b * kDegrees);
  const float t = cb * y + sb * z;
  z = cb * z - sb * y;
  const float nx = ca * x + sa * t;
  y = ca * t - sa * x;
  x = nx;
}

std::unique_ptr<ImageBuffer> Vid_ProbeToLatLong(const ImageBuffer& probe, const FWRect& probeRect, std::int32_t size,
                                                std::int32_t samples, bool angular,
                                                std::unique_ptr<Vid_Remapper::Feedback> feedback) {
  const DirectionReader reader(probe, probeRect, ProbeCoords(angular));
  Vid_CheckImageSize(1, size);  // before the width is computed from it
  const std::int32_t width = std::int32_t(float(size) * 0.5f * 6.2831855f), height = size;
  Vid_CheckImageSize(width, height);
  std::unique_ptr<ImageBuffer> map = NewImage(FWRect(0, 0, width, height));
  Start(feedback.get(), 1, height);
  for (std::int32_t row = 0; row < height; ++row) {
    Progress(feedback.get(), 1, row);
    std::uint32_t* out = map->Row32(row);
    for (std::int32_t col = 0; col < width; ++col) {
      if (samples < 1) {
        float x = 0.0f, y = -1.0f, z = 0.0f;
        // The start vector points straight down. Row 0 keeps it there, the middle row brings it to
        // the horizon and the last rows near straight up, while the column turns it about y.
        Vid_RotateXY(x, y, z, -180.0f * float(row) / float(height), 360.0f * float(col) / float(width));
        out[col] = reader.ReadOrBlack(x, y, z);
        continue;
      }
      std::uint32_t red = 0, green = 0, blue = 0, count = 0;
      const float n = float(samples);
      // The offsets j / n and k / n run from -1 to 1 pixel, so n = 2 takes 25 directions half a
      // pixel apart and reaches into the neighbouring pixels.
      for (std::int32_t j = -samples; j <= samples; ++j) {
        for (std::int32_t k = -samples; k <= samples; ++k) {
          float x = 0.0f, y = -1.0f, z = 0.0f;
          Vid_RotateXY(x, y, z, -180.0f * (n * float(row) + float(j)) / (n * float(height)),
                       360.0f * (n * float(col) + float(k)) / (n * float(width)));
          std::uint32_t pixel;
          // Directions without a pixel are left out of the count as well, so they don't darken the
          // mean.
          if (!reader.Read(x, y, z, pixel)) continue;
          red += (pixel >> 16) & 0xFF, green += (pixel >> 8) & 0xFF, blue += pixel & 0xFF;
          ++count;
        }
      }
      if (count == 0) continue;  // no direction had a pixel: the pixel stays 0
      const float scale = 1.0f / float(count);
      out[col] = kOpaqueBlack | std::uint32_t(float(red) * scale) << 16 | std::uint32_t(float(green) * scale) << 8 |
                 std::uint32_t(float(blue) * scale);
    }
  }
  // Deletes the feedback before the map is handed back; when an exception leaves the function, the
  // parameter's destructor does it.
  feedback.reset();
  return map;
}

std::unique_ptr<Vid_CubeFaces> Vid_ProbeToCubeFaces(const ImageBuffer& probe, const FWRect& probeRect,
                                                    std::int32_t size, bool angular,
                                                    std::unique_ptr<Vid_Remapper::Feedback> feedback) {
  const DirectionReader reader(probe, probeRect, ProbeCoords(angular));
  Vid_CheckImageSize(size, size);  // before a rectangle holds it
  const FWRect faceRect(0, 0, size, size);
  auto faces = std::make_unique<Vid_CubeFaces>();
  struct Face {
    std::unique_ptr<ImageBuffer>* image;
    float x, y, z;  // the start direction
    bool aboutZ;    // Vid_RotateXZ instead of Vid_RotateXY
    float aBase, aSign, bBase, bSign;  // a = aBase + aSign * (p or q), likewise b
    std::int32_t phase;
  };
  // For RotateXY a follows the row (p) and b the column (q); for RotateXZ
  // a follows the column and b the row.
  const Face table[] = {
      {&faces->face3, 0, 0, 1, false, -45, 1, 45, -1, 1},  {&faces->face2, 0, 0, -1, false, 45, -1, 45, -1, 1},
      {&faces->face4, 0, 0, 1, false, -45, 1, -45, -1, 2}, {&faces->face5, 0, 0, 1, false, -45, 1, 135, -1, 3},
      {&faces->face0, 0, -1, 0, true, 45, -1, 45, -1, 4},  {&faces->face1, 0, 1, 0, true, -45, 1, 45, -1, 5},
  };
  for (const Face& face : table) *face.image = NewImage(faceRect);
  Start(feedback.get(), 6, size);
  for (const Face& face : table) {
    ImageBuffer& image = **face.image;
    for (std::int32_t i = 0; i < size; ++i) {
      Progress(feedback.get(), face.phase, i);
      // Pixels are evenly spaced in angle, not on a flat plane. At the middle row and column p and
      // q are 45, so face3 looks along +z, and face4, where b is then -90, along -x.
      const float p = 90.0f * float(i) / float(size);
      std::uint32_t* out = image.Row32(i);
      for (std::int32_t j = 0; j < size; ++j) {
        const float q = 90.0f * float(j) / float(size);
        float x = face.x, y = face.y, z = face.z;
        if (face.aboutZ) {
          Vid_RotateXZ(x, y, z, face.aBase + face.aSign * q, face.bBase + face.bSign * p);
        } else {
          Vid_RotateXY(x, y, z, face.aBase + face.aSign * p, face.bBase + face.bSign * q);
        }
        out[j] = reader.ReadOrBlack(x, y, z);
      }
    }
  }
  feedback.reset();
  return faces;
}

std::unique_ptr<ImageBuffer> Vid_ProbeToDome(const ImageBuffer& probe, const FWRect& probeRect, const FWRect& domeRect,
                                             bool angular, bool flip,
                                             std::unique_ptr<Vid_Remapper::Feedback> feedback) {
  const DirectionReader reader(probe, probeRect, ProbeCoords(angular), flip);
  std::unique_ptr<ImageBuffer> dome = Dome(reader, domeRect, feedback.get());
  feedback.reset();
  return dome;
}

std::unique_ptr<ImageBuffer> Vid_LatLongToDome(const ImageBuffer& latLong, const FWRect& latLongRect,
                                               const FWRect& domeRect,
                                               std::unique_ptr<Vid_Remapper::Feedback> feedback) {
  const DirectionReader reader(latLong, latLongRect, Vid_LatLongCoords);
  std::unique_ptr<ImageBuffer> dome = Dome(reader, domeRect, feedback.get());
  feedback.reset();
  return dome;
}

void Vid_MaskOutsideEllipse(ImageBuffer& image, const FWRect& rect) {
  // An unsuitable image is left alone here, where the conversions raise an exception. Refusing an
  // empty rectangle also keeps the half sizes below from being 0 as divisors.
  if (!image.HasPixels() || image.GetDepth() != 32 || rect.IsEmpty()) return;
  const float halfHeight = float(rect.Height()) * 0.5f, halfWidth = float(rect.Width()) * 0.5f;
  // Rectangle and image share one coordinate system, so the image's top is taken off to get a row
  // number: a rectangle from 10 to 30 in an image starting at 10 has its centre at row 10.
  const float centreRow = float(rect.top) + halfHeight - float(image.GetRect().top);
  const float centreColumn = float(rect.left) + halfWidth - float(image.GetRect().left);
  for (std::int32_t i = 0; i < image.Height(); ++i) {
    std::uint32_t* row = image.Row32(i);
    const float l = (centreRow - float(i)) / halfHeight;
    for (std::int32_t j = 0; j < image.Width(); ++j) {
      const float m = (centreColumn - float(j)) / halfWidth;
      if (l * l + m * m > 1.0f) row[j] &= 0x00FFFFFFu;
    }
  }
}

}  // namespace VideoImage
