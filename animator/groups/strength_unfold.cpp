/*
 * Draws a strength map as a grey image laid out by the group's UV points and writes it to an image
 * file. FromMap or FromUVList supplies the points and their bounds, Allocate the blank pixels;
 * they may come in either order, since whichever comes second sets the scale. Unfold then fills
 * the polygons and WriteFile puts out the rows.
 */
#include "animator/groups/strength_unfold.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "animator/display/vertex/vertex_list.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/groups/strength_mesh.h"
#include "animator/media/vid_image_limits.h"
#include "animator/media/vid_output.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "base/files/fs_locator.h"
#include "base/fourcc.h"

namespace {

constexpr std::int32_t kProgressStep = 100;

// The status line and progress phase of an unfold, popped on every way out.
class UnfoldFeedback {
 public:
  explicit UnfoldFeedback(std::int32_t polygons) : user_(UserFeedback::Get()) {
    // Without user feedback services nothing is pushed, and the destructor and Advance skip their
    // calls as well.
    if (!user_) return;
    const FWStr<63> text("Unfolding Strength Map");
    user_->StatusStackPush(text);
    user_->User_PushProgressPhase(text, FWStr<63>("Polygons"), 0, polygons, 100);
  }
  ~UnfoldFeedback() {
    if (!user_) return;
    user_->User_PopProgressPhase();
    user_->User_PopStatus();
  }
  UnfoldFeedback(const UnfoldFeedback&) = delete;
  UnfoldFeedback& operator=(const UnfoldFeedback&) = delete;
  void Advance(std::int32_t value) {
    if (user_) user_->User_SetProgress(value);
  }
  void Animate() { cursor_.Animate(); }

 private:
  UserFeedbackServices* user_;
  BusyCursorScope cursor_{60, 7000};
};

}  // namespace

void UnfoldImage::Clear() {
  minimumU = minimumV = maximumU = maximumV = 0;
  points.clear();
  width = height = 0;
  pixels.clear();
}

void UnfoldImage::Free() {
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<std::array<float, 2>>().swap(points);
  std::vector<std::uint8_t>().swap(pixels);
}

bool UnfoldImage::FromUVList(const VertexList* list) {
  if (!list || list->Count() <= 0) return false;
  try {
    points.resize(std::size_t(list->Count()));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (std::int32_t i = 0; i < list->Count(); ++i) {
    double p[4];
    list->Get(i, p);
    points[std::size_t(i)] = {float(p[0]), float(p[1])};
  }
  minimumU = maximumU = points[0][0];
  minimumV = maximumV = points[0][1];
  for (const auto& p : points) {
    minimumU = std::min(minimumU, p[0]);
    maximumU = std::max(maximumU, p[0]);
    minimumV = std::min(minimumV, p[1]);
    maximumV = std::max(maximumV, p[1]);
  }
  // Pixels already allocated need a new scale for these bounds; a flat extent is left out, as it
  // would divide by zero.
  if (!pixels.empty() && Width() > 0 && Height() > 0) {
    scaleU = float(width) / Width();
    scaleV = float(height) / Height();
  }
  return true;
}

bool UnfoldImage::FromMap(const GroupMapEntry* map) {
  const GroupElement* group = map && map->owner ? Group_Record(static_cast<const Element*>(map->owner)) : nullptr;
  return group && FromUVList(MeshGetUVList(group->mesh, kMeshUVOwn));
}

float UnfoldImage::Width() const { return points.empty() ? 0.0f : maximumU - minimumU; }
float UnfoldImage::Height() const { return points.empty() ? 0.0f : maximumV - minimumV; }

float UnfoldImage::Aspect() const {
  const float w = Width(), h = Height();
  // The longer side over the shorter, whichever way the layout lies; the floor avoids a division
  // by zero, and without points the answer is 0.
  return std::max(w, h) / std::max(std::min(w, h), 0.00001f);
}

bool UnfoldImage::Allocate(std::int32_t w, std::int32_t h) {
  // A size the image files cannot hold is refused before any pixel is made.
  if (!VideoImage::Vid_ImageSizeAllowed(w, h)) return false;
  // Written as not greater than zero, the test also refuses an extent that is not a number;
  // without points the scale waits for FromUVList.
  if (!points.empty() && (!(Width() > 0) || !(Height() > 0))) return false;
  try {
    // The new buffer is built before the swap, so running out of memory leaves the old pixels and
    // size as they were.
    std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h), 0).swap(pixels);
  } catch (const std::bad_alloc&) {
    return false;
  }
  width = w;
  height = h;
  if (!points.empty()) {
    scaleU = float(w) / Width();
    scaleV = float(h) / Height();
  }
  return true;
}

