#include "animator/display/drawing/seam_splitter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_color_list.h"
#include "animator/display/vertex/vertex_list.h"

namespace {

// How near to 0 or 1 a longitude counts as on the seam.
constexpr double kOnSeam = 1e-6;
// How near to the axis, as an angle seen from the centre, a corner counts
// as on it.
constexpr double kOnAxis = 1e-6;

struct Crossing {
  std::int32_t a, b;  // the edge's corners, in walking order
  double ua, ub;
};

bool NearSeam(double u) { return u < kOnSeam || std::fabs(1 - u) < kOnSeam; }

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void Cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// Twice the area of the triangle p, q, r.
double TwiceArea(const double p[3], const double q[3], const double r[3]) {
  const double e[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  const double f[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
  double c[3];
  Cross(e, f, c);
  return Length(c);
}

}  // namespace

std::int32_t SeamSplitter::AddSlot() {
  // Never more than twelve slots are asked for; the bound only keeps a
  // mistake from writing past the scratch.
  if (count_ >= kSlots) return kSlots - 1;
  slots_[std::size_t(count_)] = SeamVertex{};
  return count_++;
}

void SeamSplitter::AddOutput(const std::int32_t* corners, std::int32_t n) {
  if (n < 2) return;
  if (n >= 5) {
    const std::int32_t triangle[3] = {corners[0], corners[1], corners[2]};
    AddOutput(triangle, 3);
    std::int32_t rest[kSlots];
    rest[0] = corners[0];
    for (std::int32_t k = 2; k < n && k - 1 < kSlots; ++k) rest[k - 1] = corners[k];
    AddOutput(rest, n - 1);
    return;
  }
  if (outputCount_ >= kMaxOutputs) return;
  Output& o = outputs_[std::size_t(outputCount_++)];
  o.count = n;
  for (std::int32_t k = 0; k < n; ++k) o.slots[k] = corners[k];
}

void SeamSplitter::WeightedPoint(const SeamVertex& slot, const double projected[][3], double out[3]) const {
  out[0] = out[1] = out[2] = 0;
  for (std::int32_t s = 0; s < slot.sourceCount; ++s)
    for (int k = 0; k < 3; ++k) out[k] += slot.weights[s] * projected[slot.corners[s]][k];
}

bool SeamSplitter::PoleWeights(const double projected[][3], const double pole[3], std::int32_t a, std::int32_t b,
                               std::int32_t c, double weights[3]) const {
  const double g = TwiceArea(projected[a], projected[b], projected[c]);
  if (g < 1e-6) return false;
  // Each corner weighs the area of the sub-triangle opposite it; outside
  // the triangle the areas add up to more than the whole.
  const double wb = TwiceArea(pole, projected[c], projected[a]) / g;
  const double wc = TwiceArea(pole, projected[a], projected[b]) / g;
  if (wb + wc > 1.000001) return false;
  const double wa = TwiceArea(pole, projected[b], projected[c]) / g;
  if (wa + wb + wc > 1.000001) return false;
  weights[0] = std::max(1 - wb - wc, 0.0);
  weights[1] = wb, weights[2] = wc;
  return true;
}

std::int32_t SeamSplitter::OutputVertexCount() const {
  std::int32_t n = 0;
  for (std::int32_t o = 0; o < outputCount_; ++o) n += outputs_[std::size_t(o)].count;
  return n;
}

bool SeamSplitter::Split(const PolygonView& polygon, const VertexList& positions, const ProjectionParams& params,
                         VertexList* uvs) {
  count_ = outputCount_ = 0;
  const std::int32_t n = polygon.vertexCount;
  if (n < 2 || n > 4 || !polygon.indices) return false;

  // The corners in projection space and their longitudes.  A corner on
  // the axis has none: for finding the crossings it takes the longitude of
  // the next corner off the axis, so that an edge into it crosses where
  // the edge past it would.
  double projected[4][3];
  double u[4];
  bool axis[4];
  std::int32_t axisCount = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    double p[4];
    positions.Get(polygon.indices[i], p);
    double x = float(p[0]), y = float(p[1]), z = float(p[2]);
    params.TransformPoint(x, y, z);
    projected[i][0] = x, projected[i][1] = y, projected[i][2] = z;
    u[i] = ProjectionLongitude(x, z);
    axis[i] = std::sqrt(x * x + z * z) <= kOnAxis * std::sqrt(x * x + y * y + z * z);
    axisCount += axis[i];
  }
  if (axisCount == n) return false;
  if (SplitAlongAxis(polygon, projected, params, uvs)) return true;
  for (std::int32_t i = 0; i < n; ++i)
    if (axis[i]) {
      std::int32_t j = (i + 1) % n;
      while (axis[j]) j = (j + 1) % n;
      u[i] = u[j];
    }

  // A line has one edge; a polygon closes on its first corner.
  Crossing crossings[2];
  std::int32_t crossingCount = 0;
  const std::int32_t edges = n == 2 ? 1 : n;
  for (std::int32_t i = 0; i < edges && crossingCount < 2; ++i) {
    const std::int32_t j = (i + 1) % n;
    if (std::fabs(u[j] - u[i]) > 0.5) crossings[crossingCount++] = {i, j, u[i], u[j]};
  }
  if (crossingCount == 0 && axisCount == 0) return false;

  for (std::int32_t i = 0; i < n; ++i) {
    SeamVertex& s = slots_[std::size_t(AddSlot())];
    s.sourceCount = 1;
    s.sources[0] = polygon.indices[i];
    s.corners[0] = i;
    s.weights[0] = 1;
    ProjectionUV(params, projected[i], s.point);
    s.onAxis = axis[i];
  }

  // Where a crossing meets a corner that corner is the seam (an edge into
  // the axis keeps one longitude up to it); elsewhere a vertex is put on
  // the edge where u reaches it.
  std::int32_t newSlots[2], newAfter[2], newCount = 0;
  double firstSeamPoint[3] = {0, 0, 0};
  for (std::int32_t c = 0; c < crossingCount; ++c) {
    const Crossing& x = crossings[c];
    if (axis[x.a] || (!axis[x.b] && NearSeam(x.ua))) {
      slots_[std::size_t(x.a)].onSeam = 1;
    } else if (axis[x.b] || NearSeam(x.ub)) {
      slots_[std::size_t(x.b)].onSeam = 1;
    } else {
      const double da = std::min(x.ua, 1 - x.ua), db = std::min(x.ub, 1 - x.ub);
      const double wa = db / std::max(da + db, 1e-6);
      const std::int32_t index = AddSlot();
      SeamVertex& s = slots_[std::size_t(index)];
      s.sourceCount = 2;
      s.sources[0] = polygon.indices[x.a], s.sources[1] = polygon.indices[x.b];
      s.corners[0] = x.a, s.corners[1] = x.b;
      s.weights[0] = wa, s.weights[1] = 1 - wa;
      double p[3];
      WeightedPoint(s, projected, p);
      if (newCount == 0)
        for (int k = 0; k < 3; ++k) firstSeamPoint[k] = p[k];
      ProjectionUV(params, p, s.point);
      s.onSeam = 1;
      newSlots[newCount] = index, newAfter[newCount] = x.a;
      ++newCount;
    }
  }

  std::int32_t snappable = count_;
  if (newCount == 0) {
    const std::int32_t corners[4] = {0, 1, 2, 3};
    AddOutput(corners, n);
    EmitUVs(params, snappable, uvs);
    return true;
  }
  if (n == 2) {
    const std::int32_t first[2] = {0, newSlots[0]}, second[2] = {newSlots[0], 1};
    AddOutput(first, 2);
    AddOutput(second, 2);
    EmitUVs(params, snappable, uvs);
    return true;
  }

  // The ring: the corners in order, each new seam vertex after the corner
  // its edge starts from.
  std::int32_t ring[6];
  std::int32_t m = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    ring[m++] = i;
    for (std::int32_t k = 0; k < newCount; ++k)
      if (newAfter[k] == i) ring[m++] = newSlots[k];
  }
  auto onSeam = [&](std::int32_t position) { return slots_[std::size_t(ring[position % m])].onSeam != 0; };

