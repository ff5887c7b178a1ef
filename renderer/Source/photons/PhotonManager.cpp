// The photon manager: reading the photon lights, the photon pass, and the
// lookups of shading.
#include "renderer/Source/photons/PhotonManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include <unistd.h>

#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracer.h"
#include "renderer/Source/RayTracerStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/lights/LightCustomize.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/photons/LightEmission.h"
#include "renderer/Source/photons/PhotonBaker.h"
#include "renderer/Source/photons/PhotonFile.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/text/PString.h"

CPhotonManager thePhotonManager;

namespace {

using Atlas::MakeFourCC;
constexpr ModuleTag kPhotonTag = MakeFourCC("PHMP");
constexpr ModuleTag kControlTag = MakeFourCC("CTRL");
constexpr std::uint32_t kGroupTwoNormals = 0x40000000;  // mapFlags: bump frames, a second normal
constexpr std::uint32_t kGroupBakedColours = 0x2000;
constexpr std::uint32_t kGroupVertexColours = 1u << 25;
constexpr std::uint32_t kGroupBakedVertices = 1u << 28;
// What a group with database photons carries until its data is loaded.
unsigned char gDataBaseMarker;
// The baker's two-sided marker: photons from the back count, unfiltered.
const float kBakerMarker[3] = {1, 1, 1};

void ControlError(std::int32_t code) {
  UEInternalError(kControlTag, code, static_cast<std::int32_t>(kPhotonTag), gControlFile);
}

// A record for a file of the job's temporary folder; an earlier file of that
// name stays (a later frame of the job may load it).
UFFileRec* TempFolderFile(const char* name) {
  // Everything after the last slash of the folder's path is replaced by the name: "/tmp/job/x"
  // with "a.phm" gives "/tmp/job/a.phm". A path without a slash leaves the bare name.
  const UFFileRec* folder = gJob.tempFolder;
  std::string path = folder && folder->path ? folder->path : UFGetTempFolderPath();
  const std::size_t slash = path.rfind('/');
  path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
  UFFileRec* file = nullptr;
  UFGetExactPathFile(path.c_str(), &file);
  return file;
}

std::int32_t RenderThreads() { return std::max(1, RendererPreferences().threadCount); }

bool Shading(std::uint32_t thread) { return ThreadFlag(GIRayActive, thread); }

// True when the light's direct part must not be computed separately, because the light gives none
// or its photons already include it.
bool EntryHoldsDirect(const LightRec* light, const PhotonLightEntry& e) {
  return (light->secondFlags & kAreaNoDirectLight) || (e.flags & kPhotonStoreDirect);
}

}  // namespace

void CPhotonManager::Init() {
  PhotonMap::Init();
  mBakeInfo.Abandon();  // an earlier frame's went with its memory
  bakeStep = 10;
  edgeSubdivisionMax = 100;
  showEdges = 0;
  edgeColour[0] = 1;
  edgeColour[1] = edgeColour[2] = 0;
  mErrorReported = 0;
  mBakedCount = 0;
  mPhotonMode = 1;
  mPhotonMapsUsed = false;
  mSaturation = 1;
}

void CPhotonManager::Finish() {
  mBakeInfo.Free();
  PhotonMap::Finish();
}

// Makes one record for each group that at least one baked database light reaches, with the number
// of those lights. Sorting by group address is what lets FindBakeInfo use a binary search;
// std::less gives a total order even for pointers into unrelated memory.
bool CPhotonManager::BuildBakeInfo() {
  mBakeInfo.Free();
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) {
    std::int32_t n = 0;
    for (const PhotonLightEntry& e : mLights)
      if (e.Baked() && (e.flags & kPhotonBakedDataBase) && !GroupExcluded(g, e.light)) ++n;
    if (n > 0 && !mBakeInfo.Append(CBInfo{g, g->coordCount, g->facetCount, 0, 0, n})) return false;
  }
  std::sort(mBakeInfo.begin(), mBakeInfo.end(),
            [](const CBInfo& a, const CBInfo& b) { return std::less<const GroupRec*>()(a.group, b.group); });
  return true;
}

// Null for a group that has no record. The pointer stays good only until the table is built again
// or freed.
CBInfo* CPhotonManager::FindBakeInfo(const GroupRec* g) {
  CBInfo* end = mBakeInfo.end();
  CBInfo* at = std::lower_bound(mBakeInfo.begin(), end, g, [](const CBInfo& a, const GroupRec* key) {
    return std::less<const GroupRec*>()(a.group, key);
  });
  return at != end && at->group == g ? at : nullptr;
}

