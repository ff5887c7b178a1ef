/*
 * Lays out ray directions for a cone around -y as rings and sectors of cells with two levels of
 * quarter cells, turns them to a point's normal and sums the light they bring into a colour and a
 * mean direction. Init or CopyFrom fills an array, InitRayMatr sets it to one point, GetRayInfo
 * turns and sifts a ray, and Result then sums the rays that passed, reading the light and the
 * rejected flag in the ray records. In HDRI mode the local directions are already world directions
 * and no frame is used.
 */
#include "renderer/Source/GI/RayArray.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/GlossyRays.h"
#include "renderer/Source/HDRI/HDRMapValues.h"

// Cells hold plain pointers into this store and Destroy hands none back, so it must outlive the
// arrays; while it is null, Init fails in CreateChild.
CChunkArray<CRayCell>* gRayCellStore = nullptr;

namespace {

constexpr float kTwoPi = float(2 * std::numbers::pi);

// The GI's generator: state x 1103515245 + 12345 (mod 2^32).
struct Generator {
  std::uint32_t state;
  float Next() {
    state = state * 1103515245u + 12345u;
    return float(double(state) / 4294967296.0);
  }
};

void Jitter(CRayCell* c, Generator& g) {
  const float u1 = g.Next(), u2 = g.Next();
  const float phi = c->phi[0] + (c->phi[1] - c->phi[0]) * u1;
  const float F = c->F[0] + (c->F[1] - c->F[0]) * u2;
  // F is the squared sine of the angle to the axis, so even draws in F and phi spread the
  // directions by the cosine. F = 0.25 gives r = 0.5 and y = -0.866.
  const float r = std::sqrt(F);
  c->direction[0] = r * std::cos(phi);
  // Summed ring steps can round F to just over 1, where the root would be NaN.
  c->direction[1] = -std::sqrt(std::max(0.0f, 1 - F));
  c->direction[2] = r * std::sin(phi);
}

void FreshCell(CRayCell* c) {
  std::memset(c, 0, sizeof *c);
  c->stamp = -1;
}

bool CreateChild(CRayCell* cell, Generator& g) {
  const float phiMid = (cell->phi[0] + cell->phi[1]) / 2, FMid = (cell->F[0] + cell->F[1]) / 2;
  float own = std::atan2(cell->direction[2], cell->direction[0]);
  if (own < 0) own += kTwoPi;
  const float ownF = 1 - cell->direction[1] * cell->direction[1];
  // Quarters run 0 for low phi and low F, 1 for high phi, 2 for both high, 3 for high F. A cell of
  // phi 0 to 1 and F 0 to 0.2 with its direction at phi 0.7, F 0.05 owns quarter 1.
  cell->ownQuadrant = own < phiMid ? (ownF < FMid ? 0 : 3) : (ownF < FMid ? 1 : 2);
  for (int q = 0; q < 4; ++q) {
    CRayCell* child = gRayCellStore ? gRayCellStore->Alloc() : nullptr;
    cell->children[q] = child;
    if (!child) return false;
    FreshCell(child);
    child->index = q;
    const bool highPhi = q == 1 || q == 2, highF = q >= 2;
    child->phi[0] = highPhi ? phiMid : cell->phi[0];
    child->phi[1] = highPhi ? cell->phi[1] : phiMid;
    child->F[0] = highF ? FMid : cell->F[0];
    child->F[1] = highF ? cell->F[1] : FMid;
    if (q == cell->ownQuadrant) {
      // The own quarter keeps the parent's direction, so a ray along it belongs to both cells.
      std::memcpy(child->direction, cell->direction, sizeof child->direction);
    } else {
      Jitter(child, g);
    }
  }
  return true;
}

// A copy of a cell's sub-cell tree out of the store.
bool CopyTree(CRayCell* cell) {
  for (CRayCell*& child : cell->children) {
    if (!child) continue;
    CRayCell* copy = gRayCellStore ? gRayCellStore->Alloc() : nullptr;
    if (!copy) {
      child = nullptr;
      return false;
    }
    *copy = *child;
    // Until the call below, the copy's children still point into the source tree.
    child = copy;
    if (!CopyTree(copy)) return false;
  }
  return true;
}

double Luminance(const float c[3]) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; }
bool Lit(const float c[3]) { return std::max({c[0], c[1], c[2]}) > 1e-4f; }
float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

