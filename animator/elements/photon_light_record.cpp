#include "animator/elements/photon_light_record.h"

#include <cmath>
#include <exception>

#include "animator/elements/light_accessors.h"
#include "animator/elements/photon_map_files.h"
#include "animator/elements/records/light_record.h"
#include "animator/scene/element_access.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"

using Atlas::MakeFourCC;

namespace {

constexpr std::uint32_t kFixedSize = 148;
constexpr double kDegrees = 0.0174533;

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

std::uint32_t PayloadOf(std::uint32_t id) {
  switch (id) {
    case MakeFourCC("AREA"): return 16;
    case MakeFourCC("SCOS"): return 8;
    case MakeFourCC("RADI"): return 4;
    case MakeFourCC("SZUV"): return 8;
    case MakeFourCC("BAKE"): return 16;
    default: return 0;
  }
}

void WriteTag(Atlas::Strm_Stream& s, std::uint32_t id, std::uint32_t size) {
  Atlas::Strm_Write32(s, id);
  Atlas::Strm_Write32(s, size);
}

float ValueOf(Element* light, std::int32_t id) { return float(LightValueAt(light, id, 0)); }

// The photon count the renderer takes from the control file's thousands (a
// float) and writes in the file's record: in double precision, so that the
// two agree past the float's 24 bits; a count it refuses is 0 here.
std::int32_t RendererPhotonCount(float thousands) {
  const double count = std::floor(1000.0 * double(thousands));
  return count >= 0 && count <= 2147483647.0 ? std::int32_t(count) : 0;
}

}  // namespace

bool PhotonLightRecord::Read(Atlas::Strm_Stream& s) {
  *this = PhotonLightRecord{};
  if (Atlas::Strm_Read32(s) != MakeFourCC("LGHT")) return false;
  Atlas::Strm_Read32(s);  // the fixed part's size: its layout is fixed
  type = std::int32_t(Atlas::Strm_Read32(s));
  for (double& v : matrix) v = Atlas::Strm_ReadDouble(s);
  photons = std::int32_t(Atlas::Strm_Read32(s));
  flags = Atlas::Strm_Read32(s);
  bounces = std::int32_t(Atlas::Strm_Read32(s));
  energyBias = Atlas::Strm_ReadFloat(s);
  for (;;) {
    const std::uint32_t id = Atlas::Strm_Read32(s);
    const std::uint32_t size = Atlas::Strm_Read32(s);
    if (id == 0) return size == 0;
    // A size that is not the payload's would make the next fields read
    // another sub-chunk's bytes.
    const std::uint32_t payload = PayloadOf(id);
    if (payload == 0 || size != payload || std::uint64_t(s.GetPosition()) + size > s.GetSize()) return false;
    switch (id) {
      case MakeFourCC("AREA"):
        areaSize[0] = Atlas::Strm_ReadFloat(s);
        areaSize[1] = Atlas::Strm_ReadFloat(s);
        areaFalloff[0] = Atlas::Strm_ReadFloat(s);
        areaFalloff[1] = Atlas::Strm_ReadFloat(s);
        break;
      case MakeFourCC("SCOS"):
        cosInner = Atlas::Strm_ReadFloat(s);
        cosOuter = Atlas::Strm_ReadFloat(s);
        break;
      case MakeFourCC("RADI"): softRadius = Atlas::Strm_ReadFloat(s); break;
      case MakeFourCC("SZUV"):
        parallelSize[0] = Atlas::Strm_ReadFloat(s);
        parallelSize[1] = Atlas::Strm_ReadFloat(s);
        break;
      default:
        segmentLength = Atlas::Strm_ReadFloat(s);
        segmentsCount = Atlas::Strm_Read32(s);
        lookupRadius = Atlas::Strm_ReadFloat(s);
        lookupRadius2 = Atlas::Strm_ReadFloat(s);
        break;
    }
  }
}

