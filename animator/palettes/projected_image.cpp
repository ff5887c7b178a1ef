#include "animator/palettes/projected_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include <sys/stat.h>

#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_image_limits.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_pixel_convert.h"
#include "animator/palettes/image_display_services.h"
#include "animator/shell/startup_sequence.h"
#include "base/math/matrix4.h"
#include "base/math/vector3.h"
#include "framework/draw/image_buffer.h"

namespace {

using Atlas::Vector3;

bool Finite(const Vector3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// Row vectors: p' = p x M, the translation in the last row.
Vector3 ToView(const Atlas::Matrix4& m, const double* v, bool point) {
  Vector3 r(v[0], v[1], v[2]);
  return point ? r.TransformPoint(m) : r.TransformDirection(m);
}

bool Drawable(const ImageBuffer& image) {
  return image.GetDepth() == 32 && image.HasPixels() && image.Width() > 0 && image.Height() > 0;
}

void FillFrame(ImageBuffer& target, const ImageBuffer& source) {
  const int W = target.Width(), H = target.Height(), w = source.Width(), h = source.Height();
  for (int y = 0; y < H; ++y) {
    const std::uint32_t* from = source.Row32(int(std::int64_t(y) * h / H));
    std::uint32_t* to = target.Row32(y);
    for (int x = 0; x < W; ++x) to[x] = from[std::int64_t(x) * w / W];
  }
}

// Frame `frame` of the file, whole; null when it cannot be read.
std::unique_ptr<ImageBuffer> ReadFrameImage(VideoImage::Vid_FileLocator& file, std::int32_t frame) {
  try {
    std::unique_ptr<VideoImage::Vid_Input> input = file.OpenInput();
    if (!input) return nullptr;
    FWRect bounds;
    input->Bounds(bounds);
    if (!VideoImage::Vid_ImageSizeAllowed(bounds.Width(), bounds.Height())) return nullptr;
    std::unique_ptr<ImageBuffer> image = VideoImage::Vid_NewImage(FWRect(0, 0, bounds.Width(), bounds.Height()));
    if (!image) return nullptr;
    input->ReadFrame(std::clamp(frame, 1, std::max(input->FrameCount(), 1)), *image);
    return image;
  } catch (...) {
    // A file that cannot be read draws nothing.
    return nullptr;
  }
}

// The frame read last: a view redrawn at each step of a drag reads its
// map's file once, not at every step.  It stands while the file keeps its
// inode, size and time; a sequence's frames are files of their own, read
// each time.
struct LastFrame {
  std::string path;
  std::int32_t frame = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec written{};
  std::unique_ptr<ImageBuffer> image;
  bool Holds(const std::string& p, std::int32_t n, const struct stat& now) const {
    return image && path == p && frame == n && inode == now.st_ino && size == now.st_size &&
           written.tv_sec == now.st_mtim.tv_sec && written.tv_nsec == now.st_mtim.tv_nsec;
  }
};

LastFrame& LastRead() {
  static LastFrame last;
  return last;
}

// Frame `frame` of the file; null when it cannot be read.  Valid until the
// next call.
const ImageBuffer* FrameImage(VideoImage::Vid_FileLocator& file, std::int32_t frame) {
  LastFrame& last = LastRead();
  const std::string path = file.Locator().PathString();
  struct stat now {};
  const bool kept = ::stat(path.c_str(), &now) == 0 && !file.IsSequence();
  if (kept && last.Holds(path, frame, now)) return last.image.get();
  last = LastFrame();
  last.image = ReadFrameImage(file, frame);
  if (kept) {
    last.path = path, last.frame = frame;
    last.inode = now.st_ino, last.size = now.st_size, last.written = now.st_mtim;
  }
  return last.image.get();
}

class ImageDisplaySlot final : public ImageDisplayServices {
 public:
  bool DisplayDrawImage(ImageBuffer& target, VideoImage::Vid_FileLocator& file, std::int32_t frame,
                        const Atlas::Matrix4& view, double lens, const std::array<double, 9>* placement) override {
    const ImageBuffer* image = FrameImage(file, frame);
    return image && DrawProjectedImage(target, *image, view, lens, placement);
  }
  bool DisplayDrawMapBackdrop(ImageBuffer& target, VideoImage::Vid_FileLocator& file, std::int32_t frame,
                              const MapBackdrop& map, std::uint32_t background) override {
    if (!MapBackdropCode(map.code)) return false;
    const ImageBuffer* image = FrameImage(file, frame);
    return image && ViewImageMapDraw(target, image, map, 0, background);
  }
};

void ForgetLastFrame() { LastRead() = LastFrame(); }

}  // namespace

bool DrawProjectedImage(ImageBuffer& target, const ImageBuffer& source, const Atlas::Matrix4& view, double lens,
                        const std::array<double, 9>* placement) {
  if (!Drawable(target) || !Drawable(source)) return false;
  if (!placement) {
    FillFrame(target, source);
    return true;
  }
  const int W = target.Width(), H = target.Height(), w = source.Width(), h = source.Height();
  const double f = lens * std::min(W, H), cx = W / 2.0, cy = H / 2.0;
  if (!(f > 0) || !std::isfinite(f)) return false;
  const Vector3 centre = ToView(view, placement->data(), true);
  const Vector3 right = ToView(view, placement->data() + 3, false), up = ToView(view, placement->data() + 6, false);
  // The image's top-left corner and its two sides, along its rows and
  // down its columns.
  Vector3 corner, across = right, down = up, normal;
  Vector3::Difference(corner, centre, right).Add(up);
  across.Scale(2), down.Scale(-2);
  across.Cross(normal, down);
  if (!Finite(corner) || !Finite(across) || !Finite(down)) return false;
  if (!(normal.Length() > 1e-12 * across.Length() * down.Length())) return false;
  // An image reaching behind the view has no one picture in it.
  Vector3 corners[4] = {corner, corner, corner, corner};
  corners[1].Add(across), corners[2].Add(across).Add(down), corners[3].Add(down);
  double left = W, top = H, rightEdge = 0, bottom = 0, area = 0;
  double px[4], py[4];
  for (int k = 0; k < 4; ++k) {
    if (!(corners[k].z > 0)) return false;
    px[k] = cx + f * corners[k].x / corners[k].z;
    py[k] = cy - f * corners[k].y / corners[k].z;
    left = std::min(left, px[k]), rightEdge = std::max(rightEdge, px[k]);
    top = std::min(top, py[k]), bottom = std::max(bottom, py[k]);
  }
  for (int k = 0; k < 4; ++k) area += px[k] * py[(k + 1) % 4] - px[(k + 1) % 4] * py[k];
  if (!(std::fabs(area) / 2 > 1e-9) || !std::isfinite(area)) return false;
  // Each pixel's ray (d = (x, y, 1) through the pixel's centre) meets the
  // image's plane at corner + s across + t down, s = d.(down x corner) /
  // d.normal and t = d.(corner x across) / d.normal.
  Vector3 sRow, tRow;
  down.Cross(sRow, corner), corner.Cross(tRow, across);
  const auto within = [](double v, int size) { return int(std::clamp(v, 0.0, double(size))); };
  const int x0 = within(std::floor(left), W), x1 = within(std::ceil(rightEdge), W);
  const int y0 = within(std::floor(top), H), y1 = within(std::ceil(bottom), H);
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = target.Row32(y);
    for (int x = x0; x < x1; ++x) {
      const Vector3 d((x + 0.5 - cx) / f, -(y + 0.5 - cy) / f, 1);
      const double n = d.Dot(normal);
      const double s = d.Dot(sRow) / n, t = d.Dot(tRow) / n;
      if (!(s >= 0 && s < 1 && t >= 0 && t < 1)) continue;
      row[x] = source.Row32(std::min(int(t * h), h - 1))[std::min(int(s * w), w - 1)];
    }
  }
  return true;
}

