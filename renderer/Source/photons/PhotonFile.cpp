// Writing and reading the light header and photons of photon-map files.
#include "renderer/Source/photons/PhotonFile.h"

#include <cmath>
#include <numbers>

#include "base/fourcc.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"

namespace {

using Atlas::MakeFourCC;

constexpr std::uint32_t kSpotSecondArea = 0x8;  // 'LFL2': an area light

// `size` is the number of payload bytes that follow, not counting these two words.
void WriteTag(UFFileRec* f, Atlas::FourCC tag, std::int32_t size) {
  WriteUnsignedLong(f, tag);
  WriteLong(f, size);
}

// Looks at the rotation part only and compares exactly; a translation does not matter for
// directions.
bool IsIdentity3(const Matrix4& m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (m[r][c] != (r == c ? 1.0 : 0.0)) return false;
  return true;
}

// A unit vector inside the direction bin of a word: the bin's middle, where
// the encoder's rounding brings it back to the same bytes.
void BinMiddle(std::uint32_t word, double v[3]) {
  const double t = double(word >> 24) + 0.5;
  const std::uint32_t p = (word >> 16) & 0xff;
  // Angles in the lower half of the circle are truncated towards zero from below.
  const double phi = p < 128 ? p + 0.5 : p == 128 ? 128.0 : p - 0.5;
  const double theta = t * std::numbers::pi / 256.0, a = phi * std::numbers::pi / 128.0;
  v[0] = std::sin(theta) * std::cos(a);
  v[1] = std::sin(theta) * std::sin(a);
  v[2] = std::cos(theta);
}

}  // namespace

// Collects what identifies a light's photons, for writing and for comparison with a file through
// Compatible. Fields that do not apply to the light keep their defaults, the same ones
// ReadLightHeader starts from when a tag is absent.
CLightHeader MakeLightHeader(const PhotonLightEntry& e) {
  CLightHeader h;
  const LightRec* L = e.light;
  // The order matters: a later test overrides an earlier one, so the area flag wins over parallel,
  // and parallel over spot.
  if (L->flags & kLightSpot) h.kind = 2;
  if (L->flags & kLightParallel) h.kind = 1;
  if (L->secondFlags & kSpotSecondArea) h.kind = 3;
  Matrix4 m = L->matrix[0];
  // Appending the inverse view takes the light's matrix out of camera space, so a moved camera
  // alone does not make the file mismatch.
  AppendMatrix4(&m, &gRenderScene.camera.inverseViewMatrix);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) h.matrix[r * 4 + c] = m[r][c];
  h.photonCount = e.photonCount;
  h.bounces = e.bounces;
  h.photonFlags = e.flags & kFilePhotonFlags;
  if (!(L->flags & kLightShadowRecord)) h.photonFlags &= ~0x20;
  if (!(e.flags & kPhotonRadiosityEnergy)) h.energyBias = e.energyBias;
  const AreaOptions* area = L->area && L->area->records.Count() > 0 ? L->area->records[0].mOptions : nullptr;
  if (area) {
    h.areaSize[0] = area->mWidth;
    h.areaSize[1] = area->mHeight;
    h.areaFalloff[0] = area->mFalloffU;
    h.areaFalloff[1] = area->mFalloffV;
  } else {
    h.softRadius = L->softSize;
  }
  if (h.kind == 2) {
    h.coneCos[0] = L->cone;
    h.coneCos[1] = L->edge;
  }
  // The two radii come from the first block's two lists, so both must exist. Step and subdivision
  // limit matter only to a database bake.
  if ((e.flags & kPhotonBaked) && e.blocks.Count() > 0 && e.blocks[0].lists.Count() >= 2) {
    h.radius[0] = e.blocks[0].lists[0].radius;
    h.radius[1] = e.blocks[0].lists[1].radius;
    if (e.flags & kPhotonBakedDataBase) {
      h.bakeStep = thePhotonManager.bakeStep;
      h.edgeSubdivisionMax = thePhotonManager.edgeSubdivisionMax;
    }
  }
  if (h.kind == 1 || (e.flags & kPhotonShadowCone)) {
    h.sizeU = e.sizeU;
    h.sizeV = e.sizeV;
  }
  return h;
}

