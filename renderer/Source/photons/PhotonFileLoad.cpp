// Checking a photon light's file against the scene and loading its photons.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/photons/PhotonFile.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/Source/photons/PhotonVertexColours.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/math/ValueHelpers.h"
#include "renderer/services/text/PString.h"

namespace {

using Atlas::MakeFourCC;
constexpr ModuleTag kPhotonTag = MakeFourCC("PHMP");
constexpr std::int64_t kFilePhotonSize = 24;

// The photon count of a list whose head was just read: -1 for a count below 0
// or one the rest of the file cannot hold, before anything is reserved.
std::int64_t ListCount(UFFileRec* f) {
  if (ReadUnsignedLong(f) != MakeFourCC("PHOT")) return -1;
  const std::int64_t n = ReadLong(f);
  if (UEAborted() || n < 0) return -1;
  if (n * kFilePhotonSize > GetInFileSize(f) - GetInFilePos(f)) return -1;
  return n;
}

// The vertex records of the groups the light bakes into, each of its
// group's size; false at the first that is not.
bool CheckVertexBody(PhotonLightEntry* e, UFFileRec* f) {
  const std::int64_t start = GetInFilePos(f);
  std::int64_t count = 0;
  for (GroupRec* g = gRenderScene.firstGroup; g && !UEAborted(); g = g->next) {
    if (!BakesVertexColours(g, e->light)) continue;
    if (ReadUnsignedLong(f) != MakeFourCC("VERT")) return false;
    const std::int64_t size = ReadLong(f);
    if (UEAborted() || size != 4 * std::int64_t(g->coordCount) || size > GetInFileSize(f) - GetInFilePos(f))
      return false;
    count += g->coordCount;
    SkipBytes(f, size);
  }
  if (count > INT32_MAX) return false;
  e->photonsInFile = static_cast<std::int32_t>(count);
  SetInFilePos(f, start);
  return !UEAborted();
}

// Adds the light's baked vertex colours, times its intensity, to the groups'.
bool LoadBakedVert(PhotonLightEntry* e, UFFileRec* f) {
  CPhotonManager& m = thePhotonManager;
  StatusSetup(PS("Loading baked vertices"), m.progressName, 0, e->photonsInFile, 0, 1, 0);
  const std::uint64_t total = static_cast<std::uint64_t>(std::max(e->photonsInFile, 0));
  ProgressCounter progress{total, 0, total, 0};
  const float intensity = e->light->intensity;
  std::uint32_t done = 0;
  for (GroupRec* g = gRenderScene.firstGroup; g && !UEAborted(); g = g->next) {
    if (!BakesVertexColours(g, e->light)) continue;
    if (ReadUnsignedLong(f) != MakeFourCC("VERT") || ReadLong(f) != std::int64_t(4) * g->coordCount) return false;
    CoordWalk walk = WalkCoords(g);
    for (std::uint32_t i = 0; i < g->coordCount && !UEAborted(); ++i) {
      unsigned char b[4];
      ReadBlock(f, b, 4);
      float c[3];
      UnpackRGB(b, &c[0], &c[1], &c[2]);
      for (float& x : c) x *= intensity;
      AddPackedColour(reinterpret_cast<unsigned char*>(walk.At(i)) + g->colorOffset, c);
      if (++done % 5000 == 0) {
        progress.current += 5000;
        ProgressTick(&progress);
      }
    }
  }
  return !UEAborted();
}

bool CheckBody(PhotonLightEntry* e, UFFileRec* f) {
  if (e->flags & kPhotonBaked)
    return (e->flags & kPhotonBakedDataBase) ? CheckDataBase(e, f) : CheckVertexBody(e, f);
  const std::int64_t n = ListCount(f);
  if (n < 0) return false;
  e->photonsInFile = static_cast<std::int32_t>(n);
  return true;
}

// Reads the photons of a list of n into the slots after the stored ones.
bool LoadPhotons(UFFileRec* f, std::uint32_t index, std::int64_t n) {
  CPhotonManager& m = thePhotonManager;
  if (n == 0) return true;
  const std::uint32_t s = m.Stored();
  if (!m.AllocPhotons(static_cast<std::uint32_t>(n))) return m.SetMemError(kFilePhotonSize * n);
  StatusSetup(PS("Loading photons"), m.progressName, 0, static_cast<std::int32_t>(n), 0, 1, 0);
  ProgressCounter progress{static_cast<std::uint64_t>(n), 0, static_cast<std::uint64_t>(n), 0};
  const Matrix4& toRender = gRenderScene.camera.viewMatrix;
  for (std::int64_t i = 0; i < n; ++i) {
    unsigned char b[kFilePhotonSize];
    ReadBlock(f, b, sizeof b);
    if (UEAborted()) return false;
    PhotonRec& p = m.Photon(s + 1 + static_cast<std::uint32_t>(i));
    for (int k = 0; k < 3; ++k) {
      const float v = Atlas::LoadBEFloat(b + 4 * k);
      p.position[k] = std::isfinite(v) ? v : 0.0f;  // as ReadReal reads them
    }
    TransformRPoint(p.position, &toRender);
    // The photons take the index of the light that loads them.
    const std::uint32_t flags = TurnDirectionWord(Atlas::LoadBE32(b + 12), toRender);
    p.flags = (flags & ~kPhotonLightMask) | (index & kPhotonLightMask);
    p.normal = TurnDirectionWord(Atlas::LoadBE32(b + 16), toRender);
    std::memcpy(p.power, b + 20, 4);
    if ((i + 1) % 10000 == 0) {
      progress.current += 10000;
      if (!ProgressTick(&progress)) return false;
    }
  }
  return true;
}

}  // namespace

