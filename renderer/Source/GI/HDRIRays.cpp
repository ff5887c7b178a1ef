/*
 * Turns an environment map into the base rays of HDRI ray arrays. InitArrayHDRI loads the map's
 * sides, MkFloatBuf gives their pixels an energy, SplitEnergy shares an array's rays among the
 * sides, and MakeRecords cuts a side into one region per ray. OutRayInfo makes a ray of each
 * region, with its summed colour and with a direction and corners found by Projector. The records
 * go into the array with room for glossy rays behind them; RayHDRI then decides for a given point
 * whether a ray counts.
 */
#include "renderer/Source/GI/HDRIRays.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>

#include "renderer/Source/BitDepth.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/EnergySplit.h"
#include "renderer/Source/GI/GlossyRays.h"
#include "renderer/Source/GI/RayArray.h"
#include "renderer/Source/HDRI/EnvironmentMaps.h"
#include "renderer/Source/HDRI/HDRMapValues.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/UMemory.h"

HDRISidePixels::~HDRISidePixels() { ReleaseMemoryBlock(pixels); }
HDRISideEnergy::~HDRISideEnergy() { ReleaseMemoryBlock(energy); }

namespace {

// Kinds that none of these three tests accepts are treated by Projector as flat maps placed by a
// matrix.
bool IsCylinder(std::int32_t kind) { return kind == 2 || kind == 10; }
bool IsSphere(std::int32_t kind) { return kind == 3 || kind == 7 || kind == 8 || kind == 11; }
bool IsCube(std::int32_t kind) { return kind == 4 || kind == 9; }

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Normalize(float v[3]) {
  const float l = std::sqrt(Dot(v, v));
  if (l > 0)
    for (int i = 0; i < 3; ++i) v[i] /= l;
}

void Orient(const EnvironmentMapGI* map, float v[3]) {
  // The result is written over the input, so the input is copied first.
  const float d[3] = {v[0], v[1], v[2]};
  for (int i = 0; i < 3; ++i) v[i] = Dot(map->orientation[i], d);
}

// The colour of one stored pixel, with a value that is not a number taken as 0.
void ReadPixel(const EnvironmentMapGI* map, const unsigned char* pixel, float rgb[3]) {
  float out[4] = {0, 0, 0, 0};
  DecodeMapPixel(map->buffer, pixel, out);
  for (int i = 0; i < 3; ++i) rgb[i] = std::isnan(out[i + 1]) ? 0.0f : out[i + 1];
}

// Maps point (u, v) of the side to a unit direction by the projection.
class Projector {
 public:
  Projector(const EnvironmentMapGI* map, std::int32_t side) : map_(map), side_(side) {
    const LRect& r = map->buffer->imageRect;
    w_ = r.width;
    h_ = r.height;
    if (!IsCylinder(map->kind) && !IsSphere(map->kind) && !IsCube(map->kind)) {
      // Only flat maps need the inverse placement; one that cannot be inverted is replaced by the
      // identity.
      RMatrix4 inverse;
      if (!InvertRMatrix4(&inverse, &map->placement)) IdentityRMatrix4(&inverse);
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) inverse_[i][j] = inverse[i][j];
    }
  }

  void Direction(float u, float v, float out[3]) const {
    const std::int32_t kind = map_->kind;
    if (IsCylinder(kind) || IsSphere(kind)) {
      // Both forms give the height y on the unit sphere, falling as v goes down the image. For a
      // cylinder with h_ = 100 and scaleV = 100, v = 25 gives 25 * 2 / 100 = 0.5. The clamp keeps
      // the root below real.
      float y = IsCylinder(kind) ? float(h_ / 2 - v) * 2 / map_->scaleV : std::sin((map_->verticalCentre - v) / map_->scaleV);
      y = std::clamp(y, -1.0f, 1.0f);
      const float r = std::sqrt(1 - y * y);
      const float a = (u - float(w_ / 2)) / map_->scaleU;
      out[0] = r * std::sin(a);
      out[1] = y;
      out[2] = r * std::cos(a);
      Normalize(out);
      Orient(map_, out);
    } else if (IsCube(kind)) {
      CubePoint2Vector(side_, u, v, w_, h_, out);
      Normalize(out);
      Orient(map_, out);
    } else {
      const double p[3] = {double(u) / map_->scaleU, double(v) / map_->scaleV, 0};
      double q[3];
      // A row vector times the matrix, with the translation in row 3. A result of length 0 stays a
      // zero vector.
      for (int j = 0; j < 3; ++j) q[j] = p[0] * inverse_[0][j] + p[1] * inverse_[1][j] + p[2] * inverse_[2][j] + inverse_[3][j];
      const double l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
      for (int j = 0; j < 3; ++j) out[j] = float(l > 0 ? q[j] / l : q[j]);
    }
  }