void ImageDisplay_Install() {
  static ImageDisplaySlot slot;
  ImageDisplay::Install(&slot);
  // The frame kept is a project's picture.
  App_AddResetWork(ForgetLastFrame);
  App_AddTeardownWork(ForgetLastFrame);
}

namespace {

// Never negative, whatever the sign of c.
std::int32_t Mod(std::int32_t c, std::int32_t w) { return ((c % w) + w) % w; }

// The wrapped position within 0 .. w - 1; false when mode 0 leaves it out.
bool Wrap(std::int32_t w, std::int32_t mode, std::int32_t& c) {
  if (w <= 0) return false;
  if (c >= 0 && c < w) return true;
  switch (mode) {
    case 1: c = c < 0 ? 0 : w - 1; return true;
    case 2: c = Mod(c, w); return true;
    case 3: {
      // Period 2w: forward, then backward.
      const std::int64_t period = std::int64_t(w) * 2;
      std::int64_t m = ((std::int64_t(c) % period) + period) % period;
      if (m >= w) m = period - m - 1;
      c = std::int32_t(m);
      return true;
    }
    default: return false;
  }
}

std::int32_t ModeOf(std::uint32_t flags, std::uint32_t on, std::uint32_t mirror, std::uint32_t clamp) {
  if (!(flags & on)) return (flags & clamp) ? 1 : 0;
  return (flags & mirror) ? 3 : 2;
}

}  // namespace

