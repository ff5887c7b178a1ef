// 'GENM': one grain for every pixel of the current frame.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "base/pstring_ring.h"
#include "plugins/grains/source/grains_entry.h"
#include "plugins/grains/source/grains_frames.h"
#include "plugins/grains/source/grains_primitives.h"
#include "plugins/grains/source/grains_state.h"

namespace {

void Report(HostStatusBlock& status, std::int32_t current, float fraction) {
  status.current = current;
  status.fraction = fraction;
  GrainsCallHostSticky(kHost_STAT, sizeof status, &status);
}

void Copy(double out[3], const GrainVec& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// The three frames of a generation as the grains sample them.
struct Frames {
  const ImageGrainsWork* work;
  GrainsFrameFormat current, previous, next;
  std::int32_t threshold;
};

struct Samples {
  double current, previous, next;
  std::uint8_t colour[4];
};

// A neighbour of another size than the current frame shows no motion.
Samples Sample(const Frames& f, std::int32_t i, std::int32_t n) {
  Samples s;
  s.colour[0] = s.colour[1] = s.colour[2] = s.colour[3] = 255;
  s.previous = s.next = 0;
  const bool previousFits = f.previous.valid && f.previous.width == f.current.width && f.previous.height == f.current.height;
  const bool nextFits = f.next.valid && f.next.width == f.current.width && f.next.height == f.current.height;
  if (previousFits) s.previous = SamplePixel(f.previous, f.work->previous, i, n, f.threshold, s.colour);
  if (nextFits) s.next = SamplePixel(f.next, f.work->next, i, n, f.threshold, s.colour);
  // All three calls write the same colour array, so the current frame goes last: where the sampler
  // sets a colour, the grain takes the current pixel's and not a neighbour's.
  s.current = SamplePixel(f.current, f.work->current, i, n, f.threshold, s.colour);
  if (!previousFits) s.previous = s.current;
  if (!nextFits) s.next = s.current;
  return s;
}

GrainVec Through(const GrainVec& v, const double m[16]) {
  const double in[3] = {v.x, v.y, v.z};
  double out[3];
  GrainsTransformPoint(in, m, out);
  return {out[0], out[1], out[2]};
}

// 'ADDV' with P through M3 in the position field and Q through M5 in the
// blur field, as the host reads them; 0 when nothing was added.
std::int32_t AddGrainVertex(const std::uint8_t colour[4], const GrainVec& normal, const GrainVec& position,
                            const GrainVec& second, const GrainVec& local) {
  // Once a host call of this generation has failed, no more vertices are sent. 0 doubles as the
  // failure value, and the callers abandon the grain when they see it.
  if (gGrains.LastCallbackResult != 0) return 0;
  const ImageGrainsWork& w = *gGrains.work;
  HostAddVertexBlock b{};
  Copy(b.position, Through(position, w.matrix[3]));
  std::memcpy(b.colour, colour, 4);
  Copy(b.normal, Through(normal, w.matrix[4]));
  Copy(b.positionAgain, Through(second, w.matrix[5]));
  Copy(b.texture, local);
  if (GrainsCallHostSticky(kHost_ADDV, sizeof b, &b) != 0) return 0;
  return b.index;
}

void AddGrainFace(const std::uint8_t colour[4], int count, const std::int32_t index[4]) {
  HostAddFaceBlock b{};
  std::memcpy(b.colour, colour, 4);
  b.vertexCount = std::int16_t(count);
  // All four slots are copied whatever the count. The callers zero the array first, so a triangle
  // sends 0 in its last slot and not the table's -1.
  std::memcpy(b.index, index, sizeof b.index);
  GrainsCallHostSticky(kHost_ADDF, sizeof b, &b);
}

// Centres the grid on the origin and reverses the rows, so the highest n gets the lowest z. With
// width 4, i from 0 to 3 gives x from -2 to 1; with height 4, n = 3 gives z = -2 and n = 0 gives
// 1. Dividing by 2.0 keeps the half of odd sizes: width 5 starts at -2.5.
GrainVec Centre(std::int32_t i, std::int32_t n, std::int32_t width, std::int32_t height) {
  return {i - width / 2.0, 0, height - n - 1 - height / 2.0};
}

void BuildPrimitiveGrain(const Frames& frames, const GrainFactors& factors, const TDPrimitive& shape, std::int32_t i,
                         std::int32_t n) {
  const GrainVec c = Centre(i, n, frames.current.width, frames.current.height);
  const Samples s = Sample(frames, i, n);
  // A value of 0 leaves a gap in the mesh: the host gets nothing for this pixel.
  if (s.current == 0) return;
  // Maps the shape's 0-based vertex numbers to the host's indices. The largest tables, those of
  // the two cubes, have 20 vertices; a shape with more than 32 would run past the end.
  std::int32_t host[32];
  for (int v = 0; v < shape.VertexCount(); ++v) {
    const GrainVertexOut out = shape.EmitVertex(c, v, s.current, s.previous, s.next, true, factors);
    host[v] = AddGrainVertex(s.colour, out.normal, out.position, out.secondPosition, out.local);
    // Faces wait until every vertex has its index, so giving up here leaves no face with an unset
    // corner.
    if (host[v] == 0) return;
  }
  for (int f = 0; f < shape.FaceCount(); ++f) {
    const GrainFace face = shape.FaceAt(f);
    std::int32_t index[4] = {};
    for (int k = 0; k < face.count; ++k) index[k] = host[face.v[k]];
    AddGrainFace(s.colour, face.count, index);
  }
}

// Filled once per generation, so the two matrices are not inverted again for every pixel.
struct ChildGroup {
  PlugInObjectId group;
  std::int32_t vertices, faces;
  double inversePlacement[16], inverseNormals[16];
};

// The child's vertices placed on the grain, its faces through the numbers
// the host answered for them (the host need not number them one after
// another).
void BuildChildCopyGrain(const Frames& frames, const GrainFactors& factors, const ChildGroup& child, std::int32_t i,
                         std::int32_t n, std::vector<std::int32_t>& host) {
  // Only PlaceVertex is used, which none of the shapes overrides, so the plane serves for any
  // child.
  static const TDPrimitive& placer = GrainPrimitive(kGrainPlane);
  const GrainVec c = Centre(i, n, frames.current.width, frames.current.height);
  const Samples s = Sample(frames, i, n);
  if (s.current == 0) return;
  const bool motion = (gGrains.work->generateFlags & kGenerateBlur) != 0;
  // Entry k - 1 will hold the host's index of child vertex k. The vector is shared by all grains,
  // so the entries of the grain before must go first.
  host.clear();
  for (std::int32_t k = 1; k <= child.vertices; ++k) {
    HostVertexBlock v{};
    v.group = child.group;
    v.number = k;
    if (GrainsCallHostSticky(kHost_GETV, sizeof v, &v) != 0) return;
    const GrainVec normal = Through({v.normal[0], v.normal[1], v.normal[2]}, child.inverseNormals);
    const GrainVec u = Through({v.position[0], v.position[1], v.position[2]}, child.inversePlacement);
    const GrainVec p = placer.PlaceVertex(c, u, s.current, factors);
    const GrainVec q = motion ? GrainSecondPosition(p, placer.PlaceVertex(c, u, s.previous, factors),
                                                    placer.PlaceVertex(c, u, s.next, factors))
                              : p;
    const std::int32_t index = AddGrainVertex(v.colour, normal, p, q, p);
    if (index == 0) return;
    host.push_back(index);
  }
  for (std::int32_t f = 1; f <= child.faces && gGrains.LastCallbackResult == 0; ++f) {
    HostFaceBlock face{};
    face.group = child.group;
    face.number = f;
    if (GrainsCallHostSticky(kHost_GETF, sizeof face, &face) != 0) return;
    // The index array has four slots; a face with another corner count is skipped and the rest of
    // the child is still copied.
    if (face.vertexCount < 1 || face.vertexCount > 4) continue;
    std::int32_t index[4] = {};
    bool inside = true;
    for (int k = 0; k < face.vertexCount; ++k) {
      const std::int32_t corner = face.index[k];
      // One corner out of range drops the whole face: with 8 vertices, corner 0 or 9 clears the
      // flag, and no later corner is looked up.
      inside = inside && corner >= 1 && corner <= std::int32_t(host.size());
      if (inside) index[k] = host[std::size_t(corner - 1)];
    }
    if (inside) AddGrainFace(face.colour, face.vertexCount, index);
  }
}

void BuildGrains(const Frames& frames, const GrainFactors& factors, std::int32_t shape, const ChildGroup* child) {
  const std::int32_t width = frames.current.width, height = frames.current.height;
  const std::int32_t total = width * height;
  HostStatusBlock status{};
  CToCountedString(status.secondLine, "Point");
  CToCountedString(status.firstLine, "Creating Mesh");
  status.maximum = total;
  Report(status, 0, 0.0f);
  const TDPrimitive& primitive = GrainPrimitive(shape);
  // Without a child, this shape value gets whatever GrainPrimitive returns for it.
  const bool copy = shape == kGrainChildCopy && child;
  std::vector<std::int32_t> table;
  std::int32_t count = 0;
  for (std::int32_t n = height - 1; n >= 0 && gGrains.LastCallbackResult == 0; --n) {
    for (std::int32_t i = 0; i < width && gGrains.LastCallbackResult == 0; ++i) {
      if (copy)
        BuildChildCopyGrain(frames, factors, *child, i, n, table);
      else
        BuildPrimitiveGrain(frames, factors, primitive, i, n);
      // Pixels of value 0 count too, so the count ends at the total. In a 4 by 2 frame the second
      // pixel gives 2 / 8 = 0.25. An empty frame never reaches the division.
      ++count;
      if (std::int32_t(status.nextUpdate) <= 0) Report(status, count, float(count) / float(total));
    }
  }
  if (gGrains.LastCallbackResult == 0) Report(status, total, 1.0f);
}

}  // namespace

std::int32_t ImageGrainsGenerate(std::uint32_t, void* record) {
  auto* r = static_cast<PlugInGenerateModelRecord*>(record);
  if (const std::int32_t e = ImageGrainsEnsureInstance(r->header, false, false)) return e;
  GrainsRefreshState(r->header);
  ImageGrainsWork& w = *gGrains.work;
  const ImageGrainsParams& p = *gGrains.params;
  w.generateFlags = r->flags;
  // A result left from an earlier call would keep the loops of BuildGrains from starting.
  gGrains.LastCallbackResult = 0;
  // The values are matched by position and are easy to swap unnoticed, so this order must follow
  // the members of GrainFactors.
  const GrainFactors factors{p.widthFactor, p.depthFactor, p.spacingX, p.heightScale, p.spacingZ};
  // A stored record may hold any double; such a grain has no place.
  for (const double f : {factors.widthFactor, factors.depthFactor, factors.spacingX, factors.heightScale,
                         factors.spacingZ})
    if (!std::isfinite(f)) return kPlugInBadRecordErr;
  if (w.noImage) return 0;
  Frames frames{&w, GrainsFormatOf(&w, w.current), GrainsFormatOf(&w, w.previous), GrainsFormatOf(&w, w.next),
                p.threshold};
  // Only frames this process read are sampled.
  if (!frames.current.valid) return 0;
  w.timeBefore = w.time - w.timeStep;
  w.timeNow = w.time;
  w.timeAfter = w.time + w.timeStep;

  ChildGroup child{};
  bool haveChild = false;
  if (r->groupCount >= 1) {
    HostGroupBlock g{};
    g.selector = 1;
    // A failure here only leaves haveChild false, and the generation goes on without a child.
    if (GrainsCallHost(kHost_GETG, sizeof g, &g) == 0) {
      child.group = g.group;
      child.vertices = g.vertexCount;
      child.faces = g.faceCount;
      Matrix4InvertAffine(w.matrix[0], child.inversePlacement);
      Matrix4InvertAffine(w.matrix[1], child.inverseNormals);
      haveChild = true;
    }
  }
  BuildGrains(frames, factors, p.shape, haveChild ? &child : nullptr);
  return gGrains.LastCallbackResult;
}