void WriteHeader(UFFileRec* f, const CLightHeader& h) {
  WriteUnsignedLong(f, MakeFourCC("LGHT"));
  // The size is not known yet, so a zero holds its place until the fixed fields are written. It
  // counts the bytes after itself: kind 4, matrix 128, and four 4-byte fields, 148 in all. The
  // tagged records that follow are not included.
  const std::int64_t sizeAt = GetOutFilePos(f);
  WriteLong(f, 0);
  WriteLong(f, h.kind);
  for (double v : h.matrix) WriteDouble(f, v);
  WriteLong(f, h.photonCount);
  WriteLong(f, h.photonFlags);
  WriteLong(f, h.bounces);
  WriteReal(f, (h.photonFlags & kPhotonRadiosityEnergy) ? 0.0f : h.energyBias);
  InsertLong(f, static_cast<std::int32_t>(GetOutFilePos(f) - sizeAt - 4), sizeAt);
  if (h.kind == 3) {
    WriteTag(f, MakeFourCC("AREA"), 16);
    WriteReal(f, h.areaSize[0]);
    WriteReal(f, h.areaSize[1]);
    WriteReal(f, h.areaFalloff[0]);
    WriteReal(f, h.areaFalloff[1]);
  }
  if (h.kind == 2) {
    WriteTag(f, MakeFourCC("SCOS"), 8);
    WriteReal(f, h.coneCos[0]);
    WriteReal(f, h.coneCos[1]);
  }
  if (h.softRadius > 0) {
    WriteTag(f, MakeFourCC("RADI"), 4);
    WriteReal(f, h.softRadius);
  }
  if (h.sizeU != 0 || h.sizeV != 0) {
    WriteTag(f, MakeFourCC("SZUV"), 8);
    WriteReal(f, h.sizeU);
    WriteReal(f, h.sizeV);
  }
  if (h.bakeStep > 0 || h.edgeSubdivisionMax > 0 || h.radius[0] > 0 || h.radius[1] > 0) {
    WriteTag(f, MakeFourCC("BAKE"), 16);
    WriteReal(f, h.bakeStep);
    WriteLong(f, h.edgeSubdivisionMax);
    WriteReal(f, h.radius[0]);
    WriteReal(f, h.radius[1]);
  }
  // A zero tag with a zero size ends the records; ReadLightHeader stops on it.
  WriteLong(f, 0);
  WriteLong(f, 0);
}

// Fixed fields come first and must be read in the order WriteHeader writes them; the tagged
// records may then come in any order. On success the position is just past the ending pair.
bool ReadLightHeader(UFFileRec* f, CLightHeader* h) {
  *h = CLightHeader{};
  if (ReadUnsignedLong(f) != MakeFourCC("LGHT")) return false;
  ReadLong(f);  // the size is not needed to read the fixed fields
  h->kind = ReadLong(f);
  for (double& v : h->matrix) v = ReadDouble(f);
  h->photonCount = ReadLong(f);
  h->photonFlags = ReadLong(f);
  h->bounces = ReadLong(f);
  h->energyBias = ReadReal(f);
  while (!UEAborted()) {
    const std::uint32_t tag = ReadUnsignedLong(f);
    ReadLong(f);
    // Tested before the switch so that a value from a failed read is not taken for a tag, least of
    // all for the ending 0.
    if (UEAborted()) return false;
    switch (tag) {
      case 0:
        return true;
      case MakeFourCC("AREA"):
        h->areaSize[0] = ReadReal(f);
        h->areaSize[1] = ReadReal(f);
        h->areaFalloff[0] = ReadReal(f);
        h->areaFalloff[1] = ReadReal(f);
        break;
      case MakeFourCC("SCOS"):
        h->coneCos[0] = ReadReal(f);
        h->coneCos[1] = ReadReal(f);
        break;
      case MakeFourCC("RADI"):
        h->softRadius = ReadReal(f);
        break;
      case MakeFourCC("SZUV"):
        h->sizeU = ReadReal(f);
        h->sizeV = ReadReal(f);
        break;
      case MakeFourCC("BAKE"):
        h->bakeStep = ReadReal(f);
        h->edgeSubdivisionMax = ReadLong(f);
        h->radius[0] = ReadReal(f);
        h->radius[1] = ReadReal(f);
        break;
      // An unknown record is not skipped, so a new tag needs a case here before files with it can
      // be read.
      default:
        return false;
    }
  }
  return false;
}