bool UnfoldImage::Unfold(const StrengthMesh& mesh) {
  if (pixels.empty() || !(scaleU > 0) || !(scaleV > 0)) return false;
  UnfoldFeedback feedback(mesh.PolygonCount());
  // The clamp keeps the far edge inside: with 100 pixels the maximum u gives 100 and becomes
  // column 99.
  auto limit = [](float value, std::int32_t size) { return std::clamp(std::int32_t(value), 0, size - 1); };
  for (std::int32_t i = 0; i < mesh.PolygonCount(); ++i) {
    if ((i + 1) % kProgressStep == 0) {
      feedback.Animate();
      feedback.Advance(i + 1);
      PollUserCancel();
    }
    const StrengthPolygon& polygon = mesh.polygons[std::size_t(i)];
    const std::int32_t corners = polygon.cornerCount;
    float box[4];
    // These tests make the indexing below valid: a polygon record holds only four corners, and
    // each must exist both among the vertices and among the points.
    if ((corners != 3 && corners != 4) || !mesh.PolygonIsUsable(i) || !mesh.PolygonBounds2D(i, points, box)) continue;
    const std::int32_t x0 = limit((box[0] - minimumU) * scaleU, width);
    const std::int32_t x1 = limit((box[2] - minimumU) * scaleU, width);
    const std::int32_t y0 = limit((box[1] - minimumV) * scaleV, height);
    const std::int32_t y1 = limit((box[3] - minimumV) * scaleV, height);
    float value[4], uv[4][2];
    for (std::int32_t k = 0; k < corners; ++k) {
      const std::int32_t vertex = polygon.corners[k];
      value[k] = 255.0f * mesh.vertices[std::size_t(vertex)].weight;
      uv[k][0] = points[std::size_t(vertex)][0];
      uv[k][1] = points[std::size_t(vertex)][1];
    }
    // Quads split along the diagonal 1-3; a triangle is its own one.
    const int triangles[2][3] = {{0, 1, corners == 4 ? 3 : 2}, {1, 2, 3}};
    const int triangleCount = corners == 4 ? 2 : 1;
    // Row 0 is the top while v grows upwards: with height 100, y0 = 25 and y1 = 50 cover rows 49
    // to 74.
    for (std::int32_t r = height - 1 - y1; r <= height - 1 - y0; ++r) {
      for (std::int32_t k = x0; k <= x1; ++k) {
        const float centre[2] = {(float(k) + 0.5f) / scaleU + minimumU,
                                 (float(height - r - 1) + 0.5f) / scaleV + minimumV};
        for (int t = 0; t < triangleCount; ++t) {
          const int* c = triangles[t];
          double a, b;
          if (!PointInTriangle2D(centre, uv[c[0]], uv[c[1]], uv[c[2]], &a, &b)) continue;
          // a and b are the shares of the second and third corner, the first takes the rest, and
          // 0.5 rounds the result. Weights 0, 1 and 0.5 with a = 0.5 and b = 0.2 give 153.
          const double shade = (1 - a - b) * value[c[0]] + a * value[c[1]] + b * value[c[2]] + 0.5;
          pixels[std::size_t(r) * std::size_t(width) + std::size_t(k)] =
              std::uint8_t(std::clamp(shade, 0.0, 255.0));
          // The first triangle that holds the centre sets the pixel; a later polygon covering the
          // same pixel overwrites it.
          break;
        }
      }
    }
  }
  return true;
}

void UnfoldImage::WriteFile(const Atlas::FS_Locator& file) const {
  Atlas::FS_Locator target(file);
  target.SetKind(Atlas::MakeFourCC("TWDI"));
  VideoImage::Vid_Output output(target);
  output.BeginWrite(width, height, 32, 0.0f);
  std::vector<std::uint32_t> row(std::size_t(width), 0u);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint32_t g = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
      // The grey goes into the three low bytes below a full top byte: 0x80 becomes 0xFF808080.
      row[std::size_t(x)] = 0xFF000000u | g << 16 | g << 8 | g;
    }
    output.WriteRows(row.data(), 1, std::ptrdiff_t(width) * 4);
  }
  output.EndWrite();
}