// Returns false in every case, so callers can report and fail in one statement. The flag it sets
// also stops PhotonLight and IrradGet from using an incomplete map.
bool CPhotonManager::SetMemError(std::int64_t size) {
  // Photon jobs on every render thread may fail at once: one reports.
  std::int32_t clear = 0;
  if (std::atomic_ref<std::int32_t>(mErrorReported).compare_exchange_strong(clear, -1) && !UEAborted())
    UEMemoryError(kPhotonTag, 1, size, nullptr);
  return false;
}

bool CPhotonManager::ReadLight(LightRec* light, std::int32_t length) {
  UFFileRec* f = gControlFile;
  // The fields the flags announce must lie inside the sub-record.
  if (length < 4) {
    ControlError(53);
    return false;
  }
  const std::int32_t flags = ReadLong(f);
  if (UEAborted()) return false;
  // The 28 bytes are the seven fields that are always there: flags, count, near distance, bounces,
  // energy bias and two radii. A file index adds 4 and a shadow cone 12, so a light with both
  // needs 44.
  const std::int32_t need = 28 + ((flags & kPhotonNamedFile) ? 4 : 0) + ((flags & kPhotonShadowCone) ? 12 : 0);
  if (length < need) {
    ControlError(53);
    return false;
  }
  if (mLights.Count() >= kPhotonLightLimit) {
    UEInternalError(kPhotonTag, 2, light->index, nullptr);
    return false;
  }
  // The count is stored in thousands, so 2.5 means 2500 photons.
  const float thousands = ReadReal(f);
  const double count = std::floor(1000.0 * double(thousands));
  // Written as a negated range test so that NaN fails as well, and placed before the cast, which
  // needs a value that fits.
  if (!(count >= 0 && count <= 2147483647.0)) {
    ControlError(53);
    return false;
  }
  PhotonLightEntry entry;
  entry.light = light;
  entry.flags = flags;
  entry.photonCount = static_cast<std::int32_t>(count);
  entry.nearDistance = ReadReal(f);
  entry.bounces = ReadLong(f);
  entry.energyBias = ReadReal(f);
  float radius[2];
  radius[0] = ReadReal(f);
  radius[1] = ReadReal(f);
  std::int32_t fileIndex = -1;
  // The file index comes before the cone fields in the stream, so these two reads must keep their
  // order.
  if (flags & kPhotonNamedFile) fileIndex = ReadLong(f);
  if (flags & kPhotonShadowCone) {
    entry.coneAngle = ReadReal(f);
    // The sizes are kept above 0 because the parallel light's density and the cone's corners
    // divide by values made from them.
    entry.sizeU = std::max(ReadReal(f), 0.000001f);
    entry.sizeV = std::max(ReadReal(f), 0.000001f);
  }
  if (UEAborted()) return false;
  if (!OpenEntryFile(&entry, fileIndex)) return false;
  // Each render thread gets its own pair of lists, so threads can search the shared map at once
  // without touching each other's results.
  for (std::int32_t t = 0; t < RenderThreads(); ++t) {
    CPhotonDistBlock* block = entry.blocks.AppendNew();
    if (!block || !PhotonLightEntry::SetupDistBlock(block, radius)) return false;
  }
  if (!mLights.Append(std::move(entry))) return false;
  // The light finds its entry by this position, so whatever reorders mLights has to renumber it,
  // as SortBaked does.
  light->photonMapIndex = static_cast<std::int32_t>(mLights.Count() - 1);
  mPhotonMapsUsed = true;
  TakeMode(flags);
  if (flags & kPhotonBaked) ++mBakedCount;
  return true;
}

// Brings the baked lights to the front, so that entries 0 to mBakedCount - 1 are baked and the
// rest are not; StorePhotons and IrradRequest rely on that. Baked lights keep their order, but
// others may not: P1 P2 B becomes B P2 P1.
void CPhotonManager::SortBaked() {
  const std::uint32_t n = mLights.Count();
  for (std::uint32_t i = 0; i + 1 < n; ++i) {
    if (mLights[i].Baked()) continue;
    std::uint32_t j = i + 1;
    while (j < n && !mLights[j].Baked()) ++j;
    if (j == n) continue;
    std::swap(mLights[i], mLights[j]);
  }
  for (std::uint32_t i = 0; i < n; ++i) mLights[i].light->photonMapIndex = static_cast<std::int32_t>(i);
}