// The matrix and the area size get a tolerance, the other values must be equal. Comparisons are
// written as !(x <= limit) and !(a == b) so that a NaN counts as a mismatch.
bool Compatible(const CLightHeader& a, const CLightHeader& b) {
  if (a.kind != b.kind) return false;
  for (int i = 0; i < 16; ++i)
    if (!(std::abs(a.matrix[i] - b.matrix[i]) <= 0.0001)) return false;
  if (a.photonCount != b.photonCount) return false;
  if ((a.photonFlags & kFilePhotonFlags) != (b.photonFlags & kFilePhotonFlags)) return false;
  if (a.bounces != b.bounces || !(a.energyBias == b.energyBias)) return false;
  if (a.kind == 3) {
    for (int k = 0; k < 2; ++k)
      if (!(std::abs(a.areaSize[k] - b.areaSize[k]) <= 0.1f) || !(a.areaFalloff[k] == b.areaFalloff[k])) return false;
  }
  if (a.kind == 2 && !(a.coneCos[0] == b.coneCos[0] && a.coneCos[1] == b.coneCos[1])) return false;
  return a.softRadius == b.softRadius && a.bakeStep == b.bakeStep && a.edgeSubdivisionMax == b.edgeSubdivisionMax &&
         a.radius[0] == b.radius[0] && a.radius[1] == b.radius[1] && a.sizeU == b.sizeU && a.sizeV == b.sizeV;
}

// Re-encodes a packed direction after rotation by m, with vectors as rows. With no rotation the
// word returns untouched, which avoids quantizing it again.
std::uint32_t TurnDirectionWord(std::uint32_t word, const Matrix4& m) {
  if (IsIdentity3(m)) return word;
  double v[3];
  BinMiddle(word, v);
  double t[3];
  for (int c = 0; c < 3; ++c) t[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c];
  const double l = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
  if (l > 0)
    for (double& x : t) x /= l;
  // Only the upper 16 bits hold the direction; the lower half carries other data and passes
  // through.
  return (word & 0xffff) | DirectionBits(t[0], t[1], t[2]);
}

bool WriteLightHeader(PhotonLightEntry* e) {
  WriteHeader(e->file, MakeLightHeader(*e));
  return !UEAborted();
}

// Here the word after the tag is the number of photons, not a size in bytes.
bool WritePhotonHeader(PhotonLightEntry* e, std::uint32_t count) {
  WriteUnsignedLong(e->file, MakeFourCC("PHOT"));
  WriteUnsignedLong(e->file, count);
  return !UEAborted();
}

// Writes 24 bytes per photon: position 12, two direction words 8, packed power 4. The position is
// turned in a copy, so the photon in memory stays in camera space.
bool Write1Photon(PhotonLightEntry* e, const PhotonRec* p) {
  UFFileRec* f = e->file;
  const Matrix4& m = gRenderScene.camera.inverseViewMatrix;
  float q[3] = {p->position[0], p->position[1], p->position[2]};
  TransformRPoint(q, &m);
  for (float v : q) WriteReal(f, v);
  WriteUnsignedLong(f, TurnDirectionWord(p->flags, m));
  WriteUnsignedLong(f, TurnDirectionWord(p->normal, m));
  WriteBlock(f, p->power, 4);
  return !UEAborted();
}
