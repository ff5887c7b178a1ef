// The sub-records of a light record's extension.  Each is a code and, for
// all but the map and shader records, a length and that many bytes; what a
// sub-record holds is handled by the stage it belongs to.
#include <algorithm>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/LightReading.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracerStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/lights/LightCustomize.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"

namespace {

using Atlas::MakeFourCC;

constexpr ModuleTag kControlTag = MakeFourCC("CTRL");

void Report(std::int32_t code, std::uint32_t value) {
  UEInternalError(kControlTag, code, static_cast<std::int32_t>(value), gControlFile);
}
// A sub-record whose stage is not built yet.
bool Missing(bool ready, std::uint32_t code) {
  if (!ready) Report(51, code);
  return !ready;
}
void MemoryFailed(std::int32_t code, std::int64_t size) { UEMemoryError(kControlTag, code, size, gControlFile); }

// The nested records of 'AREA' must lie inside it, as the sub-records lie
// inside the extension; checked before the area-light code reads them.
bool AreaRecordsFit(std::int64_t length) {
  const std::int64_t at = GetInFilePos(gControlFile);
  for (std::int64_t done = 0; done < length;) {
    unsigned char head[8];
    if (length - done < 8) {
      Report(53, MakeFourCC("AREA"));
      return false;
    }
    ExtractBlock(gControlFile, head, 8, at + done);
    const std::uint32_t code = Atlas::LoadBE32(head);
    const std::int64_t size = static_cast<std::int32_t>(Atlas::LoadBE32(head + 4));
    if (UEAborted()) return false;
    if (size < 0 || size > length - done - 8) {
      Report(53, code);
      return false;
    }
    done += 8 + size;
  }
  return true;
}

// A map or shader record opens with the length of its first block.
bool MapBlockFits(std::int64_t room) {
  if (room < 4) return false;
  unsigned char head[4];
  ExtractBlock(gControlFile, head, 4, GetInFilePos(gControlFile));
  if (UEAborted()) return false;
  const std::int64_t size = static_cast<std::int32_t>(Atlas::LoadBE32(head));
  return size >= 0 && size <= room - 4;
}

void SubRecord(std::uint32_t code, std::int32_t length, LightRec* light) {
  UFFileRec* f = gControlFile;
  switch (code) {
    case MakeFourCC("AREA"):
      if (!AreaRecordsFit(length) || Missing(StageReady(ReadAreaLight), code)) return;
      if (!ReadAreaLight(length, light) && !UEAborted()) MemoryFailed(47, 8);
      return;
    case MakeFourCC("CSTB"):
      if (!ReadLightCustomBouncedData(light) && !UEAborted()) MemoryFailed(52, 12);
      return;
    case MakeFourCC("CSTD"):
      light->directCurve = ReadLightCustomDirectData();
      if (!light->directCurve && !UEAborted()) MemoryFailed(51, 12);
      return;
    case MakeFourCC("DSAT"):
      thePhotonManager.SetSaturation(ReadReal(f));
      return;
    case MakeFourCC("LFL2"):
      light->secondFlags = ReadUnsignedLong(f);
      if (light->secondFlags & 1) ++gRenderScene.counters.secondFlagLights;
      return;
    case MakeFourCC("OPTM"):
      if (Missing(StageReady(ReadLightSoftShadowData), code)) return;
      if (!ReadLightSoftShadowData(code, light) && !UEAborted()) MemoryFailed(48, 4);
      return;
    case MakeFourCC("PHGR"):
      ReadLightDataBaseParams();
      return;
    case MakeFourCC("PHMP"):
      if (!ReadLightPhotonMap(light, length) && !UEAborted()) MemoryFailed(50, 12);
      return;
    case MakeFourCC("PHOT"):
      light->photonReals[0] = ReadReal(f);
      light->photonReals[1] = ReadReal(f);
      light->photonKind = ReadByte(f);
      return;
    case MakeFourCC("QDRP"):
      if (Missing(StageReady(ReadLightDropoffData), code)) return;
      if (!ReadLightDropoffData(code, light) && !UEAborted()) MemoryFailed(49, 12);
      return;
    default:
      return;  // skipped by its length
  }
}

}  // namespace

// A sub-record that reaches past the extension's end, or whose reading goes
// past its own length, is a damaged control file: the frame stops there
// rather than read the next record as part of the light.
void ReadLightExtension(LightRec* light) {
  UFFileRec* f = gControlFile;
  std::int64_t remaining = ReadLong(f);
  if (remaining < 0) {
    Report(53, static_cast<std::uint32_t>(remaining));
    return;
  }
  while (remaining > 0 && !UEAborted()) {
    const std::uint32_t code = ReadUnsignedLong(f);
    if (UEAborted()) return;
    const std::int64_t start = GetInFilePos(f);
    if (code == MakeFourCC("RMAP") || code == MakeFourCC("RMMN") || code == MakeFourCC("SHAD")) {
      // The override readers trust the block's own length word: one that
      // reaches past the extension would read the records after the light.
      if (!MapBlockFits(remaining - 4)) {
        Report(53, code);
        return;
      }
      ReadLightMap(code, light);
      remaining -= GetInFilePos(f) - start + 4;
      if (remaining < 0 && !UEAborted()) Report(53, code);
      continue;
    }
    const std::int32_t length = ReadLong(f);
    if (UEAborted()) return;
    if (length < 0 || length > remaining - 8) {
      Report(53, code);
      return;
    }
    remaining -= std::int64_t(length) + 8;
    const std::int64_t body = GetInFilePos(f);
    SubRecord(code, length, light);
    if (UEAborted()) return;
    const std::int64_t used = GetInFilePos(f) - body;
    if (used > length) {
      Report(53, code);
      return;
    }
    SkipControlBytes(length - used);
  }
}