// A temporary file takes precedence: a named file opened first is released again before it is
// replaced. On failure the entry's destructor releases whatever it still holds.
bool CPhotonManager::OpenEntryFile(PhotonLightEntry* entry, std::int32_t fileIndex) {
  if (fileIndex >= 0 || (entry->flags & kPhotonNamedFile)) {
    // A missing table entry was reported by the file layer.
    if (!UFGetReference(gControlFile, fileIndex, &entry->file) || !entry->file) return false;
  }
  if (entry->flags & kPhotonTempFile) {
    if (entry->file) UFReleaseFile(std::exchange(entry->file, nullptr));
    entry->file = MakeTempPhotonFile(entry->light->index);
    if (!entry->file) return SetMemError(1024);
  }
  return true;
}

bool CPhotonManager::SetupRadii(std::uint32_t index) {
  if (mLights[index].SetupRadii()) return true;
  // A density that cannot be sized was reported as such; memory is ours to report.
  return UEAborted() ? false : SetMemError(0);
}

bool CPhotonManager::EmitLight(std::uint32_t index) {
  PhotonLightEntry& e = mLights[index];
  // The name is a length-prefixed string: the text goes in from index 1 and its length into byte
  // 0, so "Light 1 of 3" is preceded by 12.
  std::snprintf(reinterpret_cast<char*>(progressName + 1), sizeof progressName - 1, "Light %u of %u", index + 1,
                mLights.Count());
  progressName[0] = static_cast<unsigned char>(std::strlen(reinterpret_cast<char*>(progressName + 1)));
  LightRec* light = e.light;
  // The flag is cleared for the emission only, and the saved flags come back whether or not the
  // emission succeeds.
  const std::uint32_t saved = light->flags;
  light->flags &= ~kLightReciprocal;
  // A shadow cone aims the photons itself, and a parallel light emits from
  // its rectangle through its angular size; other lights with soft-shadow
  // records emit from them.
  const bool soft = light->area && light->area->records.Count() > 0 && !(e.flags & kPhotonShadowCone) &&
                    !(light->flags & kLightParallel);
  const bool ok = soft ? ExecEmission(&light->area->records[0], &e, progressName) : LightEmission(light, progressName);
  light->flags = saved;
  return ok;
}

// Baked lights go first, one at a time: each is emitted into the map, balanced, baked and cleared
// away. Their files are loaded in a second loop. The remaining lights then share one map, each
// loaded from its file or emitted, and a single balance at the end makes that map searchable.
bool CPhotonManager::StorePhotons() {
  const std::uint32_t count = mLights.Count();
  if (count == 0) return true;
  const std::uint32_t baked = static_cast<std::uint32_t>(mBakedCount);
  if (baked > 0) {
    SortBaked();
    if (!(mLights[0].flags & kPhotonBakedDataBase) && !PrepareVertexColors()) return false;
    for (std::uint32_t i = 0; i < baked; ++i) {
      PhotonLightEntry& e = mLights[i];
      // A light with a bounced curve whose photons are baked: its baked
      // colours go through the curve, and its share of the GI reaches the
      // curve through the ambient term.
      const bool curved = e.light && e.light->bouncedEntry >= 0;
      if (curved) SetCustomRevIllumBaked(e.light);
      if (e.file && CheckFile(&e)) continue;
      if (UEAborted()) return false;
      // Radii come first because they size the lists, and the map is balanced before baking
      // because the bake searches it.
      if (!SetupRadii(i) || !EmitLight(i) || !BalanceAll()) return false;
      // Set only around the bake of a light with a bounced curve, and reset before the result is
      // tested, so a failed bake does not leave it pointing at an entry.
      mCustomisedEntry = curved ? std::int32_t(i) : -1;
      const bool done = (e.flags & kPhotonBakedDataBase) ? BakeDataBase(&e) : BakeVertices(&e);
      mCustomisedEntry = -1;
      if (!done) return false;
      // The next baked light must find only its own photons in the map.
      ClearPhotons();
    }
    for (std::uint32_t j = 0; j < baked; ++j)
      if (mLights[j].file && !LoadFile(&mLights[j], false)) return false;
  }
  for (std::uint32_t k = baked; k < count; ++k) {
    PhotonLightEntry& e = mLights[k];
    if (e.file) {
      // A file that fits replaces the emission. Otherwise the light is emitted and the file is
      // written anew below.
      if (CheckFile(&e)) {
        if (UEAborted() || !SetupRadii(k) || !LoadFile(&e, false)) return false;
        continue;
      }
      if (UEAborted()) return false;
    }
    // The count before the emission marks where this light's photons begin. With 1000 already
    // stored and 500 emitted, WritePhotons writes slots 1001 to 1500.
    const std::uint32_t s = Stored();
    if (!SetupRadii(k) || !EmitLight(k)) return false;
    if (e.file && !WritePhotons(&e, s)) return false;
  }
  return BalanceAll();
}

