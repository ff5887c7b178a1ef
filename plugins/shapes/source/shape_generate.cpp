// 'GENM': the group, the scratch table and the builders of the kind.
#include <cmath>
#include <initializer_list>

#include "plugins/shapes/source/shape_build.h"
#include "plugins/shapes/source/shape_entry.h"

namespace {

constexpr std::int32_t kMostDivisions = 100000;
constexpr std::int32_t kMostTeapotDetail = 256;
// Each level quadruples the rock: 8 already sends 1,310,720 triangles.
constexpr std::int32_t kMostRockDetail = 8;
// This is 268,435,456 entries, or 2 GiB at the 8 bytes each that ShapeGenerate asks for. It also
// keeps the count within the 32 bits of scratchCount.
constexpr std::int64_t kMostScratchEntries = std::int64_t(1) << 28;

// Both ends are included: with a least of 3, the counts 3 and 100000 pass while 2 and 100001 do
// not.
bool InRange(std::int32_t divisions, std::int32_t least) { return divisions >= least && divisions <= kMostDivisions; }
// Runs once ShapeBuildable has accepted the record and the scratch table is in place; it does not
// check counts or sizes again.
void Dispatch(const ShapeParams& p) {
  const bool faces = p.emitFaces != 0, uv = p.textureCoords != 0, sticks = p.stickMode != 0, balls = p.ballMode != 0;
  switch (p.kind) {
    case kShapePlane:
    case kShapeNuPlane: {
      const bool nu = p.kind == kShapeNuPlane;
      const double w = nu ? p.nuPlaneWidth : p.planeWidth, h = nu ? p.nuPlaneHeight : p.planeHeight;
      const int cols = nu ? Divs(p.nuPlaneDivsX, p.nuPlaneDivsXRender) : Divs(p.planeDivs, p.planeDivsRender);
      // The plain plane has one count for both directions, so 4 divisions make 16 quads; the
      // non-uniform one has a count for each.
      const int rows = nu ? Divs(p.nuPlaneDivsY, p.nuPlaneDivsYRender) : cols;
      const int axis = nu ? p.nuPlaneAxis : p.planeAxis;
      if (faces) BuildPlaneFaces(w, h, cols, rows, axis, 0.0, true, uv);
      // Called without testing sticks or balls, because the flat builders look at the two modes
      // themselves. The box below relies on the same.
      BuildPlaneInteriorBallsSticks(w, h, cols, rows, axis, 0.0, true);
      BuildPlaneBorderBallsSticks(w, h, cols, rows, axis, 0.0, true);
      break;
    }
    case kShapeCube:
    case kShapeNuCube: {
      const bool nu = p.kind == kShapeNuCube;
      const double x = nu ? p.nuCubeX : p.cubeX, y = nu ? p.nuCubeY : p.cubeY, z = nu ? p.nuCubeZ : p.cubeZ;
      const int d = Divs(p.cubeDivs, p.cubeDivsRender);
      const int dx = nu ? Divs(p.nuCubeDivsX, p.nuCubeDivsXRender) : d;
      const int dy = nu ? Divs(p.nuCubeDivsY, p.nuCubeDivsYRender) : d;
      const int dz = nu ? Divs(p.nuCubeDivsZ, p.nuCubeDivsZRender) : d;
      if (faces) BuildCubeFaces(x, y, z, dx, dy, dz, uv);
      BuildCubeBallsSticks(x, y, z, dx, dy, dz);
      break;
    }
    case kShapeCylinder: {
      const int lat = Divs(p.cylinderLatDivs, p.cylinderLatDivsRender), lon = Divs(p.cylinderLongDivs, p.cylinderLongDivsRender);
      // Zero and negative heights both become a disc. A negative one does get this far, since
      // ShapeSizesBuildable limits only the magnitude.
      if (p.cylinderHeight > 0) {
        if (faces) {
          if (uv) {
            BuildCylinderFacesUV(p.cylinderHeight, p.cylinderRadius, p.cylinderAxis, p.cylinderCaps, lat, lon, false, false, false);
          } else {
            BuildCylinderFaces(p.cylinderHeight, p.cylinderRadius, p.cylinderAxis, p.cylinderCaps, lat, lon);
          }
        }
        if (sticks) BuildCylinderSticks(p.cylinderHeight, p.cylinderRadius, p.cylinderAxis, p.cylinderCaps, lat, lon);
        if (balls) BuildCylinderBalls(p.cylinderHeight, p.cylinderRadius, p.cylinderAxis, p.cylinderCaps, lat, lon);
      } else {  // a disc, whatever the caps say
        if (faces) BuildDiscFaces(p.cylinderRadius, lat, lon, p.cylinderAxis, 0.0, true, uv);
        if (sticks) BuildDiscSticks(p.cylinderRadius, lat, lon, p.cylinderAxis, 0.0, true);
        if (balls) BuildDiscBalls(p.cylinderRadius, lat, lon, p.cylinderAxis, 0.0, true, true);
      }
      break;
    }
    case kShapeCone: {
      const int lat = Divs(p.coneLatDivs, p.coneLatDivsRender), lon = Divs(p.coneLongDivs, p.coneLongDivsRender);
      if (faces) BuildConeFaces(p.coneHeight, p.coneRadius, p.coneOrientation, p.coneBase != 0, lat, lon, uv);
      if (sticks) BuildConeSticks(p.coneHeight, p.coneRadius, p.coneOrientation, p.coneBase != 0, lat, lon);
      if (balls) BuildConeBalls(p.coneHeight, p.coneRadius, p.coneOrientation, p.coneBase != 0, lat, lon);
      break;
    }
    case kShapeSphere: {
      // Filled by position and shared by the faces, sticks and balls, so the three agree on the
      // shape. Two neighbouring values of the same type could be swapped here without an error
      // from the compiler.
      const SphereArgs a{p.sphereRadius,      0.0,
                         p.hemisphereAngle,   p.hemisphere != 0,
                         p.sphereOrientation, p.hemisphereClosed != 0,
                         Divs(p.sphereLatDivs, p.sphereLatDivsRender),
                         Divs(p.sphereLongDivs, p.sphereLongDivsRender),
                         false};
      if (faces) {
        if (uv) {
          BuildSphereFacesUV(a);
        } else {
          BuildSphereFaces(a);
        }
      }
      if (sticks) BuildSphereSticks(a);
      if (balls) BuildSphereBalls(a);
      break;
    }
    case kShapeTorus: {
      const int n = Divs(p.torusRingDivs, p.torusRingDivsRender), m = Divs(p.torusSectionDivs, p.torusSectionDivsRender);
      if (faces) BuildTorusFaces(p.torusRingRadius, p.torusSectionRadius, p.torusAxis, n, m, uv);
      if (sticks) BuildTorusSticks(p.torusRingRadius, p.torusSectionRadius, p.torusAxis, n, m);
      if (balls) BuildTorusBalls(p.torusRingRadius, p.torusSectionRadius, p.torusAxis, n, m);
      break;
    }
    case kShapeTube: {
      const int lat = Divs(p.tubeLatDivs, p.tubeLatDivsRender), lon = Divs(p.tubeLongDivs, p.tubeLongDivsRender);
      if (faces) BuildTubeFaces(p.tubeHeight, p.tubeInnerRadius, p.tubeOuterRadius, p.tubeAxis, lat, lon, uv);
      if (sticks) BuildTubeSticks(p.tubeHeight, p.tubeInnerRadius, p.tubeOuterRadius, p.tubeAxis, lat, lon);
      if (balls) BuildTubeBalls(p.tubeHeight, p.tubeInnerRadius, p.tubeOuterRadius, p.tubeAxis, lat, lon);
      break;
    }
    case kShapeCapsule:
      // The capsule, teapot, rock and geodesic builders receive none of the four flags read at the
      // top, and are called whatever those say.
      BuildCapsule(p.capsuleHeight, p.capsuleRadius, p.capsuleAxis, p.capsuleEnds, Divs(p.capsuleLatDivs, p.capsuleLatDivsRender),
                   Divs(p.capsuleLongDivs, p.capsuleLongDivsRender));
      break;
    case kShapeTeapot: BuildTeapot(p.teapotScale, Divs(p.teapotDetail, p.teapotDetailRender)); break;
    case kShapeRock: BuildRock(); break;
    case kShapePolyhedron:
      // Only a failure is stored, so a success does not overwrite a code that is already there.
      // ShapeGenerate returns this value as its own answer.
      if (const std::int32_t e = LoadPolyhedronResource(p.polyhedronIndex, p.solidScale, sticks, balls, faces))
        gShape.LastCallbackResult = e;
      break;
    case kShapeGeodesic:
      BuildGeodesic(p.geodesicFrequency, p.geodesicClass, p.geodesicPolyhedron, p.geodesicFullSphere != 0, p.buckyball != 0,
                    p.geodesicEccentricity);
      break;
    case kShapeSuperEllipse: {
      const SuperEllipseArgs a{p.superEllipseScale,
                               p.superEllipsePower1,
                               p.superEllipsePower2,
                               p.superEllipseAxis,
                               p.superEllipseHalf != 0,
                               p.superEllipseFlatBase != 0,
                               Divs(p.superEllipseLatDivs, p.superEllipseLatDivsRender),
                               Divs(p.superEllipseLongDivs, p.superEllipseLongDivsRender)};
      if (faces) BuildSuperEllipseFaces(a);
      if (sticks) BuildSuperEllipseSticks(a);
      if (balls) BuildSuperEllipseBalls(a);
      break;
    }
    default: break;  // the other kinds build an empty group
  }
}

}  // namespace