CRayArray::CRayArray(CRayArray&& o) noexcept
    : requestedCount(o.requestedCount),
      baseCount(o.baseCount),
      glossyCount(o.glossyCount),
      rays(std::exchange(o.rays, nullptr)),
      hdriMode(o.hdriMode),
      hdriSeed(o.hdriSeed),
      hdriScale(o.hdriScale),
      hdriMinCos(o.hdriMinCos),
      hdriNormaliser(o.hdriNormaliser),
      hdriMap(o.hdriMap),
      threadIndex(o.threadIndex),
      rings(std::move(o.rings)),
      sectorStep(o.sectorStep),
      stamp(o.stamp),
      glossy(o.glossy) {
  // The copied back pointer still names o.
  glossy.owner = this;
  std::memcpy(frame, o.frame, sizeof frame);
  std::memcpy(geometricNormal, o.geometricNormal, sizeof geometricNormal);
  std::memcpy(shadingNormal, o.shadingNormal, sizeof shadingNormal);
}

void CRayArray::Destroy() {
  rings.SetCapacity(0);
  TVectorAllocator().release(rays);
  rays = nullptr;
  baseCount = glossyCount = 0;
}

std::int32_t CRayArray::Init(std::int32_t requested, float coneAngle, const GIBufferSettings& settings) {
  Destroy();
  hdriMode = 0;
  stamp = -1;
  // The cone angle is the full opening in degrees and h its half in radians. The ring count comes
  // to sqrt(h * n / 2 pi) with fractions from 0.2 rounded up: 180 degrees and n = 50 give 3.54, so
  // 4 rings of 12 sectors and 48 base rays, not 50.
  const float h = float(double(coneAngle) * std::numbers::pi / 360);
  const std::int32_t n = std::max(requested, 10);
  const float g = kTwoPi * h / float(n);
  // A plain reciprocal square root: every processor builds the same grid.
  const std::int32_t R = std::max(1, static_cast<std::int32_t>(h * (1.0f / std::sqrt(g)) + 0.8f));
  const std::int32_t S = n / R;
  baseCount = R * S;
  GetNumGlossy(this, settings, n == settings.rayCount);
  const std::uint64_t count = std::uint64_t(baseCount) + std::uint64_t(std::max(glossyCount, 0));
  rays = static_cast<CRayInfo*>(TVectorAllocator().allocate(count * sizeof(CRayInfo)));
  if (!rays) return baseCount = glossyCount = 0;
  std::memset(rays, 0, count * sizeof(CRayInfo));
  sectorStep = kTwoPi / float(S);
  if (!rings.SetCapacity(std::uint32_t(R))) return 0;
  // Rings take equal shares of the squared sine, so the cells cover equal projected areas; 180
  // degrees and 4 rings give steps of 0.25.
  const float A = std::sin(h) * std::sin(h) / float(R);
  // The fixed seed gives the same grid for the same arguments; one more draw in the loops below
  // would shift the directions after it.
  Generator gen{1911};
  float F = 0;
  for (std::int32_t r = 0; r < R; ++r) {
    CRayRing* ring = rings.AppendNew();
    if (!ring || !ring->SetCapacity(std::uint32_t(S))) return 0;
    const float F0 = F;
    F += A;
    for (std::int32_t s = 0; s < S; ++s) {
      CRayCell* c = ring->AppendNew();
      FreshCell(c);
      c->index = r * S + s;
      c->phi[0] = float(s) * sectorStep;
      c->phi[1] = float(s + 1) * sectorStep;
      c->F[0] = F0;
      c->F[1] = F;
      Jitter(c, gen);
      // Four quarters and sixteen quarters of those: each ring cell takes 20 cells from the store.
      if (!CreateChild(c, gen)) return 0;
      for (CRayCell* child : c->children)
        if (!CreateChild(child, gen)) return 0;
      std::memcpy(rays[c->index].localDirection, c->direction, sizeof c->direction);
    }
  }
  return baseCount;
}