bool CPhotonManager::WritePhotons(PhotonLightEntry* e, std::uint32_t s) {
  // A light that stored nothing keeps an empty list, which loads as such.
  const std::uint32_t n = Stored() - s;
  if (!CreateOutFile(e->file, MakeFourCC("TWAR"), MakeFourCC("PHMP"))) return false;
  StatusSetup(PS("Storing photons"), progressName, 0, static_cast<std::int32_t>(n), 0, 1, 0);
  ProgressCounter progress{n, 0, n, 0};
  // The header and the count must precede the photons, since loading reads them in that order. The
  // first failed write ends the loop, but the file is closed in any case.
  bool ok = WriteLightHeader(e) && WritePhotonHeader(e, n);
  for (std::uint32_t i = s + 1; ok && i <= s + n; ++i) {
    ok = Write1Photon(e, &Photon(i));
    if (ok && i % 10000 == 0) {
      progress.current += 10000;
      ok = ProgressTick(&progress);
    }
  }
  // An abort leaves the earlier file as it was.
  CloseOutFile(e->file);
  return ok && !UEAborted();
}

bool CPhotonManager::BalanceAll() {
  if (Balance()) return true;
  // Only the work arrays can fail short of an abort: two pointers a photon.
  return UEAborted() ? false : SetMemError((std::int64_t(Stored()) + 1) * 2 * std::int64_t(sizeof(PhotonRec*)));
}

// Tells whether photons of this light may be used at the sample. The early failures return before
// the two results are set, so callers must initialise them. Outside mode 3 and GI sampling, only
// reflection and refraction hits can pass, and only with their "on" bit (0x100 or 0x400) set on
// the group.
bool CPhotonManager::PhotonLight(const ShaderVarsRec* P, const LightRec* L, bool* baked, bool* direct) const {
  if (mErrorReported) return false;
  const std::int32_t i = L->photonMapIndex;
  if (i < 0 || std::uint32_t(i) >= mLights.Count()) return false;
  const PhotonLightEntry& e = mLights[i];
  *baked = mBakedCount >= 1 && e.Baked();
  *direct = !EntryHoldsDirect(L, e);
  if (mPhotonMode == 3 || Shading(P->threadIndex)) return true;
  if (!P->group) return false;
  const std::int32_t kind = GetShaderShadeModeRT(P);
  const std::uint32_t pf = P->group->photonFlags;
  return (kind == kShadeReflection && (pf & 0x100)) || (kind == kShadeRefraction && (pf & 0x400));
}

// Prepares the thread's lists of all lights that are not baked and fills them in one walk of the
// map. False means that nothing was searched, and the found counts must not be read then.
bool CPhotonManager::IrradRequest(const ShaderVarsRec* P, std::uint32_t t) {
  const float q[3] = {float(P->position[0]), float(P->position[1]), float(P->position[2])};
  const float* marker =
      std::max({P->transmission[0], P->transmission[1], P->transmission[2]}) > 0.0001f ? P->transmission : nullptr;
  const bool blur = Shading(t);
  const float* second = nullptr;
  // The second normal is used only where it really differs from the first in some component.
  if (!blur && P->group && (P->group->mapFlags & kGroupTwoNormals)) {
    for (int k = 0; k < 3; ++k)
      if (std::abs(P->baseNormal[k] - P->normal[k]) > 0.00001f) second = P->baseNormal;
  }
  float M = 0;
  const std::int32_t kind = P->group ? GetShaderShadeModeRT(P) : kShadeNotARay;
  // Starts after the baked lights, which SortBaked has put in front.
  for (std::uint32_t i = static_cast<std::uint32_t>(mBakedCount); i < mLights.Count(); ++i) {
    if (!blur) {
      if (P->group) {
        const std::uint32_t pf = P->group->photonFlags;
        // A refraction hit obeys the refraction "off" bit (0x800); anything else, camera samples
        // included, obeys the reflection one (0x200).
        if ((kind == kShadeRefraction && (pf & 0x800)) || (kind != kShadeRefraction && (pf & 0x200))) continue;
      } else if (mPhotonMode != 3) {
        continue;
      }
    }
    PhotonLightEntry& e = mLights[i];
    if (t >= e.blocks.Count()) continue;
    e.InitSearch2(t, &M);
    e.blocks[t].Setup(P->normal, second, marker, true);
  }
  // M stays 0 when no light's lists were prepared.
  if (M == 0 || mStored < 2) return false;
  // M is a squared radius, and the map's box is grown by its root. With a box from 0 to 10 and a
  // radius of 2, a coordinate of 12 is still searched and 12.5 is not.
  const float grow = std::sqrt(M);
  for (int k = 0; k < 3; ++k)
    if (q[k] < mBox[k] - grow || q[k] > mBox[3 + k] + grow) return false;
  locate_photons(1, q, M, t);
  return true;
}