bool CheckFile(PhotonLightEntry* e) {
  UFFileRec* f = e->file;
  const bool quiet = UEQuiet(), aborted = UEAborted();
  UESetQuiet(true);
  bool ok = false;
  if (f && !aborted && UFValidate(f) && OpenInFile(f)) {
    CLightHeader h;
    ok = ReadLightHeader(f, &h) && Compatible(h, MakeLightHeader(*e)) && CheckBody(e, f);
    CloseInFile(f);
  }
  ok = ok && !UEAborted();
  // Nothing met during the check survives it; what came before it does.
  UESetAborted(aborted);
  UESetQuiet(quiet);
  if (!ok && !aborted && (e->flags & kPhotonNamedFile) && (e->flags & kPhotonFileMismatchError))
    UECustomError(kPhotonTag, -37, PS("Incompatible Photon Map File: "), f);
  return ok;
}

bool LoadFile(PhotonLightEntry* e, bool last) {
  UFFileRec* f = e->file;
  if (!f || !OpenInFile(f)) return false;
  CLightHeader h;
  bool ok = ReadLightHeader(f, &h) && Compatible(h, MakeLightHeader(*e));
  if (ok && (e->flags & kPhotonBaked)) {
    ok = (e->flags & kPhotonBakedDataBase) ? LoadDataBase(e, f, last) : LoadBakedVert(e, f);
  } else if (ok) {
    const std::int64_t n = ListCount(f);
    const std::int32_t index = e->light->photonMapIndex;
    ok = n >= 0 && LoadPhotons(f, static_cast<std::uint32_t>(index), n);
  }
  CloseInFile(f);
  // A file that the check accepted and that then fails to load changed under
  // the frame: its own error, not the frame's out-of-memory report.
  if (!ok && !UEAborted()) {
    char name[sizeof e->groupName + 1] = {0};
    std::memcpy(name, e->groupName + 1, std::min<std::size_t>(e->groupName[0], sizeof e->groupName - 1));
    const std::string text = std::string("Error loading Photon Map File (group ") + name + ") ";
    UECustomError(kPhotonTag, -38, PS(text.c_str()), (e->flags & kPhotonNamedFile) ? f : nullptr);
  }
  return ok && !UEAborted();
}