  if (crossingCount == 2) {
    std::int32_t k = 0;
    while (k < m && !onSeam(k)) ++k;
    std::int32_t l = k + 1;
    while (l < m && !onSeam(l)) ++l;
    std::int32_t piece[8], size = 0;
    for (std::int32_t p = k; p <= l && p < m; ++p) piece[size++] = ring[p];
    AddOutput(piece, size);
    size = 0;
    for (std::int32_t p = 0; p <= k && p < m; ++p) piece[size++] = ring[p];
    for (std::int32_t p = l; p < m; ++p) piece[size++] = ring[p];
    AddOutput(piece, size);
    EmitUVs(params, snappable, uvs);
    return true;
  }

  // One crossing: the polygon turns round a pole, where the projection's
  // axis passes through its plane.  The plane is taken from the projected
  // corners, so that the pole is found under any matrix.
  double normal[3] = {0, 0, 0};
  for (std::int32_t i = 0; i < n; ++i) {
    const double* a = projected[i];
    const double* b = projected[(i + 1) % n];
    normal[0] += (a[1] - b[1]) * (a[2] + b[2]);
    normal[1] += (a[2] - b[2]) * (a[0] + b[0]);
    normal[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  const double length = Length(normal);
  bool fan = false;
  double pole[3] = {0, 0, 0}, weights[3];
  std::int32_t triangle[3] = {0, 1, 2};
  // A corner on the axis is the pole already: no fan is built round it.
  if (axisCount == 0 && length > 0 && std::fabs(normal[1] / length) > 1e-6) {
    const double d = normal[0] * projected[0][0] + normal[1] * projected[0][1] + normal[2] * projected[0][2];
    pole[1] = d / normal[1];
    fan = PoleWeights(projected, pole, 0, 1, 2, weights);
    if (!fan && n == 4) {
      triangle[1] = 2, triangle[2] = 3;
      fan = PoleWeights(projected, pole, 0, 2, 3, weights);
    }
    const double gap[3] = {pole[0] - firstSeamPoint[0], pole[1] - firstSeamPoint[1], pole[2] - firstSeamPoint[2]};
    if (fan && Length(gap) < 1e-6) fan = false;
  }

  if (!fan) {
    std::int32_t k = 0;
    while (k < m && !onSeam(k)) ++k;
    const std::int32_t first[3] = {ring[k % m], ring[(k + 1) % m], ring[(k + 2) % m]};
    AddOutput(first, 3);
    std::int32_t rest[6], size = 0;
    for (std::int32_t p = k + 2; p <= k + m; ++p) rest[size++] = ring[p % m];
    AddOutput(rest, size);
    EmitUVs(params, snappable, uvs);
    return true;
  }

  const std::int32_t poleSlot = AddSlot();
  {
    SeamVertex& s = slots_[std::size_t(poleSlot)];
    s.sourceCount = 3;
    for (int k = 0; k < 3; ++k) {
      s.corners[k] = triangle[k];
      s.sources[k] = polygon.indices[triangle[k]];
      s.weights[k] = weights[k];
    }
    ProjectionUV(params, pole, s.point);
    s.onSeam = 1;
  }
  // The pole copies are not snapped: each carries the longitude of its
  // ring neighbour, the two at the seam 0 and 1.
  snappable = poleSlot;
  std::int32_t copies[6], extra = -1;
  for (std::int32_t k = 0; k < m; ++k) {
    const std::int32_t index = AddSlot();
    SeamVertex& c = slots_[std::size_t(index)];
    c = slots_[std::size_t(poleSlot)];
    c.onSeam = 0;
    double toward[3];
    WeightedPoint(slots_[std::size_t(ring[k])], projected, toward);
    double p[3];
    for (int a = 0; a < 3; ++a) p[a] = pole[a] * 0.99999 + toward[a] * 0.00001;
    ProjectionUV(params, p, c.point);
    copies[k] = index;
    if (onSeam(k) && k > 0 && extra < 0) {
      c.point[0] = slots_[std::size_t(ring[k - 1])].point[0] > 0.5f ? 1.0f : 0.0f;
      extra = AddSlot();
      SeamVertex& e = slots_[std::size_t(extra)];
      e = slots_[std::size_t(index)];
      e.point[0] = e.point[0] == 0.0f ? 1.0f : 0.0f;
    }
  }
  for (std::int32_t l = 0; l < m; ++l) {
    const std::int32_t next = (l + 1) % m;
    const std::int32_t start = onSeam(l) && extra >= 0 ? extra : copies[l];
    const std::int32_t quad[4] = {start, ring[l], ring[next], copies[next]};
    AddOutput(quad, 4);
  }
  EmitUVs(params, snappable, uvs);
  return true;
}

bool SeamSplitter::SplitAlongAxis(const PolygonView& polygon, const double projected[][3],
                                  const ProjectionParams& params, VertexList* uvs) {
  const std::int32_t n = polygon.vertexCount;
  // The plane's direction away from the axis: that of the corner farthest
  // from it.
  double dx = 0, dz = 0, farthest = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const double r = std::hypot(projected[i][0], projected[i][2]);
    if (r > farthest) farthest = r, dx = projected[i][0] / r, dz = projected[i][2] / r;
  }
  if (!(farthest > 0)) return false;
  // Each corner's signed distance from the axis along that direction, and
  // its side: 0 on the axis.
  double along[4];
  std::int32_t side[4];
  bool plus = false, minus = false;
  for (std::int32_t i = 0; i < n; ++i) {
    const double* p = projected[i];
    const double tolerance = kOnAxis * std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (std::fabs(p[0] * dz - p[2] * dx) > tolerance) return false;  // off the plane through the axis
    along[i] = p[0] * dx + p[2] * dz;
    side[i] = along[i] > tolerance ? 1 : along[i] < -tolerance ? -1 : 0;
    plus = plus || side[i] > 0, minus = minus || side[i] < 0;
  }
  if (!plus || !minus) return false;

  const double longitude[2] = {ProjectionLongitude(dx, dz), ProjectionLongitude(-dx, -dz)};
  std::int32_t pieces[2][kSlots];
  std::int32_t sizes[2] = {0, 0};
  // A slot of the piece (0 the direction's side, 1 the other) at the
  // weighted corners, with the piece's longitude.
  auto add = [&](int piece, std::int32_t a, double wa, std::int32_t b) {
    const std::int32_t index = AddSlot();
    SeamVertex& s = slots_[std::size_t(index)];
    s.sourceCount = wa < 1 ? 2 : 1;
    s.sources[0] = polygon.indices[a], s.sources[1] = polygon.indices[b];
    s.corners[0] = a, s.corners[1] = b;
    s.weights[0] = wa, s.weights[1] = 1 - wa;
    double p[3];
    WeightedPoint(s, projected, p);
    ProjectionUV(params, p, s.point);
    s.point[0] = float(longitude[piece]);
    pieces[piece][sizes[piece]++] = index;
  };
  const std::int32_t edges = n == 2 ? 1 : n;
  for (std::int32_t i = 0; i < n; ++i) {
    if (side[i] >= 0) add(0, i, 1, i);
    if (side[i] <= 0) add(1, i, 1, i);
    const std::int32_t j = (i + 1) % n;
    if (i < edges && side[i] * side[j] < 0) {
      // Where the edge meets the axis, in both pieces.
      const double wi = along[j] / (along[j] - along[i]);
      add(0, i, wi, j);
      add(1, i, wi, j);
    }
  }
  AddOutput(pieces[0], sizes[0]);
  AddOutput(pieces[1], sizes[1]);
  EmitUVs(params, count_, uvs);
  return true;
}

void SeamSplitter::EmitUVs(const ProjectionParams& params, std::int32_t snappable, VertexList* uvs) const {
  for (std::int32_t o = 0; o < outputCount_; ++o) {
    const Output& out = outputs_[std::size_t(o)];
    // The piece's side of the seam, from its first corner off the seam.
    float side = 0;
    for (std::int32_t k = 0; k < out.count; ++k) {
      const SeamVertex& s = slots_[std::size_t(out.slots[k])];
      if (!s.onSeam && !s.onAxis) {
        side = s.point[0] > 0.5f ? 1.0f : 0.0f;
        break;
      }
    }
    double uvw[4][3];
    double sum = 0;
    std::int32_t counted = 0;
    for (std::int32_t k = 0; k < out.count; ++k) {
      const std::int32_t index = out.slots[k];
      const SeamVertex& s = slots_[std::size_t(index)];
      uvw[k][0] = s.point[0], uvw[k][1] = s.point[1], uvw[k][2] = s.point[2];
      if (s.onSeam && index < snappable) uvw[k][0] = side;
      if (!s.onAxis) sum += uvw[k][0], ++counted;
    }
    for (std::int32_t k = 0; k < out.count; ++k) {
      if (slots_[std::size_t(out.slots[k])].onAxis) uvw[k][0] = counted ? sum / counted : side;
      double* c = uvw[k];
      if (params.kind == 2) {
        c[0] *= params.uScale;
        c[1] = c[1] * params.vScale + params.vOffset - 0.5 * (params.vScale - 1);
      } else if (params.kind == 3) {
        c[0] *= params.uScale;
        c[1] = 0.5 + params.vScale * c[1];
      }
      uvs->PushBack(c);
    }
  }
}

void SeamSplitter::EmitPolygons(PolygonSet* set, const PolygonView& split, std::int32_t base) const {
  static const std::array<std::uint8_t, 4> kWhite = {255, 255, 255, 255};
  // Copies: adding to the set may move the split polygon's parts.
  const std::array<std::uint8_t, 4> colour = split.colour ? *split.colour : kWhite;
  const Fxyz normal = split.normal ? *split.normal : Fxyz{};
  std::vector<std::int32_t> indices;
  for (std::int32_t o = 0; o < outputCount_; ++o) {
    const Output& out = outputs_[std::size_t(o)];
    indices.resize(std::size_t(out.count));
    for (std::int32_t k = 0; k < out.count; ++k) indices[std::size_t(k)] = base++;
    set->Add(indices, colour, split.flags & ~kPolygonHidden, normal);
  }
}

void SeamSplitter::InterpolateList(VertexList* list, bool normalise) const {
  for (std::int32_t o = 0; o < outputCount_; ++o) {
    const Output& out = outputs_[std::size_t(o)];
    for (std::int32_t k = 0; k < out.count; ++k) {
      const SeamVertex& s = slots_[std::size_t(out.slots[k])];
      double sum[3] = {0, 0, 0};
      for (std::int32_t i = 0; i < s.sourceCount; ++i) {
        double v[4];
        list->Get(s.sources[i], v);
        for (int a = 0; a < 3; ++a) sum[a] += s.weights[i] * v[a];
      }
      if (normalise) {
        const double length = Length(sum);
        if (length >= 1e-6)
          for (double& a : sum) a /= length;
      }
      list->PushBack(sum);
    }
  }
}

void SeamSplitter::InterpolateColours(VertexColorList* colours) const {
  for (std::int32_t o = 0; o < outputCount_; ++o) {
    const Output& out = outputs_[std::size_t(o)];
    for (std::int32_t k = 0; k < out.count; ++k) {
      const SeamVertex& s = slots_[std::size_t(out.slots[k])];
      float sum[4] = {0, 0, 0, 0};
      for (std::int32_t i = 0; i < s.sourceCount; ++i) {
        float c[4];
        colours->GetColor(s.sources[i], c);
        for (int a = 0; a < 4; ++a) sum[a] += float(s.weights[i]) * c[a];
      }
      colours->colours.push_back(0);
      colours->SetColor(std::int32_t(colours->colours.size()) - 1, sum[0], sum[1], sum[2], sum[3]);
    }
  }
}