 private:
  const EnvironmentMapGI* map_;
  std::int32_t side_;
  std::int32_t w_ = 0, h_ = 0;
  double inverse_[4][4] = {};
};

}  // namespace

// Gives a point on a cube of half width w / 2, not yet a unit vector. Rows are scaled to the
// width, so a face that is not square still fills its side; the middle of side 0 gives (0, 0, w /
// 2).
void CubePoint2Vector(std::int32_t side, float u, float v, std::int32_t w, std::int32_t h, float out[3]) {
  const float half = float(w) / 2;
  const float vv = v * float(w) / float(h);
  switch (side) {
    case 0: out[0] = half - u; out[1] = half - vv; out[2] = half; break;
    case 1: out[0] = u - half; out[1] = half - vv; out[2] = -half; break;
    case 2: out[0] = -half; out[1] = half - vv; out[2] = u - half; break;
    case 3: out[0] = half; out[1] = half - vv; out[2] = u - half; break;
    case 4: out[0] = u - half; out[1] = half; out[2] = vv - half; break;
    default: out[0] = u - half; out[1] = -half; out[2] = half - vv; break;
  }
}

// Spreads n points over the image, x in even steps and y by the mirrored bits of k. For n = 4 on
// 100 by 100, k = 1 gives (37.5, 50) and k = 3 gives (87.5, 75).
void PlaneHammersley(std::int32_t k, std::int32_t n, std::int32_t w, std::int32_t h, float* x, float* y) {
  double r = 0, f = 0.5;
  for (std::uint32_t b = static_cast<std::uint32_t>(k); b; b >>= 1, f *= 0.5)
    if (b & 1) r += f;
  *x = float(double(w) * (k + 0.5) / n);
  *y = float(double(h) * r);
}

// The sine of the row's angle from the pole, since rows near a pole cover less of the sphere: row
// 0 weighs 0 and a middle row about 1. h must be the full image height even when fewer rows are
// loaded, or the angles would be stretched.
float HDRIRowWeight(std::int32_t kind, std::int32_t row, std::int32_t h) {
  if (kind != 3 && kind != 7 && kind != 8) return 1.0f;
  const double c = std::cos(std::numbers::pi * row / (h - 0.5));
  return std::sqrt(std::max(0.0f, float(1 - c * c)));
}

// The energy of a pixel is its brightest channel times the row weight. The caller owns the block;
// null means that there was no memory.
float* MkFloatBuf(const HDRISidePixels& side, const EnvironmentMapGI* map, std::int32_t sideIndex) {
  const MapBuffer* buffer = map->buffer;
  const std::int32_t w = side.rect.width, hr = side.rect.height, h = buffer->imageRect.height;
  const std::uint64_t count = std::uint64_t(std::max(w, 0)) * std::uint64_t(std::max(hr, 0));
  auto* energy = static_cast<float*>(AllocateMemoryBlock(count * sizeof(float)));
  if (!energy) return nullptr;
  HDROptions* options = buffer->hdri;
  const std::int32_t floorOff = options ? options->floorOff : 0;
  // Set to 0 while the pixels are read and put back below; a return added in between would leave
  // the shared options changed.
  if (options) options->floorOff = 0;
  // Every sum the split forms over the image (and the sum of its row and
  // column totals) stays finite however bright the pixels and high the ceiling.
  const float most = FLT_MAX / 4 / float(std::max<std::uint64_t>(count, 1));
  const std::int64_t px = Depth2PixelSizeBytes(std::int32_t(buffer->depth));
  // Cube pixels below the horizon cut get no energy, while InitArrayHDRI shortens the image for
  // kinds 7 and 8. A cut of -1 means none.
  const bool cut = map->kind == 9 && map->horizonCut > -1;
  for (std::int32_t i = 0; i < hr; ++i) {
    const float weight = HDRIRowWeight(map->kind, i, h);
    float* out = energy + std::int64_t(i) * w;
    const unsigned char* row = side.pixels + std::int64_t(i) * w * px;
    for (std::int32_t j = 0; j < w; ++j) {
      if (cut) {
        float d[3];
        CubePoint2Vector(sideIndex, float(j), float(i), w, h, d);
        Normalize(d);
        if (d[1] < map->horizonCut) {
          out[j] = 0;
          continue;
        }
      }
      float rgb[3];
      ReadPixel(map, row + j * px, rgb);
      out[j] = std::min(std::max({rgb[0], rgb[1], rgb[2]}) * weight, most);
    }
  }
  if (options) options->floorOff = floorOff;
  return energy;
}