// Runs the search through IrradRequest, then adds up the two lists of this light alone. The colour
// is 0 whenever the result is false.
bool CPhotonManager::IrradGet(const ShaderVarsRec* P, const LightRec* L, float c[3], std::uint32_t t) {
  c[0] = c[1] = c[2] = 0;
  if (mErrorReported || !IrradRequest(P, t)) return false;
  const std::int32_t i = L->photonMapIndex;
  if (i < 0 || std::uint32_t(i) >= mLights.Count() || t >= mLights[i].blocks.Count()) return false;
  const CPhotonDistBlock& b = mLights[i].blocks[t];
  if (b.lists.Count() < 2) return false;
  const float* second = b.hasSecondNormal ? b.secondNormal : nullptr;
  for (std::uint32_t l = 0; l < 2; ++l) {
    if (b.lists[l].found < 1) continue;
    float share[3];
    b.lists[l].IrradGet(b.normal, second, share);
    for (int k = 0; k < 3; ++k) c[k] += share[k];
  }
  // The test comes before the intensity is applied, so a light of negative intensity still returns
  // its colour.
  if (!(std::max({c[0], c[1], c[2]}) > 0)) return false;
  for (int k = 0; k < 3; ++k) c[k] *= L->intensity;
  return true;
}

void CPhotonManager::Calc1Bake(std::uint32_t entry, const float p[3], const float normal[3], float fb[6],
                               std::uint32_t t) {
  std::fill(fb, fb + 6, 0.0f);
  if (UEAborted() || entry >= mLights.Count()) return;
  PhotonLightEntry& e = mLights[entry];
  if (e.blocks.Count() == 0 || t >= e.blocks.Count() || e.blocks[0].lists.Count() < 2) return;
  // Reading the first block is enough, as ReadLight gives every thread's block the same pair of
  // radii.
  const float R = std::max(e.blocks[0].lists[0].radius, e.blocks[0].lists[1].radius);
  for (int k = 0; k < 3; ++k)
    if (p[k] < mBox[k] - R || p[k] > mBox[3 + k] + R) return;
  float M = 0;
  e.InitSearch2(t, &M);
  e.blocks[t].Setup(normal, nullptr, kBakerMarker, false);
  locate_photons(1, p, M, t);
  e.IrradDbl(fb, t);
  // Front and back pass through the curve separately, after both lists are summed, because a curve
  // applied to parts does not in general give the curve of their sum.
  if (BakesThroughCurve(e)) {
    CustomizeBakedIllum(fb);
    CustomizeBakedIllum(fb + 3);
  }
}

// Estimates a whole chain of points from one search around the first, whose normal also serves for
// the setup. The photons are gathered raw and then weighed for each point by IrradDblMulti.
void CPhotonManager::CalcBakeMulti(std::uint32_t entry, CPoint* first, std::uint32_t t) {
  if (UEAborted() || entry >= mLights.Count() || !first) return;
  PhotonLightEntry& e = mLights[entry];
  if (e.blocks.Count() == 0 || t >= e.blocks.Count() || e.blocks[0].lists.Count() < 2) return;
  const float R = std::max(e.blocks[0].lists[0].radius, e.blocks[0].lists[1].radius);
  const float q[3] = {float(first->pos[0]), float(first->pos[1]), float(first->pos[2])};
  // The range test is phrased so that a NaN coordinate counts as outside.
  bool inside = true;
  for (int k = 0; k < 3; ++k)
    if (!(q[k] >= mBox[k] - R && q[k] <= mBox[3 + k] + R)) inside = false;
  if (!inside) {
    // Both the working colours and the output are cleared, so points outside the map end up black
    // instead of keeping old values.
    for (CPoint* p = first; p; p = p->next) {
      std::fill(p->data->front, p->data->front + 3, 0.0f);
      std::fill(p->data->back, p->data->back + 3, 0.0f);
      *p->data->out = CPointOut{};
    }
    return;
  }
  float M = 0;
  e.InitSearch(t, &M);
  // Widens the search radius by a quarter, as 1.25 squared is 1.5625. A radius of 4 becomes 5, so
  // a point up to 1 away from the first still has its full circle of 4 covered.
  M *= 1.5625f;
  e.blocks[t].Setup(first->normal, nullptr, kBakerMarker, false);
  locate_raw_photons(1, q, M, t);
  e.IrradDblMulti(first, t);
  if (!BakesThroughCurve(e)) return;
  // The curve changes the working colours, so they are copied to the output afterwards.
  for (CPoint* p = first; p; p = p->next) {
    CustomizeBakedIllum(p->data->front);
    CustomizeBakedIllum(p->data->back);
    std::copy(p->data->front, p->data->front + 3, p->data->out->front);
    std::copy(p->data->back, p->data->back + 3, p->data->out->back);
  }
}

