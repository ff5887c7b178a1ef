// Baking a photon light into the vertex colours of the groups it lights:
// into the light's file, which is then loaded, or straight into the colours.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/lights/LightCustomize.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/photons/PhotonFile.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/Source/photons/PhotonVertexColours.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/math/ValueHelpers.h"
#include "renderer/services/text/PString.h"

namespace {

// The photon light at a vertex: both lists' irradiance, black outside the
// map's box grown by the larger lookup radius.
void VertexLight(PhotonLightEntry& e, float R, const double position[3], const float normal[3], float c[3],
                 std::uint32_t t) {
  CPhotonManager& m = thePhotonManager;
  c[0] = c[1] = c[2] = 0;
  const float q[3] = {float(position[0]), float(position[1]), float(position[2])};
  for (int k = 0; k < 3; ++k)
    if (!(q[k] >= m.BoxMin()[k] - R && q[k] <= m.BoxMax()[k] + R)) return;
  if (t >= e.blocks.Count()) return;
  float M = 0;
  // Prepares this thread's search block and sets the bound M that the lookup below is given.
  e.InitSearch2(t, &M);
  e.blocks[t].Setup(normal, nullptr, nullptr, false);
  m.locate_photons(1, q, M, t);
  for (const CPhotonDistVec& list : e.blocks[t].lists) {
    if (list.found < 1) continue;
    float share[3];
    list.IrradGet(e.blocks[t].normal, nullptr, share);
    for (int k = 0; k < 3; ++k) c[k] += share[k];
  }
}

}  // namespace

// The group must store colours that are marked as light, and the light must not exclude it.
// PrepareVertexColors sets that mark, so groups without it have to pass through there first.
bool BakesVertexColours(const GroupRec* g, const LightRec* light) {
  return (g->flags & kGroupStoresColours) && (g->flags & kGroupColoursAreLight) && !GroupExcluded(g, light);
}

// With a file, the light's colours are written out and the vertices stay unchanged; without one
// they are added to the vertex colours directly. Returns false if the file or its header fails, or
// on an abort.
bool BakeVertices(PhotonLightEntry* e) {
  CPhotonManager& m = thePhotonManager;
  std::uint64_t total = 0;
  // Uses the same filter as the baking loop, so the progress total covers exactly the vertices
  // visited there.
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next)
    if (BakesVertexColours(g, e->light)) total += g->coordCount;
  StatusSetup(PS("Baking map in vertices"), m.progressName, 0,
              static_cast<std::int32_t>(std::min<std::uint64_t>(total, INT32_MAX)), 0, 1, 0);
  ProgressCounter progress{total, 0, total, 0};
  UFFileRec* f = e->file;
  if (f) {
    if (!CreateOutFile(f, Atlas::MakeFourCC("TWAR"), Atlas::MakeFourCC("PHMP"))) return false;
    if (!WriteLightHeader(e)) {
      CloseOutFile(f);  // aborting: the earlier file stays
      return false;
    }
  }
  float R = 0;
  // The largest lookup radius, by which VertexLight widens the map's box. Without the margin,
  // vertices just outside the box would turn black although photons are in reach.
  if (e->blocks.Count() > 0)
    for (const CPhotonDistVec& list : e->blocks[0].lists) R = std::max(R, list.radius);
  const std::uint32_t t = static_cast<std::uint32_t>(omp_get_thread_num());
  for (GroupRec* g = gRenderScene.firstGroup; g && !UEAborted(); g = g->next) {
    if (!BakesVertexColours(g, e->light)) continue;
    if (f) {
      WriteUnsignedLong(f, Atlas::MakeFourCC("VERT"));
      // The length goes ahead of the data, 4 bytes per vertex, so 100 vertices announce 400 bytes.
      WriteLong(f, static_cast<std::int32_t>(4 * g->coordCount));
    }
    // Used for the whole group when its vertices store no normals.
    float normal[3] = {0, 0, -1};
    CoordWalk walk = WalkCoords(g);
    for (std::uint32_t i = 0; i < g->coordCount && !UEAborted(); ++i) {
      Coord* v = walk.At(i);
      if (g->flags & kGroupStoresNormals)
        std::memcpy(normal, reinterpret_cast<unsigned char*>(v) + g->normalOffset, sizeof normal);
      float c[3];
      VertexLight(*e, R, v->eyePosition, normal, c, t);
      // The curve is applied before packing, so both the file and the direct path get the adjusted
      // colour.
      if (m.BakesThroughCurve(*e)) CustomizeBakedIllum(c);
      unsigned char* slot = reinterpret_cast<unsigned char*>(v) + g->colorOffset;
      if (f) {
        unsigned char packed[4];
        PackRGB(packed, c[0], c[1], c[2]);
        WriteBlock(f, packed, 4);
      } else if (std::max({c[0], c[1], c[2]}) > 0.0001f) {
        AddPackedColour(slot, c);
      }
      if ((i + 1) % 1000 == 0) {
        progress.current += 1000;
        ProgressTick(&progress);
      }
    }
  }
  // An abort leaves the earlier file as it was.
  if (f) CloseOutFile(f);
  return !UEAborted();
}

// Readies groups lit by at least one baked light: marks their colours as light and clears them,
// since baking adds to what is there.
bool PrepareVertexColors() {
  CPhotonManager& m = thePhotonManager;
  for (GroupRec* g = gRenderScene.firstGroup; g && !UEAborted(); g = g->next) {
    // Groups already marked are passed over, so a later call does not erase light that has been
    // added to them.
    if (!(g->flags & kGroupStoresColours) || (g->flags & kGroupColoursAreLight)) continue;
    bool lit = false;
    for (const PhotonLightEntry& e : m.Lights())
      if (e.Baked() && !GroupExcluded(g, e.light)) lit = true;
    if (!lit) continue;
    g->flags |= kGroupColoursAreLight;
    // Turning the normals is limited to groups that store them and whose facet records are large
    // enough to hold a plane.
    if ((g->flags & kGroupStoresNormals) && (g->facetSize >= kFacetRayTracedSize)) OrientVertexNormals(g);
    CoordWalk walk = WalkCoords(g);
    for (std::uint32_t i = 0; i < g->coordCount; ++i)
      std::memset(reinterpret_cast<unsigned char*>(walk.At(i)) + g->colorOffset, 0, 4);
  }
  return !UEAborted();
}