// Shares n rays by energy. Totals of 5, 3 and 3 with n = 10 give 4, 2 and 2 after truncation; the
// two left go one by one to the side with the fewest rays per energy, on a tie the later one,
// which ends in 4, 3 and 3. With several sides the totals must be above 0.
void SplitEnergy(TVector<HDRISideEnergy>& sides, std::int32_t n) {
  const std::uint32_t count = sides.Count();
  if (count == 0) return;
  if (count == 1) {
    sides[0].rays = n;
    return;
  }
  double total = 0;
  for (const HDRISideEnergy& s : sides) total += s.total;
  std::int32_t given = 0;
  for (HDRISideEnergy& s : sides) {
    s.rays = static_cast<std::int32_t>(double(n) / total * s.total);
    given += s.rays;
  }
  for (; given < n; ++given) {
    std::uint32_t best = 0;
    double least = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const double ratio = double(sides[i].rays) / sides[i].total;
      if (i == 0 || ratio <= least) {
        least = ratio;
        best = i;
      }
    }
    ++sides[best].rays;
  }
}

// Finds the largest light, weighted by the cosine, that a cone about a record's direction
// collects. Directions within 15 degrees of one already tried are skipped as centres, so the
// result is close to the maximum but may fall short of it. -1 means no records or no memory, while
// a black map gives 0.
float GetEnergyUnit(const TVector<CRayInfo>& records, float coneCos) {
  const std::uint32_t n = records.Count();
  float result = -1;
  if (n == 0) return result;
  auto* marks = static_cast<std::uint8_t*>(AllocateMemoryBlock(n));
  if (!marks) return result;
  std::memset(marks, 0, n);
  const float near = float(std::cos(std::numbers::pi / 12));
  for (std::uint32_t i = 0; i < n; ++i) {
    if (marks[i]) continue;
    const float* seed = records[i].localDirection;
    float sum = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
      const float d = Dot(seed, records[k].localDirection);
      if (d >= coneCos) {
        const float* c = records[k].hdriColour;
        sum += std::max({c[0], c[1], c[2]}) * d;
      }
      if (d > near) marks[k] = 1;
    }
    marks[i] = 1;
    result = std::max(result, sum);
  }
  ReleaseMemoryBlock(marks);
  return result;
}