void CRayArray::InitRayMatr(std::int32_t* seed, const float n[3], const float geometric[3]) {
  ++stamp;
  std::memcpy(shadingNormal, n, sizeof shadingNormal);
  std::memcpy(geometricNormal, geometric, sizeof geometricNormal);
  // The geometric normal is put on the shading normal's side, or GetRayInfo would reject the rays
  // that leave the surface.
  if (Dot(geometric, n) < 0)
    for (float& v : geometricNormal) v = -v;
  if (hdriMode) {
    hdriSeed = *seed;
    return;
  }
  float M[3][3];
  const float l = std::sqrt(n[0] * n[0] + n[2] * n[2]);
  // Along the y axis l is too small to divide by. Both branches put -n in the middle row, because
  // local directions point to -y and must come out along n.
  if (l < 1e-5f) {
    const float sign = n[1] > 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) M[i][j] = i == j ? sign : 0.0f;
  } else {
    const float T[3] = {-n[2] / l, 0, n[0] / l};
    const float B[3] = {n[1] * T[2] - n[2] * T[1], n[2] * T[0] - n[0] * T[2], n[0] * T[1] - n[1] * T[0]};
    const float c = -n[2] / l, s = n[0] / l;
    for (int k = 0; k < 3; ++k) {
      M[0][k] = c * T[k] - s * B[k];
      M[1][k] = -n[k];
      M[2][k] = s * T[k] + c * B[k];
    }
  }
  std::uint32_t state = static_cast<std::uint32_t>(*seed);
  state = state * 1103515245u + 12345u;
  const float u = float(static_cast<std::int32_t>(state)) * (1.0f / 2147483648.0f);
  state = state * 1103515245u + 12345u;
  const float v = float(static_cast<std::int32_t>(state)) * (1.0f / 2147483648.0f);
  *seed = static_cast<std::int32_t>(state);
  // The two draws, scaled to unit length, are the cosine and sine of a turn about n, so points
  // with equal normals get grids turned by their seeds; two zero draws mean no turn.
  const float len = std::sqrt(u * u + v * v);
  const float u1 = len > 0 ? u / len : 1.0f, v1 = len > 0 ? v / len : 0.0f;
  for (int k = 0; k < 3; ++k) {
    frame[0][k] = u1 * M[0][k] + v1 * M[2][k];
    frame[1][k] = -n[k];
    frame[2][k] = -v1 * M[0][k] + u1 * M[2][k];
  }
}

bool CRayArray::GetRayInfo(std::int32_t i, CRayInfo** out) {
  CRayInfo* r = &rays[i];
  *out = r;
  // Glossy rays lie behind the base rays and keep the flag they already have.
  if (i >= baseCount) return !r->rejected;
  if (hdriMode) {
    std::memcpy(r->worldDirection, r->localDirection, sizeof r->worldDirection);
    // A cosine under 0.03 is a ray within about 1.7 degrees of the surface or below it.
    r->rejected = Dot(r->worldDirection, geometricNormal) < 0.03f || Dot(r->worldDirection, shadingNormal) < hdriMinCos;
  } else {
    const float* d = r->localDirection;
    for (int k = 0; k < 3; ++k) r->worldDirection[k] = d[0] * frame[0][k] + d[1] * frame[1][k] + d[2] * frame[2][k];
    r->rejected = Dot(r->worldDirection, geometricNormal) < 0.03f;
  }
  return !r->rejected;
}

void CRayArray::CompressSky(float sky[3]) const {
  if (!hdriMap || !(hdriScale > 0)) return;
  for (int k = 0; k < 3; ++k) sky[k] /= hdriScale;
  ModulateHDRI(hdriMap, &sky[0], &sky[1], &sky[2], 1.0f);
  for (int k = 0; k < 3; ++k) sky[k] *= hdriScale;
}

