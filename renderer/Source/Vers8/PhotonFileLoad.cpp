// Checking a photon light's file against the scene and loading its photons.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/Vers8/PhotonFile.h"
#include "renderer/Source/Vers8/PhotonManager.h"
#include "renderer/Util_Libs/BufferedFile.h"
#include "renderer/Util_Libs/PString.h"
#include "renderer/Util_Libs/UError.h"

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

bool CheckBody(PhotonLightEntry* e, UFFileRec* f) {
  // Baked bodies are refused while the lights are read, until the bakers exist.
  if (e->flags & kPhotonBaked) return false;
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

bool LoadFile(PhotonLightEntry* e, bool) {
  UFFileRec* f = e->file;
  if (!f || !OpenInFile(f)) return false;
  CLightHeader h;
  bool ok = ReadLightHeader(f, &h) && Compatible(h, MakeLightHeader(*e));
  if (ok) {
    const std::int64_t n = (e->flags & kPhotonBaked) ? -1 : ListCount(f);
    const std::int32_t index = e->light->photonMapIndex;
    ok = n >= 0 && LoadPhotons(f, static_cast<std::uint32_t>(index), n);
  }
  CloseInFile(f);
  // A file that the check accepted and that then fails to load changed under
  // the frame: its own error, not the frame's out-of-memory report.
  if (!ok && !UEAborted())
    UECustomError(kPhotonTag, -38, PS("Error loading Photon Map File "), (e->flags & kPhotonNamedFile) ? f : nullptr);
  return ok && !UEAborted();
}
