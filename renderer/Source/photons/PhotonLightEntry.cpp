// A photon light's search blocks, list sizes and shadow cone.
#include "renderer/Source/photons/PhotonLightEntry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "base/fourcc.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

namespace {

constexpr ModuleTag kPhotonTag = Atlas::MakeFourCC("PHMP");

// A vector of length 0 turns into NaN here; SetupRadii catches that later by its test for a finite
// density.
void Normalise(double v[3]) {
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int k = 0; k < 3; ++k) v[k] /= l;
}

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

PhotonLightEntry::~PhotonLightEntry() {
  if (file) UFReleaseFile(file);
}

// The members get their default values before the assignment runs, so file is null and the
// assignment has nothing to release.
PhotonLightEntry::PhotonLightEntry(PhotonLightEntry&& o) noexcept { *this = std::move(o); }

PhotonLightEntry& PhotonLightEntry::operator=(PhotonLightEntry&& o) noexcept {
  if (this == &o) return *this;
  if (file) UFReleaseFile(file);
  light = o.light;
  // The source gives up its reference, so exactly one entry releases the file in the end.
  file = std::exchange(o.file, nullptr);
  flags = o.flags;
  photonCount = o.photonCount;
  nearDistance = o.nearDistance;
  bounces = o.bounces;
  energyBias = o.energyBias;
  coneAngle = o.coneAngle;
  sizeU = o.sizeU;
  sizeV = o.sizeV;
  photonsInFile = o.photonsInFile;
  blocks = std::move(o.blocks);
  std::copy(o.groupName, o.groupName + sizeof groupName, groupName);
  return *this;
}

// The radii are raised in the caller's own array, so later calls with the same array start from
// the raised values. The order matters: lists[0] belongs to radius[0] and lists[1] to radius[1].
bool PhotonLightEntry::SetupDistBlock(CPhotonDistBlock* block, float radius[2]) {
  for (int i = 0; i < 2; ++i) {
    radius[i] = std::max(radius[i], 0.00001f);
    CPhotonDistVec list;
    list.radius = radius[i];
    list.radius2 = radius[i] * radius[i];
    if (!block->lists.Append(std::move(list))) return false;
  }
  return true;
}

// A, B and C are three corners of the rectangle, placed at the distance where its longer side
// spans the cone angle. The arctangent gives half the solid angle of the triangle ABC, and the
// factor 4 covers both triangles of the rectangle. Sizes 2 and 2 with an angle of 90 give c = 1
// and 2 pi / 3, one sixth of a sphere, like a cube's face from its centre.
double PhotonLightEntry::Shadow2Solid() const {
  const double u = sizeU / 2.0, v = sizeV / 2.0;
  const double c = std::max(u, v) / std::tan(coneAngle * std::numbers::pi / 180.0 / 2.0);
  double A[3] = {-u, v, c}, B[3] = {-u, -v, c}, C[3] = {u, v, c};
  Normalise(A);
  Normalise(B);
  Normalise(C);
  double bc[3];
  Cross(B, C, bc);
  return 4 * std::atan(Dot(A, bc) / (1 + Dot(A, B) + Dot(B, C) + Dot(C, A)));
}