MapWrap MapWrapModes(std::uint32_t flags) {
  return MapWrap{ModeOf(flags, 0x8000, 0x400, 0x10), ModeOf(flags, 0x4000, 0x200, 0x08)};
}

bool MapWrapColumn(std::int32_t left, std::int32_t w, std::int32_t mode, std::int32_t c, std::int32_t& out) {
  if (!Wrap(w, mode, c)) return false;
  out = left + c;
  return true;
}

bool MapWrapRow(std::int32_t bottom, std::int32_t h, std::int32_t mode, std::int32_t r, std::int32_t& out) {
  if (!Wrap(h, mode, r)) return false;
  out = bottom - r - 1;
  return true;
}

std::int32_t CubeFaceOfDirection(double& x, double& y, double& z) {
  const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
  std::int32_t face;
  double d;
  if (ax >= ay && ax >= az) {
    face = x < 0 ? 2 : 3;
    d = ax;
  } else if (ay >= az) {
    face = y < 0 ? 4 : 5;
    d = ay;
  } else {
    face = z < 0 ? 1 : 0;
    d = az;
  }
  if (d > 0) x /= d, y /= d, z /= d;
  return face;
}

double CameraFocalFactor(double zoom, double width, double height) {
  if (!(zoom > 0)) zoom = 0.00001;
  return zoom * std::min(width, height);
}

double LightFocalDistance(double angleDegrees, double width, double height) {
  if (!(angleDegrees != 0) || !std::isfinite(angleDegrees)) angleDegrees = 0.00001;
  return std::max(width, height) / (2.0 * std::tan(angleDegrees * M_PI / 360.0));
}