// Divisions and sizes a stored or converted record may hold that the
// builders cannot take: the dialog's minimums, a bound that keeps every
// count and the scratch table in range, sizes within the largest.
bool ShapeBuildable(const ShapeParams& p, bool renderHost) {
  // The division of a pair that this host builds from.
  auto D = [renderHost](std::int32_t interactive, std::int32_t render) { return renderHost ? render : interactive; };
  // Stick counts matter only when sticks are on, so a record with 0 stick divisions still builds
  // without them. Only this host's half of a pair is tested: 4 interactive and 0 render divisions
  // pass in the animation program and fail in the renderer.
  if (p.stickMode != 0 && !(InRange(D(p.stickLatDivs, p.stickLatDivsRender), 1) &&
                            InRange(D(p.stickLongDivs, p.stickLongDivsRender), 3)))
    return false;
  if (p.ballMode != 0 && !(InRange(D(p.ballLatDivs, p.ballLatDivsRender), 2) &&
                           InRange(D(p.ballLongDivs, p.ballLongDivsRender), 3)))
    return false;
  bool ok = true;
  // Looks only at the fields of the chosen kind; odd values left in those of other kinds do not
  // stop the build. A kind without a case keeps ok true and meets just the size and table limits
  // at the end.
  switch (p.kind) {
    case kShapePlane:
      ok = InRange(D(p.planeDivs, p.planeDivsRender), 1);
      break;
    case kShapeCube:
      ok = InRange(D(p.cubeDivs, p.cubeDivsRender), 1);
      break;
    case kShapeCylinder:
      // The count around the axis starts at 3, the fewest sides that enclose an area; along the
      // axis a single division is enough.
      ok = InRange(D(p.cylinderLatDivs, p.cylinderLatDivsRender), 1) &&
           InRange(D(p.cylinderLongDivs, p.cylinderLongDivsRender), 3);
      break;
    case kShapeCone:
      ok = InRange(D(p.coneLatDivs, p.coneLatDivsRender), 1) && InRange(D(p.coneLongDivs, p.coneLongDivsRender), 3);
      break;
    case kShapeSphere:
      ok = InRange(D(p.sphereLatDivs, p.sphereLatDivsRender), 2) &&
           InRange(D(p.sphereLongDivs, p.sphereLongDivsRender), 3);
      break;
    case kShapeTorus:
      // Both counts go round closed circles here, so both start at 3.
      ok = InRange(D(p.torusRingDivs, p.torusRingDivsRender), 3) &&
           InRange(D(p.torusSectionDivs, p.torusSectionDivsRender), 3);
      break;
    case kShapeTube:
      ok = InRange(D(p.tubeLatDivs, p.tubeLatDivsRender), 1) && InRange(D(p.tubeLongDivs, p.tubeLongDivsRender), 3);
      break;
    case kShapeCapsule:
      ok = InRange(D(p.capsuleLatDivs, p.capsuleLatDivsRender), 2) &&
           InRange(D(p.capsuleLongDivs, p.capsuleLongDivsRender), 3);
      break;
    case kShapeNuPlane:
      ok = InRange(D(p.nuPlaneDivsX, p.nuPlaneDivsXRender), 1) && InRange(D(p.nuPlaneDivsY, p.nuPlaneDivsYRender), 1);
      break;
    case kShapeNuCube:
      ok = InRange(D(p.nuCubeDivsX, p.nuCubeDivsXRender), 1) && InRange(D(p.nuCubeDivsY, p.nuCubeDivsYRender), 1) &&
           InRange(D(p.nuCubeDivsZ, p.nuCubeDivsZRender), 1);
      break;
    case kShapeTeapot: {
      const std::int32_t detail = D(p.teapotDetail, p.teapotDetailRender);
      // Has its own, much lower ceiling of 256 in place of the 100000 of InRange.
      ok = detail >= 2 && detail <= kMostTeapotDetail;
      break;
    }
    case kShapeGeodesic:
      // These fields have no separate render value, so both hosts apply the same limits. Written
      // as greater than zero, the last test turns away NaN as well as 0 and negative values.
      ok = p.geodesicFrequency >= 1 && p.geodesicFrequency <= 64 && (p.geodesicClass == 1 || p.geodesicClass == 2) &&
           p.geodesicPolyhedron >= 1 && p.geodesicPolyhedron <= 3 && p.geodesicEccentricity > 0;
      break;
    case kShapePolyhedron: ok = p.polyhedronIndex <= 75; break;
    case kShapeRock:
      // By the fourfold growth per level, detail 1 gives 80 triangles and detail 2 gives 320.
      ok = p.rockDetail >= 1 && p.rockDetail <= kMostRockDetail;
      break;
    case kShapeSuperEllipse:
      // NaN powers fail these comparisons too, so they are refused along with 0 and negative ones.
      ok = InRange(D(p.superEllipseLatDivs, p.superEllipseLatDivsRender), 2) &&
           InRange(D(p.superEllipseLongDivs, p.superEllipseLongDivsRender), 3) && p.superEllipsePower1 > 0 &&
           p.superEllipsePower2 > 0 && p.superEllipseAxis <= 5;
      break;
    default: break;
  }
  // The order matters: the table size is computed only once the counts and sizes have passed. It
  // is still needed after them, because two counts that pass singly can multiply too far: 100000
  // by 100000 is 10,000,000,000, well over the limit.
  return ok && ShapeSizesBuildable(p) && ComputeScratchCount(p) <= kMostScratchEntries;
}

