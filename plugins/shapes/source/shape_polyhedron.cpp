// The uniform polyhedra: scene texts in the plug-in's resource file, read
// within the resource's bytes; a line that breaks the grammar ends its
// block with what was sent.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "plugins/abi/host_api.h"
#include "plugins/kit/api/plugin_controls.h"
#include "plugins/shapes/source/shape_build.h"

namespace {

constexpr char kCR = 13;

class Reader {
 public:
  Reader(const char* text, std::size_t size) : text_(text), size_(size) {}
  std::size_t pos = 0;

  bool At(char c) const { return pos < size_ && text_[pos] == c; }
  bool More() const { return pos < size_; }
  // n characters passed over; the first may not be one of the rejected.
  bool Skip(std::size_t n, std::string_view notFirst = {}) {
    if (n > size_ - pos) return false;
    if (n > 0 && notFirst.find(text_[pos]) != std::string_view::npos) return false;
    pos += n;
    return true;
  }
  bool Number(char end, double& out) {
    std::size_t stop = pos;
    while (stop < size_ && text_[stop] != ',' && text_[stop] != '>') ++stop;
    if (stop >= size_ || text_[stop] != end || stop - pos > 63) return false;
    char buffer[64];
    std::memcpy(buffer, text_ + pos, stop - pos);
    buffer[stop - pos] = 0;
    char* after = nullptr;
    out = std::strtod(buffer, &after);
    if (after == buffer || !std::isfinite(out)) return false;  // "nan", "inf" or beyond a double
    pos = stop + 1;
    return true;
  }
  bool Point(P3& p) {
    return Number(',', p.x) && Skip(1, ",>") && Number(',', p.y) && Skip(1, ",>") && Number('>', p.z);
  }
  bool Points(P3* points, int count) {
    for (int i = 0; i < count; ++i)
      if ((i > 0 && !(Skip(1) && Skip(1, ",>"))) || !Point(points[i])) return false;
    return true;
  }
  // The line's prefix, its points and its tail up to and including the CR.
  bool Line(std::size_t prefix, P3* points, int count, std::size_t tail) {
    if (!Skip(prefix, "},>") || !Points(points, count)) return false;
    if (tail > size_ - pos || text_[pos + tail - 1] != kCR) return false;
    pos += tail;
    return true;
  }
  // On to just after the line that is exactly the header.
  bool FindLine(std::string_view header) {
    while (pos < size_) {
      const void* cr = std::memchr(text_ + pos, kCR, size_ - pos);
      if (!cr) return false;
      const std::size_t end = std::size_t(static_cast<const char*>(cr) - text_);
      const std::string_view line(text_ + pos, end - pos);
      pos = end + 1;
      if (line == header) return true;
    }
    return false;
  }

 private:
  const char* text_;
  std::size_t size_;
};

bool FiniteAt(double scale, const P3* p, int count) {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(scale * p[i].x) || !std::isfinite(scale * p[i].y) || !std::isfinite(scale * p[i].z))
      return false;
  return true;
}

// Lines of one block up to the one beginning with "}"; a point the scale
// takes beyond a double ends it like a broken line.
template <class F>
void Block(Reader& r, double scale, std::size_t prefix, int points, std::size_t tail, F&& use) {
  P3 p[3];
  while (r.More() && gShape.LastCallbackResult == 0) {
    if (r.At('}')) {
      r.pos += 1;
      return;
    }
    if (!r.Line(prefix, p, points, tail) || !FiniteAt(scale, p, points)) return;  // the block ends with what it sent
    use(p);
  }
}

}  // namespace

void ReadPolyhedronText(const char* text, std::size_t size, double scale, bool sticks, bool balls, bool faces) {
  Reader r(text, size);
  if (sticks) {
    if (r.Skip(23)) Block(r, scale, 10, 2, 5, [&](const P3* p) { EmitStick(scale * p[0], scale * p[1]); });
  }
  if (balls) {
    if (!sticks) r.pos = 0;
    if (r.FindLine("#declare BALLS = union{"))
      Block(r, scale, 8, 1, 5, [&](const P3* p) { EmitBall(scale * p[0], p[0]); });
  }
  if (faces) {
    if (!sticks && !balls) r.pos = 0;
    if (r.FindLine("#declare FACES = union{")) {
      const std::uint32_t colour = FaceColour();
      Block(r, scale, 10, 3, 2, [&](const P3* p) {
        const P3 u = p[1] - p[0], v = p[2] - p[0];
        P3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (length > 0) n = (1.0 / length) * n;
        const std::int32_t a = Vertex(colour, scale * p[0], n), b = Vertex(colour, scale * p[1], n),
                           c = Vertex(colour, scale * p[2], n);
        ShapeAddFace(colour, 3, a, b, c, 0);
      });
    }
  }
}

std::int32_t LoadPolyhedronResource(int index, double scale, bool sticks, bool balls, bool faces) {
  TW_ResourceFileRef file = OpenPluginResourceFile("Gandry");
  if (!file) return kPlugInResourceErr;
  std::int32_t size = 0;
  void* data = TW_GetResource(file, Atlas::MakeFourCC("objc"), 1001 + index, &size);
  if (!data || size <= 0) {
    if (data) TW_ReleaseResource(data);
    TW_CloseResourceFile(file);
    return kPlugInResourceErr;
  }
  char* copy = static_cast<char*>(ShapeAlloc(size));
  if (copy) std::memcpy(copy, data, std::size_t(size));
  TW_ReleaseResource(data);
  TW_CloseResourceFile(file);
  if (!copy) return 0;  // the host's answer is the generation's
  ReadPolyhedronText(copy, std::size_t(size), scale, sticks, balls, faces);
  ShapeFree(copy);
  return 0;
}