void PhotonLightRecord::Write(Atlas::Strm_Stream& s) const {
  WriteTag(s, MakeFourCC("LGHT"), kFixedSize);
  Atlas::Strm_Write32(s, std::uint32_t(type));
  for (double v : matrix) Atlas::Strm_WriteDouble(s, std::isfinite(v) ? v : 0.0);
  Atlas::Strm_Write32(s, std::uint32_t(photons));
  Atlas::Strm_Write32(s, flags);
  Atlas::Strm_Write32(s, std::uint32_t(bounces));
  Atlas::Strm_WriteFloat(s, Finite(energyBias));
  auto floats = [&](std::initializer_list<float> values) {
    for (float v : values) Atlas::Strm_WriteFloat(s, Finite(v));
  };
  if (type == 3) {
    WriteTag(s, MakeFourCC("AREA"), 16);
    floats({areaSize[0], areaSize[1], areaFalloff[0], areaFalloff[1]});
  }
  if (type == 2) {
    WriteTag(s, MakeFourCC("SCOS"), 8);
    floats({cosInner, cosOuter});
  }
  if (Finite(softRadius) > 0) {
    WriteTag(s, MakeFourCC("RADI"), 4);
    floats({softRadius});
  }
  if (Finite(parallelSize[0]) != 0 || Finite(parallelSize[1]) != 0) {
    WriteTag(s, MakeFourCC("SZUV"), 8);
    floats({parallelSize[0], parallelSize[1]});
  }
  if (Finite(segmentLength) > 0 || segmentsCount > 0 || Finite(lookupRadius) > 0 || Finite(lookupRadius2) > 0) {
    WriteTag(s, MakeFourCC("BAKE"), 16);
    floats({segmentLength});
    Atlas::Strm_Write32(s, segmentsCount);
    floats({lookupRadius, lookupRadius2});
  }
  WriteTag(s, 0, 0);  // the end marker
}

bool LightUsesSoftRadius(const Element* light) {
  const LightElement* l = Light_Record(light);
  return l && (l->type == kLightRadial || l->type == kLightSpot) && LightGetShadowType(l) == 1 &&
         (l->shadow.Flags() & 2u) != 0;
}

void PhotonLightRecord::FromLight(Element* light) {
  *this = PhotonLightRecord{};
  LightElement* l = Light_Record(light);
  if (!l) return;
  switch (l->type) {
    case kLightInfinite: type = 1; break;
    case kLightSpot: type = 2; break;
    case kLightArea: type = 3; break;
    default: type = 0; break;
  }
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(l, &world);
  for (int i = 0; i < 16; ++i) matrix[i] = world.m[i / 4][i % 4];
  photons = RendererPhotonCount(ValueOf(l, 5220));
  const PhotonMapSettings& p = l->photonMapSettings;
  flags = p.flags;
  if (l->type == kLightSpot || l->type == kLightArea) flags &= ~(1u << PhotonMapSettings::kUseShadowCone);
  if (p.GetBakeTarget() == 2) flags |= 1u << PhotonMapSettings::kBakeToDatabase;
  bounces = std::int32_t(LightValueAt(l, 5240, 0));
  if (!p.TestFlag(PhotonMapSettings::kUseRadiosityEnergy)) energyBias = ValueOf(l, 5250);
  if (type == 3) {
    areaSize[0] = ValueOf(l, 5040);
    areaSize[1] = ValueOf(l, 5050);
    areaFalloff[0] = ValueOf(l, 5120);
    areaFalloff[1] = ValueOf(l, 5130);
  } else if (type == 2) {
    cosInner = float(std::cos(LightValueAt(l, 2000, 0) * kDegrees));
    cosOuter = float(std::cos(LightValueAt(l, 2010, 0) * kDegrees));
  } else if (type == 1) {
    parallelSize[0] = ValueOf(l, 5460);
    parallelSize[1] = ValueOf(l, 5470);
  }
  if (LightUsesSoftRadius(l)) softRadius = ValueOf(l, 4100);
  if (p.IsBaking()) {
    if (p.BakesToDatabase()) {
      segmentLength = PhotonBakeSettings::Current().SegmentLength();
      segmentsCount = std::uint32_t(PhotonBakeSettings::Current().segmentsCount);
    }
    const double radius = LightPhotonRadius(l, nullptr, nullptr, 0);
    lookupRadius = float(radius);
    lookupRadius2 = float(p.AdjustLookupRadius(radius));
  }
}