// Appends one record per cell in the order of the cells, which lets the second loop pair
// records[i] with cells[i - first]. False means that an append failed; records added before it
// stay in the list.
bool OutRayInfo(const CRayArray*, const EnvironmentMapGI* map, std::int32_t sideIndex, const HDRISidePixels& side,
                const EnergySample* cells, std::int32_t cellCount, TVector<CRayInfo>& records) {
  if (cellCount <= 0) return true;
  const std::uint32_t first = records.Count();
  const std::int32_t w = side.rect.width, hr = side.rect.height, h = map->buffer->imageRect.height;
  const std::int64_t px = Depth2PixelSizeBytes(std::int32_t(map->buffer->depth));
  const Projector projector(map, sideIndex);
  for (std::int32_t c = 0; c < cellCount; ++c) {
    const EnergySample& cell = cells[c];
    CRayInfo ray;
    std::memset(&ray, 0, sizeof ray);
    // Cells lie in the side's image; the clamp only guards the reads.
    const std::int32_t left = std::clamp(std::int32_t(cell.x - cell.halfWidth), 0, w);
    const std::int32_t top = std::clamp(std::int32_t(cell.y - cell.halfHeight), 0, hr);
    const std::int32_t right = std::clamp(std::int32_t(cell.x + cell.halfWidth), left, w);
    const std::int32_t bottom = std::clamp(std::int32_t(cell.y + cell.halfHeight), top, hr);
    double area = 0, colour[3] = {0, 0, 0};
    for (std::int32_t y = top; y < bottom; ++y) {
      // Colour and area take the same row weight, so that their quotient below is a mean.
      const float weight = HDRIRowWeight(map->kind, y, h);
      area += double(right - left) * weight;
      const unsigned char* row = side.pixels + (std::int64_t(y) * w + left) * px;
      for (std::int32_t x = left; x < right; ++x, row += px) {
        float rgb[3];
        ReadPixel(map, row, rgb);
        for (int k = 0; k < 3; ++k) colour[k] += double(rgb[k]) * weight;
      }
    }
    for (int k = 0; k < 3; ++k) ray.hdriColour[k] = float(colour[k]);
    ray.hdriEnergy = float(area);
    if (!records.Append(ray)) return false;
  }
  for (std::uint32_t i = first; i < records.Count(); ++i) {
    CRayInfo& ray = records[i];
    const EnergySample& cell = cells[i - first];
    const float hw = cell.halfWidth, hh = cell.halfHeight;
    projector.Direction(cell.x, cell.y, ray.localDirection);
    // Listed around the cell, because SquareHDRI takes neighbours in the list as the region's
    // edges.
    const float corners[4][2] = {
        {cell.x - hw, cell.y + hh}, {cell.x + hw, cell.y + hh}, {cell.x + hw, cell.y - hh}, {cell.x - hw, cell.y - hh}};
    // Becomes the cosine of the narrowest cone about the ray that holds the corners; SquareHDRI
    // rules out far regions with it.
    float coneCos = 1;
    for (int k = 0; k < 4; ++k) {
      projector.Direction(corners[k][0], corners[k][1], ray.hdriCorners[k]);
      coneCos = std::min(coneCos, Dot(ray.hdriCorners[k], ray.localDirection));
    }
    coneCos = std::min(coneCos, Dot(ray.localDirection, ray.localDirection));
    ray.hdriConeCos = coneCos;
    ray.hdriConeSin = std::sqrt(std::max(0.0f, 1 - coneCos * coneCos));
    // Corners that map to one direction (at a pole) are squeezed out.
    int kept = 1;
    for (int k = 1; k < 4; ++k) {
      const float* a = ray.hdriCorners[k];
      const float* b = ray.hdriCorners[kept - 1];
      const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
      if (std::sqrt(Dot(d, d)) < 1e-5f) continue;
      // Moves the corner down over a dropped one; with none dropped it is in place already.
      if (kept != k) std::memcpy(ray.hdriCorners[kept], a, sizeof(float[3]));
      ++kept;
    }
    ray.hdriFourCorners = kept == 4;
  }
  double sum = 0;
  for (std::uint32_t i = first; i < records.Count(); ++i) {
    CRayInfo& ray = records[i];
    const float* c = ray.hdriColour;
    // A cell of weight 0 (in row 0 of a latitude-weighted map) has no
    // luminance rather than 0 / 0.
    ray.hdriWeight = ray.hdriEnergy > 0 ? (0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]) / ray.hdriEnergy : 0.0f;
    sum += ray.hdriEnergy;
  }
  // Scales the areas to a mean of 1 over the side: 10 and 30 become 0.5 and 1.5. This must follow
  // the loop above, which divides by the raw area.
  const double mean = sum / cellCount;
  if (mean > 0)
    for (std::uint32_t i = first; i < records.Count(); ++i) records[i].hdriEnergy = float(records[i].hdriEnergy / mean);
  return true;
}

// The directions serve as world directions unchanged, without a turn into the point's frame. A ray
// is rejected when it is below or close to the geometric surface, or outside the sky cone about
// the shading normal.
void RayHDRI(const CRayArray* array, CRayInfo* ray) {
  std::memcpy(ray->worldDirection, ray->localDirection, sizeof ray->worldDirection);
  ray->rejected = Dot(ray->worldDirection, array->geometricNormal) < 0.03f ||
                  Dot(ray->worldDirection, array->shadingNormal) < array->hdriMinCos;
}

namespace {

// The ray records of one array: each side cut into as many regions as it has rays.
bool MakeRecords(const CRayArray* array, const EnvironmentMapGI* map, const TVector<HDRISidePixels>& pixels,
                 const TVector<HDRISideEnergy>& energies, TVector<CRayInfo>& records) {
  // The index s also picks the side's pixels, so both lists must run in step.
  for (std::uint32_t s = 0; s < energies.Count(); ++s) {
    const HDRISideEnergy& side = energies[s];
    const std::int32_t n = side.rays;
    if (n <= 0) continue;
    CEnergySplit split;
    LRect rect;
    SetLRect(&rect, 0, 0, side.rect.width, side.rect.height);
    if (!split.SetImage(side.energy, rect)) return false;
    CEnergyRegion* root = split.MakeRootRegion();
    if (!root || !root->SetPointCount(n)) return false;
    for (std::int32_t k = 0; k < n; ++k) {
      EnergySample& p = root->points[k];
      PlaneHammersley(k, n, rect.width, rect.height, &p.x, &p.y);
      p.energy = p.share = -1;
    }
    if (split.SplitRegions()) {
      if (!OutRayInfo(array, map, std::int32_t(s), pixels[s], split.Output(), split.OutputCount(), records))
        return false;
      continue;
    }
    // The split also fails on a side without energy, so the abort state tells an error from a
    // black side.
    if (UEAborted()) return false;
    // A black side has no energy to share: its rays look at the side's
    // middle and bring no light.
    TVector<EnergySample> dark;
    if (!dark.SetCapacity(std::uint32_t(n))) return false;
    const float w = 0.5f * float(rect.width), h = 0.5f * float(rect.height);
    for (std::int32_t k = 0; k < n; ++k) dark.Append(EnergySample{w, h, w, h, 0, 0});
    if (!OutRayInfo(array, map, std::int32_t(s), pixels[s], dark.Data(), n, records)) return false;
  }
  return true;
}

}  // namespace