// The density is photons per unit of area: over the rectangle for a parallel light, otherwise the
// count divided by the solid angle times the near distance squared. It is then turned into list
// sizes for each thread's block.
bool PhotonLightEntry::SetupRadii() {
  const LightRec* L = light;
  const double N = photonCount, D = nearDistance;
  double d = 0;
  if (L->flags & kLightParallel) {
    d = N / std::max(double(sizeU) * sizeV, 1e-8);
  } else if (flags & kPhotonShadowCone) {
    d = N / (Shadow2Solid() * D * D);
  } else if ((L->secondFlags & kAreaRectangle) && L->area && L->area->records.Count() > 0) {
    // The photons of the rectangle's face, measured where it fills the
    // solid angle it fills at the near distance; a two-sided light shares
    // them between its faces.
    const CLightSoftShadowRec& r = L->area->records[0];
    const double A = r.mArea;
    const double halving = (r.mOptions && r.mOptions->mTwoSided) ? 0.5 : 1;
    d = A > 0 ? N / A * AreaSolidAngle(r, D) / (2 * std::numbers::pi) * halving : 0;
  } else {
    const double omega = (L->flags & kLightSpot) ? (1 - double(L->cone)) * 2 * std::numbers::pi
                                                 : 4 * std::numbers::pi;
    d = N / (D * D * omega);
  }
  // A closed cone, a cone of angle 0 or a near distance of 0 has no finite
  // density: the light's lists cannot be sized.
  if (!std::isfinite(d)) {
    UEInternalError(kPhotonTag, 3, L->index, nullptr);
    return false;
  }
  const float density = static_cast<float>(d);
  for (CPhotonDistBlock& block : blocks) {
    for (CPhotonDistVec& list : block.lists) {
      list.twoSided = nullptr;
      list.markerIsColour = false;
      // The expected count is the density times the area of the search circle. An expected count
      // of 10 gives second = 21 and needed = 2 * 15 + 1 = 31; one of 0.5 falls back to 3 for both.
      // The factor 1.5625 is the one by which CalcBakeMulti widens the squared radius.
      const double expected = double(list.radius) * list.radius * density * std::numbers::pi;
      const double twice = std::floor(2 * expected);
      const double second = twice >= 2 ? twice + 1 : 3;
      const double needed = std::max(2 * std::floor(1.5625 * expected) + 1, second);
      // Tested before the casts to 32 bits, which have no defined result for values out of range.
      // A density that overflowed to infinity as a float is caught here too.
      if (!std::isfinite(expected) || needed > INT32_MAX) {
        UEInternalError(kPhotonTag, 3, L->index, nullptr);
        return false;
      }
      list.expected = static_cast<float>(expected);
      list.secondSize = static_cast<std::int32_t>(second);
      // Lists only grow; a larger one keeps its capacity.
      if (list.capacity < needed && !list.ResizeEntries(static_cast<std::int32_t>(needed))) return false;
    }
  }
  return true;
}

void PhotonLightEntry::InitSearch(std::uint32_t thread, float* maximum) {
  if (thread >= blocks.Count()) return;
  for (CPhotonDistVec& list : blocks[thread].lists) {
    // Uses the full capacity, sized for the widened search of CalcBakeMulti, while InitSearch2
    // stays with the second size for searches at the plain radius.
    list.Start(list.capacity - 1);
    *maximum = std::max(*maximum, list.radius2);
  }
}

void PhotonLightEntry::InitSearch2(std::uint32_t thread, float* maximum) {
  if (thread >= blocks.Count()) return;
  for (CPhotonDistVec& list : blocks[thread].lists) {
    list.Start(list.secondSize - 1);
    *maximum = std::max(*maximum, list.radius2);
  }
}

void PhotonLightEntry::IrradDbl(float fb[6], std::uint32_t thread) const {
  std::fill(fb, fb + 6, 0.0f);
  if (thread >= blocks.Count() || blocks[thread].lists.Count() < 2) return;
  const TVector<CPhotonDistVec>& lists = blocks[thread].lists;
  if (lists[0].found >= 1) lists[0].IrradDbl(fb);
  // The second list is estimated into an array of its own and added, so the result is the sum of
  // both lists.
  if (lists[1].found >= 1) {
    float more[6];
    lists[1].IrradDbl(more);
    for (int k = 0; k < 6; ++k) fb[k] += more[k];
  }
}

// When neither list found a photon, the points are left as they were.
void PhotonLightEntry::IrradDblMulti(CPoint* first, std::uint32_t thread) {
  if (thread >= blocks.Count() || blocks[thread].lists.Count() < 2) return;
  for (CPhotonDistVec& list : blocks[thread].lists)
    if (list.found >= 1) list.IrradDbl(first);
}