// Tests the magnitude alone, so -2 passes while 1e101 and infinity do not. Whether a sign or a
// zero makes sense for a kind is not decided here.
bool ShapeSizesBuildable(const ShapeParams& p) {
  auto within = [](std::initializer_list<double> values) {
    for (double v : values)
      if (!(std::abs(v) <= kShapeLargestSize)) return false;  // NaN too
    return true;
  };
  // A radius counts only while its mode is on; with sticks off, even an infinite stick radius is
  // accepted.
  if (p.stickMode != 0 && !within({p.stickRadius})) return false;
  if (p.ballMode != 0 && !within({p.ballRadius})) return false;
  switch (p.kind) {
    case kShapePlane: return within({p.planeWidth, p.planeHeight});
    case kShapeCube: return within({p.cubeX, p.cubeY, p.cubeZ});
    case kShapeCylinder: return within({p.cylinderHeight, p.cylinderRadius});
    case kShapeCone: return within({p.coneHeight, p.coneRadius});
    case kShapeSphere: return within({p.sphereRadius, p.hemisphereAngle});
    case kShapeTorus: return within({p.torusRingRadius, p.torusSectionRadius});
    case kShapeTube: return within({p.tubeHeight, p.tubeInnerRadius, p.tubeOuterRadius});
    case kShapeCapsule: return within({p.capsuleHeight, p.capsuleRadius});
    case kShapeNuPlane: return within({p.nuPlaneWidth, p.nuPlaneHeight});
    case kShapeNuCube: return within({p.nuCubeX, p.nuCubeY, p.nuCubeZ});
    case kShapeTeapot: return within({p.teapotScale});
    case kShapeGeodesic: return within({p.geodesicRadius, p.geodesicEccentricity});
    case kShapePolyhedron: return within({p.solidScale});
    case kShapeRock: return within({p.rockRadius, p.rockSmoothness});
    case kShapeSuperEllipse: return within({p.superEllipsePower1, p.superEllipsePower2, p.superEllipseScale});
    // Dispatch builds an empty group for the remaining kinds, so they have no sizes to refuse.
    default: return true;
  }
}