// Returns false on failure; arrays handled before it keep their new rays and the rest their old
// ones. Arrays that ask for no rays are left as they are.
bool InitArrayHDRI(EnvironmentMapGI* map, TVector<CRayArray>& arrays, const CBufferGI* buffer) {
  MapBuffer* image = map->buffer;
  if (HDROptions* options = image->hdri) {
    options->modulate = 1;
    options->knee = 1.0f;
  }
  const std::uint32_t sides = std::max<std::uint32_t>(image->faceCount, 1);
  TVector<HDRISidePixels> pixels;
  TVector<HDRISideEnergy> energies;
  if (!pixels.SetCapacity(sides) || !energies.SetCapacity(sides)) return false;
  LRect rect = image->imageRect;
  if ((map->kind == 7 || map->kind == 8) && map->horizonCut > -1) {
    // Rows below the cut are not loaded: 200 rows with a cut of 0 leave 100, with a cut of 0.5
    // they leave 50. At least one row stays.
    rect.height = std::max(1, std::int32_t(float(rect.height) * 0.5f * (1 - map->horizonCut)));
    rect.bottom = rect.top + rect.height;
  }
  if (rect.width < 1 || rect.height < 1) return false;
  for (std::uint32_t s = 0; s < sides; ++s) {
    unsigned char* data = LoadMapBuffer(image, std::int32_t(s), &rect);
    if (!data) return false;
    // The record owns the block from here, whether or not it joins the list.
    if (!pixels.Append(HDRISidePixels(rect, data))) return false;
    float* energy = MkFloatBuf(pixels[s], map, std::int32_t(s));
    if (!energy) return false;
    if (!energies.Append(HDRISideEnergy(rect, energy))) return false;
    // A single side takes all rays without its total being read. The lower bound keeps SplitEnergy
    // from dividing by 0 when sides are black.
    if (sides > 1) {
      double total = 0;
      for (std::int64_t i = 0, n = std::int64_t(rect.width) * rect.height; i < n; ++i) total += energy[i];
      energies[s].total = std::max(float(total), 1e-4f);
    }
  }
  const GIBufferSettings& settings = buffer->settings;
  for (CRayArray& array : arrays) {
    const std::int32_t n = array.requestedCount;
    if (n == 0) continue;
    SplitEnergy(energies, n);
    TVector<CRayInfo> records;
    if (!records.SetCapacity(std::uint32_t(n))) return false;
    if (!MakeRecords(&array, map, pixels, energies, records)) return false;
    // The cone angle is the full opening: 180 degrees give a half angle of 90 and a cosine of 0.
    const float coneCos = float(std::cos(settings.coneAngle * (std::numbers::pi / 2) / 180));
    const float unit = GetEnergyUnit(records, coneCos);
    if (unit < 0) return false;
    // Set before GetNumGlossy, which scales a secondary array's count by it.
    array.baseCount = n;
    GetNumGlossy(&array, settings, std::max(n, 10) == settings.rayCount);
    // AddGlossyRays writes right behind the base rays, so the block needs room for both.
    const std::uint64_t room = std::uint64_t(n) + std::uint64_t(std::max(array.glossyCount, 0));
    auto* rays = static_cast<CRayInfo*>(AllocateMemoryBlock(room * sizeof(CRayInfo)));
    if (!rays) return false;
    std::memset(rays, 0, room * sizeof(CRayInfo));
    std::memcpy(rays, records.Data(), std::min<std::uint64_t>(records.Count(), n) * sizeof(CRayInfo));
    // The old rays are released only once the new block is filled, so a failed allocation leaves
    // the array with its old ones.
    ReleaseMemoryBlock(array.rays);
    array.rays = rays;
    array.hdriNormaliser = unit;
    array.hdriMinCos = coneCos;
    array.hdriMode = 1;
    array.hdriScale = settings.skyIntensity;
    // Borrowed from the image, which has to live as long as the arrays use it.
    array.hdriMap = image->hdri;
  }
  return true;
}
