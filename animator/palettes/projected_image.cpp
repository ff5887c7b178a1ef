#include "animator/palettes/projected_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_image_limits.h"
#include "animator/media/vid_input.h"
#include "animator/palettes/image_display_services.h"
#include "framework/draw/image_buffer.h"

namespace {

struct Vec {
  double x = 0, y = 0, z = 0;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y, k * a.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(Vec a) { return std::sqrt(Dot(a, a)); }
bool Finite(Vec a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// Row vectors: p' = p x M, the translation in the last row.
Vec ToView(const Atlas::Matrix4& m, const double* v, bool point) {
  Vec r{v[0] * m.m[0][0] + v[1] * m.m[1][0] + v[2] * m.m[2][0], v[0] * m.m[0][1] + v[1] * m.m[1][1] + v[2] * m.m[2][1],
        v[0] * m.m[0][2] + v[1] * m.m[1][2] + v[2] * m.m[2][2]};
  if (point) r = r + Vec{m.m[3][0], m.m[3][1], m.m[3][2]};
  return r;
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

class ImageDisplaySlot final : public ImageDisplayServices {
 public:
  bool DisplayDrawImage(ImageBuffer& target, VideoImage::Vid_FileLocator& file, std::int32_t frame,
                        const Atlas::Matrix4& view, double lens, const std::array<double, 9>* placement) override {
    try {
      std::unique_ptr<VideoImage::Vid_Input> input = file.OpenInput();
      if (!input) return false;
      FWRect bounds;
      input->Bounds(bounds);
      if (!VideoImage::Vid_ImageSizeAllowed(bounds.Width(), bounds.Height())) return false;
      std::unique_ptr<ImageBuffer> image = VideoImage::Vid_NewImage(FWRect(0, 0, bounds.Width(), bounds.Height()));
      if (!image) return false;
      input->ReadFrame(std::clamp(frame, 1, std::max(input->FrameCount(), 1)), *image);
      return DrawProjectedImage(target, *image, view, lens, placement);
    } catch (...) {
      // A file that cannot be read draws nothing.
      return false;
    }
  }
};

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
  const Vec centre = ToView(view, placement->data(), true);
  const Vec right = ToView(view, placement->data() + 3, false), up = ToView(view, placement->data() + 6, false);
  // The image's top-left corner and its two sides, along its rows and
  // down its columns.
  const Vec corner = centre - right + up, across = 2 * right, down = -2 * up;
  const Vec normal = Cross(across, down);
  if (!Finite(corner) || !Finite(across) || !Finite(down)) return false;
  if (!(Length(normal) > 1e-12 * Length(across) * Length(down))) return false;
  // An image reaching behind the view has no one picture in it.
  const Vec corners[4] = {corner, corner + across, corner + across + down, corner + down};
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
  const Vec sRow = Cross(down, corner), tRow = Cross(corner, across);
  const int x0 = int(std::clamp(std::floor(left), 0.0, double(W))), x1 = int(std::clamp(std::ceil(rightEdge), 0.0, double(W)));
  const int y0 = int(std::clamp(std::floor(top), 0.0, double(H))), y1 = int(std::clamp(std::ceil(bottom), 0.0, double(H)));
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = target.Row32(y);
    for (int x = x0; x < x1; ++x) {
      const Vec d{(x + 0.5 - cx) / f, -(y + 0.5 - cy) / f, 1};
      const double n = Dot(d, normal);
      const double s = Dot(d, sRow) / n, t = Dot(d, tRow) / n;
      if (!(s >= 0 && s < 1 && t >= 0 && t < 1)) continue;
      row[x] = source.Row32(std::min(int(t * h), h - 1))[std::min(int(s * w), w - 1)];
    }
  }
  return true;
}

void ImageDisplay_Install() {
  static ImageDisplaySlot slot;
  ImageDisplay::Install(&slot);
}