void CRayArray::Result(float colour[3], float direction[3], float glossy[3]) {
  direction[0] = direction[1] = direction[2] = 0;
  if (glossy) glossy[0] = glossy[1] = glossy[2] = 0;
  double sky[3] = {}, rev[3] = {}, D[3] = {}, W = 0, E = 0;
  for (std::int32_t i = 0; i < baseCount; ++i) {
    CRayInfo& r = rays[i];
    if (r.rejected) continue;
    // Counted before the dark rays are dropped, so unlit rays lower the mean of the reverse light.
    if (hdriMode) E += r.hdriEnergy;
    const bool hasSky = Lit(r.skyLight), hasRev = Lit(r.reverseLight);
    if (!hasSky && !hasRev) {
      // Marked so that the second loop, which reads the weight set further down, skips it.
      r.rejected = 1;
      continue;
    }
    double w = 0;
    if (!hdriMode) {
      w = (hasSky ? Luminance(r.skyLight) : 0) + (hasRev ? Luminance(r.reverseLight) : 0);
    } else {
      const float c = Dot(r.worldDirection, shadingNormal);
      if (hasSky) {
        // The light is scaled in place, so a second Result on the same rays would apply the cosine
        // twice.
        for (float& v : r.skyLight) v *= c;
        w = r.hdriWeight;
      }
      if (hasRev) {
        w += Luminance(r.reverseLight) * r.hdriEnergy;
        for (float& v : r.reverseLight) v *= c * r.hdriEnergy;
      }
    }
    for (int k = 0; k < 3; ++k) {
      if (hasSky) sky[k] += r.skyLight[k];
      if (hasRev) rev[k] += r.reverseLight[k];
      D[k] += r.worldDirection[k] * w;
    }
    r.weight = float(w);
    W += w;
  }
  if (glossy && this->glossy.active) this->glossy.Result(glossy);
  if (W < 1e-5) {
    colour[0] = colour[1] = colour[2] = 0;
    for (int k = 0; k < 3; ++k) direction[k] = float(D[k]);
    return;
  }
  if (!hdriMode) {
    // The directions already follow the cosine, so a plain mean will do. Rejected and dark rays
    // count as black: 40 of 100 rays with light 1 give 0.4.
    for (int k = 0; k < 3; ++k) colour[k] = float((sky[k] + rev[k]) / baseCount);
  } else {
    float S[3];
    for (int k = 0; k < 3; ++k) S[k] = float(sky[k] / (hdriNormaliser > 0 ? hdriNormaliser : 1));
    CompressSky(S);
    for (int k = 0; k < 3; ++k) colour[k] = float(rev[k] / (E > 0 ? E : 1)) + S[k];
  }
  const double len = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
  if (len >= 1e-5)
    for (double& v : D) v /= len;
  double spread = 0;
  for (std::int32_t i = 0; i < baseCount; ++i) {
    const CRayInfo& r = rays[i];
    if (r.rejected) continue;
    spread += r.weight * (1 - (D[0] * r.worldDirection[0] + D[1] * r.worldDirection[1] + D[2] * r.worldDirection[2]));
  }
  // The spread is the weighted mean of 1 - cos to the mean direction, and it shortens the result:
  // 0 keeps length 1, 0.1 gives 0.75, and from 0.4 the direction is zero.
  const double f = std::min(1.0, spread / W / 0.39999998);
  for (int k = 0; k < 3; ++k) direction[k] = float(D[k] * (1 - f));
}

bool CRayArray::CopyFrom(const CRayArray& s) {
  // s must be another array, as its data would be gone after this.
  Destroy();
  requestedCount = s.requestedCount;
  baseCount = s.baseCount;
  glossyCount = s.glossyCount;
  std::memcpy(frame, s.frame, sizeof frame);
  std::memcpy(geometricNormal, s.geometricNormal, sizeof geometricNormal);
  std::memcpy(shadingNormal, s.shadingNormal, sizeof shadingNormal);
  hdriMode = s.hdriMode;
  hdriSeed = s.hdriSeed;
  hdriScale = s.hdriScale;
  hdriMinCos = s.hdriMinCos;
  hdriNormaliser = s.hdriNormaliser;
  hdriMap = s.hdriMap;
  threadIndex = s.threadIndex;
  sectorStep = s.sectorStep;
  stamp = s.stamp;
  glossy = s.glossy;
  glossy.owner = this;
  const std::uint64_t count = std::uint64_t(std::max(baseCount, 0)) + std::uint64_t(std::max(glossyCount, 0));
  if (count) {
    rays = static_cast<CRayInfo*>(TVectorAllocator().allocate(count * sizeof(CRayInfo)));
    if (!rays) return false;
    std::memcpy(rays, s.rays, count * sizeof(CRayInfo));
  }
  if (!rings.SetCapacity(s.rings.Count())) return false;
  for (const CRayRing& from : s.rings) {
    CRayRing* ring = rings.AppendNew();
    if (!ring || !ring->SetCapacity(from.Count())) return false;
    for (const CRayCell& cell : from) {
      ring->Append(cell);
      if (!CopyTree(&(*ring)[ring->Count() - 1])) return false;
    }
  }
  return true;
}