bool PhotonLightRecord_MatricesMatch(const double a[16], const double b[16]) {
  for (int i = 0; i < 16; ++i)
    if (!(std::fabs(a[i] - b[i]) <= 0.0001)) return false;
  return true;
}

void PhotonCompareList::Add(bool match, const char* label) {
  items.push_back({match, label});
  if (match) ++matches;
}

PhotonCompareList PhotonLightRecord_Compare(Element* light, const PhotonLightRecord& f,
                                            const PhotonLightRecord& n) {
  PhotonCompareList list;
  const LightElement* l = Light_Record(light);
  auto bit = [](std::uint32_t flags, int b) { return (flags >> b & 1u) != 0; };
  auto same = [&](int b) { return bit(f.flags, b) == bit(n.flags, b); };
  list.Add(f.type == n.type, "Light Type");
  list.Add(PhotonLightRecord_MatricesMatch(f.matrix, n.matrix), "Light Position/Direction");
  list.Add(f.photons == n.photons, "# Photons");
  const int baking = PhotonMapSettings::kBaking, database = PhotonMapSettings::kBakeToDatabase;
  list.Add(same(baking) && (!bit(n.flags, baking) || same(database)), "Baking");
  if (!l || (l->type != kLightSpot && l->type != kLightArea))
    list.Add(same(PhotonMapSettings::kUseShadowCone), "Use Shadow Cone");
  list.Add(same(PhotonMapSettings::kStoreDirectLight), "Store Direct Light");
  list.Add(same(PhotonMapSettings::kUseRadiosityEnergy), "Use Radiosity Energy");
  list.Add(f.bounces == n.bounces, "Bounces");
  list.Add(f.energyBias == n.energyBias, "Energy Bias");
  if (f.type == 3 && n.type == 3) {
    if (l && !l->portSet) {
      list.Add(f.areaSize[0] == n.areaSize[0], "Area Size U");
      list.Add(f.areaSize[1] == n.areaSize[1], "Area Size V");
    }
    list.Add(f.areaFalloff[0] == n.areaFalloff[0], "Area Falloff U");
    list.Add(f.areaFalloff[1] == n.areaFalloff[1], "Area Falloff V");
  } else if (f.type == 2 && n.type == 2) {
    list.Add(f.cosInner == n.cosInner, "Inner Cone");
    list.Add(f.cosOuter == n.cosOuter, "Outer Cone");
  } else if (f.type == 1 && n.type == 1) {
    list.Add(f.parallelSize[0] == n.parallelSize[0], "Parallel Size U");
    list.Add(f.parallelSize[1] == n.parallelSize[1], "Parallel Size V");
  }
  if (LightUsesSoftRadius(light)) list.Add(f.softRadius == n.softRadius, "Soft Radius");
  if (bit(n.flags, baking)) {
    if (l && l->photonMapSettings.BakesToDatabase()) {
      list.Add(f.segmentLength == n.segmentLength, "Segment Length");
      list.Add(f.segmentsCount == n.segmentsCount, "Segments Count");
    }
    list.Add(f.lookupRadius == n.lookupRadius && f.lookupRadius2 == n.lookupRadius2, "Lookup Radii");
  }
  return list;
}

bool ComparePhotonMapWithLight(Element* light, const Atlas::FS_Locator& file) {
  PhotonLightRecord inFile;
  PhotonMapFileInfo info;
  if (PhotonMapFile_Probe(file, &inFile, &info) != kPhotonMapValid) return true;
  PhotonLightRecord now;
  now.FromLight(light);
  const PhotonCompareList list = PhotonLightRecord_Compare(light, inFile, now);
  if (list.AllMatch()) return true;
  return RunPhotonCompareWarning(list);
}