// Goes from instance to checks, group, scratch table and builders in that order, and each step
// uses what the one before set up. The size is tested first because the header and flags are read
// from the record right after.
std::int32_t ShapeGenerate(std::uint32_t size, void* record) {
  if (size < sizeof(PlugInGenerateModelRecord)) return kPlugInBadRecordErr;
  auto* r = static_cast<PlugInGenerateModelRecord*>(record);
  if (const std::int32_t e = ShapeEnsureInstance(r->header, false, false)) return e;
  ShapeRefreshState(r->header);
  // Taken only after the instance is ensured and the state refreshed; references made earlier
  // could name blocks that have since been replaced.
  ShapeParams& p = *gShape.params;
  ShapeWork& w = *gShape.work;
  // Refuses before the group is added and before generated is set, so a rejected record leaves no
  // empty group and ShapeSetModel still treats the instance as not yet built.
  if (!ShapeBuildable(p, gShape.renderHost)) return kPlugInBadRecordErr;
  gShape.LastCallbackResult = 0;
  // From here on ShapeSetModel stops sending the configuration and resets only when the frame or
  // time changes.
  w.generated = 1;
  std::uint32_t flags = w.groupFlags;
  w.groupFlags = r->flags;
  // Sets or clears the given bit and leaves the others as they came, so a bit from earlier flags
  // goes away when its condition no longer holds.
  auto setBit = [&](std::uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); };
  // Stick mode counts here with any value but 0, ball mode only with 1. From flags of 0, with the
  // group option and balls off, stick mode 1 ends at 0xF0000000 and stick mode 2 at 0xB0000000.
  setBit(0x80000000u, p.stickMode != 0 || p.ballMode == 1);
  setBit(0x40000000u, p.groupFlagOption != 0 || p.stickMode == 1);
  flags |= 0x30000000u;
  HostGeometryFlagsBlock group{};
  group.group = 0;
  group.flags = flags;
  ShapeCallHost(kHost_ADDG, sizeof group, &group);

  const std::int64_t entries = ComputeScratchCount(p);
  // The cast loses nothing, because ShapeBuildable has already held the count to
  // kMostScratchEntries.
  p.scratchCount = std::int32_t(entries);
  HostMemAllocBlock scratch{};
  scratch.size = entries * 8;
  // The request carries the table of an earlier generation only if this block owns it. In a copied
  // instance the stored pointer may still name the source's table, which must not be handed over.
  w.scratch = ShapeOwnScratch(w);
  scratch.block = w.scratch;
  gShape.LastCallbackResult = ShapeCallHost(kHost_MMAL, sizeof scratch, &scratch);
  // Turns a success without a block into a memory error, so that the single test below covers both
  // ways of getting no table.
  if (gShape.LastCallbackResult == 0 && !scratch.block) gShape.LastCallbackResult = kPlugInMemoryErr;
  // Without the table the builders have nowhere to keep vertex numbers.
  if (gShape.LastCallbackResult != 0) return gShape.LastCallbackResult;
  w.scratch = static_cast<std::int32_t*>(scratch.block);
  // Records the table as this block's own, which is what lets the next generation reuse it and
  // ShapeFinish give it back. A failed request returns earlier and leaves the previous record of
  // ownership alone.
  ShapeKeepScratch(w, w.scratch);

  // Comes before Dispatch, as the stride has to suit the kind when its builder starts to use the
  // table.
  SetRowStride(p.kind);
  if (!gShape.renderHost && p.nameGroup) ShapeKindNames();
  Dispatch(p);
  // The value was 0 once the table was granted, so any other code comes from a later step, such as
  // a polyhedron that failed to load.
  return gShape.LastCallbackResult;
}
