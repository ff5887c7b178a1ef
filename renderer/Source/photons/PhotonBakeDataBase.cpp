// Baking a photon light into the database body of its file: one GRUP record
// per group the light lights, each the baked points' colours and the facet
// words of the group's refined mesh.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "base/fourcc.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/photons/PhotonBaker.h"
#include "renderer/Source/photons/PhotonFile.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/math/ValueHelpers.h"
#include "renderer/services/text/PString.h"

namespace {

using Atlas::MakeFourCC;

// Builds the group's refined mesh with every point baked and its FACE words.
bool BuildBake(CControlBlock& cb) {
  // Builds the mesh first, then bakes edges before triangles; a failure in the edges skips the
  // triangles. The primitive array is released on either outcome, and an abort during the bake
  // counts as a failure.
  CPrim* prims = BuildGeometry(cb);
  if (!prims) return false;
  const bool ok = BakeEdges(cb, prims) && BakeTriangles(cb, prims);
  ReleaseMemoryBlock(prims);
  return ok && !UEAborted();
}

// A colour takes four bytes, so a point with its front and back colours takes eight. The sizes
// written into the record count on this.
void WritePacked(UFFileRec* f, const float c[3]) {
  unsigned char b[4];
  PackRGB(b, c[0], c[1], c[2]);
  WriteBlock(f, b, 4);
}

// Group records carry no name yet.
const char* GroupName(const GroupRec*) { return ""; }

}  // namespace

// Checks the size in 64 bits, before the lengths are narrowed to 32. One million points and two
// million facet words come to 16,000,000 bytes. Over the limit it reports the error and returns
// false.
bool BakedRecordFits(std::uint64_t points, std::uint64_t words, const char* name) {
  if (8 * points + 4 * words <= kBakeSizeLimit) return true;
  std::string text = "Error baking Photon Map File";
  if (name && *name) text += std::string(" (group ") + name + ")";
  text += ". Use larger bake step or smaller Edge Subdivision Max";
  UECustomError(MakeFourCC("PHBK"), -38, PS(text.c_str()), nullptr);
  return false;
}

void PrintBakeTime(std::int64_t seconds) {
  // Minutes are not carried into hours: 3725 seconds print as 62:05.
  std::printf("bake time = %02d:%02d\n", int(seconds / 60), int(seconds % 60));
  std::fflush(stdout);
}

// Writes the record's head with zero lengths, bakes the group, then goes back to fill the lengths
// in once the counts are known. The control block is local, so its memory is freed on each way
// out. A false leaves an incomplete record, and the caller then deletes the file.
bool BakeGroup2DataBase(GroupRec* g, PhotonLightEntry* e, std::uint32_t entryIndex, float step,
                        std::int32_t edgeSubdivMax, ProgressCounter* progress) {
  UFFileRec* f = e->file;
  WriteUnsignedLong(f, MakeFourCC("GRUP"));
  const std::int64_t sizeAt = GetOutFilePos(f);
  WriteLong(f, 0);
  WriteLong(f, static_cast<std::int32_t>(g->coordCount));
  WriteLong(f, static_cast<std::int32_t>(g->facetCount));
  const std::int64_t dataAt = GetOutFilePos(f);
  WriteLong(f, 0);
  WriteUnsignedLong(f, MakeFourCC("VERT"));
  const std::int64_t vertAt = GetOutFilePos(f);
  WriteLong(f, 0);

  CControlBlock cb(step, edgeSubdivMax, g, entryIndex, progress);
  gBakeControl = &cb;
  BeginThreads();
  const bool built = BuildBake(cb);
  // Cleared before any return, because the pointer refers to a local object.
  gBakeControl = nullptr;
  if (!built) return false;
  const std::uint64_t V = cb.mOut.Count(), F = cb.mFace.Count();
  if (!BakedRecordFits(V, F, GroupName(g))) return false;
  const std::int64_t d = GetOutFilePos(f);
  SetOutFilePos(f, sizeAt);
  // Counts the bytes that follow the length field itself. The added 4 is the 8 bytes of the FACE
  // tag and its length, less the 4 of this field. With 10 points and 5 words, d lies 24 past
  // sizeAt and the length is 24 + 80 + 20 + 4 = 128.
  WriteLong(f, static_cast<std::int32_t>(d + 8 * V + 4 * F - sizeAt + 4));
  SetOutFilePos(f, dataAt);
  // Colours and facet words alone, without the FACE tag and its length: 100 in the same example.
  WriteLong(f, static_cast<std::int32_t>(8 * V + 4 * F));
  SetOutFilePos(f, vertAt);
  WriteLong(f, static_cast<std::int32_t>(8 * V));
  // Back to the end of the head, or the colours would overwrite the fields written so far.
  SetOutFilePos(f, d);
  for (std::uint32_t i = 0; i < V; ++i) {
    const CPointOut& o = cb.mOut[i];
    WritePacked(f, o.front);
    WritePacked(f, o.back);
    if (UEAborted()) return false;
  }
  WriteUnsignedLong(f, MakeFourCC("FACE"));
  WriteLong(f, static_cast<std::int32_t>(4 * F));
  for (std::uint32_t i = 0; i < F; ++i) {
    WriteUnsignedLong(f, cb.mFace[i]);
    if (UEAborted()) return false;
  }
  return true;
}

// Runs through the groups twice with the same exclusion test: once to add up the work for the
// progress display and once to bake. The light's header has to be in the file before the first
// group record.
bool BakeDataBase(PhotonLightEntry* e) {
  CPhotonManager& m = thePhotonManager;
  std::uint64_t total = 0;
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next)
    if (!GroupExcluded(g, e->light)) total += std::uint64_t(g->coordCount) + 2 * std::uint64_t(g->facetCount);
  StatusSetup(PS("Baking map in database"), m.progressName, 0,
              static_cast<std::int32_t>(std::min<std::uint64_t>(total, INT32_MAX)), 0, 1, 0);
  ProgressCounter progress{total, 0, total, 0};
  const auto start = std::chrono::steady_clock::now();
  // The temporary file is made only on the first bake of this entry; later bakes use the same one.
  if (!e->file) e->file = MakeTempPhotonFile(e->light->index);
  UFFileRec* f = e->file;
  if (!f || !CreateOutFile(f, MakeFourCC("TWAR"), MakeFourCC("PHMP"))) return false;
  const std::int32_t index = e->light->photonMapIndex;
  bool ok = WriteLightHeader(e);
  // The first group that fails ends the loop, and the file is then deleted instead of closed.
  for (GroupRec* g = gRenderScene.firstGroup; g && ok; g = g->next)
    if (!GroupExcluded(g, e->light))
      ok = BakeGroup2DataBase(g, e, static_cast<std::uint32_t>(index), m.bakeStep, m.edgeSubdivisionMax, &progress);
  // A failed bake keeps the earlier file as it was.
  if (ok && !UEAborted())
    CloseOutFile(f);
  else
    DeleteOutFile(f);
  PrintBakeTime(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
  if (UEAborted()) return false;
  // An abort has already returned false, so what fails here is passed on to the manager's memory
  // error, whose result is returned.
  return ok || m.SetMemError(0);
}