// The first baked light that reaches the group decides which mark it gets, and later lights are
// not looked at. A database light sets a placeholder pointer, which makes bakedData non-null
// before any data exists; BakedDataLoaded tells the two apart.
std::int32_t CPhotonManager::CheckBaking(GroupRec* g) const {
  if (mBakedCount == 0) return 0;
  for (const PhotonLightEntry& e : mLights) {
    if (!e.Baked() || GroupExcluded(g, e.light)) continue;
    if (e.flags & kPhotonBakedDataBase) {
      if (!g->bakedData) g->bakedData = &gDataBaseMarker;
    } else {
      g->flags = (g->flags | kGroupVertexColours | kGroupBakedVertices) & ~kGroupBakedColours;
    }
    return 1;
  }
  return 0;
}

std::int32_t CPhotonManager::NumDataLights(const GroupRec* g) const {
  if (mBakedCount == 0) return 0;
  std::int32_t n = 0;
  for (const PhotonLightEntry& e : mLights)
    if (e.Baked() && (e.flags & kPhotonBakedDataBase) && !GroupExcluded(g, e.light)) ++n;
  return n;
}

// Limited to mode 3, because in other modes a baked light's photons may go unused at camera
// samples.
std::int32_t CPhotonManager::AlwaysBaked(const LightRec* L) const {
  const std::int32_t i = L->photonMapIndex;
  return i >= 0 && std::uint32_t(i) < mLights.Count() && mLights[i].Baked() && mPhotonMode == 3;
}

bool CPhotonManager::HoldsDirect(const LightRec* L) const {
  const std::int32_t i = L->photonMapIndex;
  return i >= 0 && std::uint32_t(i) < mLights.Count() && EntryHoldsDirect(L, mLights[i]);
}

// Looks at all photon lights, baked or not: one that reaches the group and gives no direct light
// is enough.
std::int32_t CPhotonManager::IsHiddenGroup(const GroupRec* g) const {
  for (const PhotonLightEntry& e : mLights)
    if ((e.light->secondFlags & kAreaNoDirectLight) && !GroupExcluded(g, e.light)) return 1;
  return 0;
}

UFFileRec* MakeTempPhotonFile(std::int32_t light) {
  char name[64];
  // The process id keeps renders running at the same time apart, while a later frame of the same
  // process gets the same name for the same light: process 812 and light 3 give
  // "photon_812_temp3.phm".
  std::snprintf(name, sizeof name, "photon_%d_temp%d.phm", static_cast<int>(getpid()), light);
  return TempFolderFile(name);
}

bool BakedDataLoaded(const GroupRec* g) { return g->bakedData && g->bakedData != &gDataBaseMarker; }

bool ReadLightPhotonMap(LightRec* light, std::int32_t length) { return thePhotonManager.ReadLight(light, length); }

bool BuildBakeInfoTable() { return thePhotonManager.BuildBakeInfo(); }

// The fields must be read in exactly this order, including the unused byte, or the colour would be
// taken from the wrong place. Colour bytes map 0 to 255 onto 0 to 1, so 51 becomes 0.2.
void ReadLightDataBaseParams() {
  UFFileRec* f = gControlFile;
  CPhotonManager& m = thePhotonManager;
  m.bakeStep = ReadReal(f);
  m.edgeSubdivisionMax = ReadLong(f);
  m.showEdges = ReadLong(f) != 0 ? 1 : 0;
  ReadByte(f);  // not used
  for (float& c : m.edgeColour) c = ReadByte(f) / 255.0f;
}