bool MapBackdropCode(std::int16_t code) {
  static constexpr std::int16_t kCodes[] = {1, 2, 3, 7, 8, 9};
  return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

namespace {

double Clamped(double v) { return std::clamp(v, -1.0, 1.0); }

// Down to the pixel the coordinate lies in: a coordinate just before the
// image's first pixel is before it, not in it.
std::int32_t PixelIndex(double v) {
  if (!std::isfinite(v)) return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(std::floor(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// The part of the image a map samples: its area within the image.
struct Plate {
  const ImageBuffer& image;
  std::int32_t left, top, w, h;
  std::uint32_t At(std::int32_t x, std::int32_t y) const { return image.Row32(top + y)[left + x]; }
};

// The image pixel of column c and row r (counted up from the bottom), both
// wrapped; false when the wrap draws nothing there.
bool Sample(const Plate& plate, const MapWrap& wrap, std::int32_t c, std::int32_t r, std::uint32_t& out) {
  std::int32_t x = 0, y = 0;
  if (c == std::numeric_limits<std::int32_t>::min() || r == std::numeric_limits<std::int32_t>::min()) return false;
  if (!MapWrapColumn(0, plate.w, wrap.horizontal, c, x) || !MapWrapRow(plate.h, plate.h, wrap.vertical, r, y))
    return false;
  out = plate.At(x, y);
  return true;
}

// The cube-cross cell of a face and the components across it.
struct CubeCell {
  int column, row;
  int across, down;  // 0 x, 1 y, 2 z of the dominant-divided vector
  bool flipAcross, flipDown;
};
constexpr CubeCell kCubeCells[6] = {{1, 1, 0, 1, false, false}, {1, 3, 0, 1, false, true},
                                    {0, 1, 2, 1, false, false}, {2, 1, 2, 1, true, false},
                                    {1, 0, 0, 2, false, false}, {1, 2, 0, 2, false, true}};

bool CubeCrossSample(const Plate& image, double a, double b, double c, std::uint32_t& out) {
  double v[3] = {a, -b, c};
  const CubeCell& cell = kCubeCells[CubeFaceOfDirection(v[0], v[1], v[2])];
  const int W = image.w / 3, H = image.h / 4;
  if (W <= 0 || H <= 0) return false;
  const double p = cell.flipAcross ? 1 - v[cell.across] : v[cell.across] + 1;
  const double q = cell.flipDown ? 1 - v[cell.down] : v[cell.down] + 1;
  const int x = cell.column * W + std::clamp(int(W * p / 2), 0, W - 1);
  const int y = cell.row * H + std::clamp(int(H * q / 2), 0, H - 1);
  out = image.At(x, y);
  return true;
}

}  // namespace

bool MapBackdropFill(ImageBuffer& target, const ImageBuffer& image, const MapBackdrop& map) {
  if (!MapBackdropCode(map.code)) return false;
  if (!Drawable(target) || !Drawable(image)) return false;
  FWRect area(0, 0, std::int16_t(std::min(image.Width(), 32767)), std::int16_t(std::min(image.Height(), 32767)));
  if (!map.area.IsEmpty() && !area.Intersect(map.area, &area)) return false;
  const Plate plate{image, area.left, area.top, area.Width(), area.Height()};
  const int W = target.Width(), H = target.Height(), w = plate.w, h = plate.h;
  const double eye = map.eye > 0 && std::isfinite(map.eye) ? map.eye : 1;
  // Axes of a damaged placement would give every pixel the same made-up
  // sample: the probe and cube lookups turn their NaN into a cell.
  if (map.code != 1 && !std::all_of(&map.axes[0][0], &map.axes[0][0] + 9, [](double v) { return std::isfinite(v); }))
    return false;
  for (int y = 0; y < H; ++y) {
    std::uint32_t* row = target.Row32(y);
    const double i = H / 2.0 - y;
    for (int x = 0; x < W; ++x) {
      const double j = x - W / 2.0;
      std::uint32_t pixel = 0;
      bool drawn = false;
      if (map.code == 1) {
        const double ch = j * map.scaleH + map.offsetH, cv = i * map.scaleV + map.offsetV;
        std::int32_t c = PixelIndex(ch), r = PixelIndex(cv);
        // The far edge itself belongs to the last pixel.
        if (c == w) c = PixelIndex(ch - 0.1);
        if (r == h) r = PixelIndex(cv - 0.1);
        drawn = Sample(plate, map.wrap, c, r, pixel);
      } else {
        const double length = std::sqrt(j * j + i * i + eye * eye);
        const double ray[3] = {j / length, i / length, eye / length};
        const double a = map.axes[0][0] * ray[0] + map.axes[0][1] * ray[1] + map.axes[0][2] * ray[2];
        const double b = map.axes[1][0] * ray[0] + map.axes[1][1] * ray[1] + map.axes[1][2] * ray[2];
        const double c = map.axes[2][0] * ray[0] + map.axes[2][1] * ray[1] + map.axes[2][2] * ray[2];
        const bool cutAway = b < map.cut;
        if (map.code == 2 || map.code == 3 || map.code == 7) {
          if (map.code == 7 && cutAway) continue;
          const double column = std::atan2(a, c) * map.scaleH + map.offsetH;
          const double height = map.code == 2 ? b : std::asin(Clamped(b));
          drawn = Sample(plate, map.wrap, PixelIndex(column), PixelIndex(height * map.scaleV + map.offsetV), pixel);
        } else if (map.code == 8) {
          if (cutAway) continue;
          const double r = std::max(std::sqrt(b * b + a * a), 1e-6);
          const double angle = std::acos(Clamped(c)) / r / M_PI;
          const int column = std::clamp(int(w * (a * angle + 1) * 0.5 + 0.5), 0, w - 1);
          const int rowIndex = std::clamp(int(h * (-b * angle + 1) * 0.5 + 0.5), 0, h - 1);
          pixel = plate.At(column, rowIndex);
          drawn = true;
        } else {
          if (cutAway) continue;
          drawn = CubeCrossSample(plate, a, b, c, pixel);
        }
      }
      if (drawn) row[x] = pixel;
    }
  }
  return true;
}

bool ViewImageMapDraw(ImageBuffer& target, const ImageBuffer* image, const MapBackdrop& map, std::int32_t alphaMode,
                      std::uint32_t background) {
  if (!MapBackdropCode(map.code)) return false;
  if (!image || !Drawable(*image) || !Drawable(target)) return false;
  // A fit that large samples one pixel over the whole view: no picture.
  if (map.code == 1 && !(std::fabs(map.scaleH) < 1e10 && std::fabs(map.scaleV) < 1e10)) return false;
  const std::uint32_t clear = 0xFF000000u | (background & 0x00FFFFFFu);
  for (int y = 0; y < target.Height(); ++y) std::fill_n(target.Row32(y), target.Width(), clear);
  MapBackdropFill(target, *image, map);
  if (alphaMode == 1) {
    VideoImage::Vid_ConvertRowNoBackground(target.Row32(0), target.GetRowBytes(), target.Width(), target.Height(),
                                           VideoImage::kVid_ViewAlpha);
  } else if (alphaMode == 2) {
    const std::uint32_t black = 0;
    VideoImage::Vid_ConvertRow(target.Row32(0), target.GetRowBytes(), target.Width(), target.Height(),
                               VideoImage::kVid_ViewColour, &black);
  }
  return true;
}
