// The dialog's face-count estimates and the rules a record passes before
// the dialog takes it.
#include <algorithm>
#include <cstring>
#include <limits>

#include "base/pstring_ring.h"
#include "plugins/kit/api/plugin_controls.h"
#include "plugins/shapes/source/shape_dialog.h"
#include "plugins/shapes/source/shape_entry.h"

namespace {

// A polyhedron's triangle count: the big-endian word of its 'plyc'
// resource, 0 when the resource is missing or shorter than a word.
std::int32_t PolyhedronFaces(TW_ResourceFileRef resources, std::int32_t number) {
  // No file means no count, and the estimate shows 0.
  if (!resources) return 0;
  std::int32_t size = 0;
  // Numbered like the solid's preview picture, 1001 plus the popup value.
  void* data = TW_GetResource(resources, Atlas::MakeFourCC("plyc"), 1001 + number, &size);
  if (!data) return 0;
  std::int32_t count = 0;
  if (size >= 4) {
    const auto* b = static_cast<const unsigned char*>(data);
    // Assembled byte by byte, so the result does not depend on the machine's byte order: 00 00 01
    // 2C gives 300. The casts to unsigned come before the shifts because a byte promotes to a
    // signed int, which a shift by 24 could overflow.
    count = std::int32_t(std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3]);
  }
  // The count is already copied out; data must not be touched after this.
  TW_ReleaseResource(data);
  return count;
}

// Wide enough that no product of typed divisions (anything an int holds)
// overflows before it is shown.
using Wide = __int128;

// Computes the count from the controls as they stand, before any rule is checked, so zero and
// negative divisions can come in and the result can be negative. It follows the grid each kind is
// built on, and with item 197 set it counts two triangles for a quad and one for a face that
// already is a triangle.
Wide Estimate(TW_Dialog d, TW_ResourceFileRef resources, bool render) {
  const bool t = GetItemValue(d, 197) != 0;
  // The display control of a pair, or the render one.
  auto n = [&](std::int32_t display) -> Wide { return GetItemInteger(d, render ? display + 1 : display); };
  switch (GetItemValue(d, 3)) {
    case 0: {
      const Wide v = n(41);
      // 3 divisions give 9 quads or 18 triangles.
      return t ? 2 * v * v : v * v;
    }
    case 1: {
      const Wide v = n(48);
      return t ? 12 * v * v : 6 * v * v;
    }
    case 2: {
      const Wide lon = n(55), b = n(53) * lon, mode = GetItemValue(d, 58);
      // A cap is counted with as many rings as the wall. With 4 by 8 divisions, wall and one cap
      // have 64 faces. Split, that is 128 less the 8 faces around the cap's centre, which are
      // triangles already: 120.
      if (mode == 0 || mode == 1) return t ? 4 * b - lon : 2 * b;
      if (mode == 2) return t ? 2 * (3 * b - lon) : 3 * b;
      return b;
    }
    case 3: {
      const Wide lon = n(69), b = n(67) * lon;
      // The ring at the apex is triangles, so 4 by 8 gives 32 faces or 56 triangles. A base counts
      // the same again.
      if (GetItemValue(d, 77) == 0) return t ? 2 * b - lon : b;
      return t ? 2 * (2 * b - lon) : 2 * b;
    }
    case 4: {
      const Wide lat = n(80), lon = n(82);
      const bool hemisphere = GetItemValue(d, 91) != 0, closed = GetItemValue(d, 90) != 0;
      if (hemisphere && !closed) {
        // The open hemisphere has one ring fewer than its latitude divisions: 5 by 8 gives 32
        // faces, or 56 triangles with the pole's ring counted once.
        const Wide b = (lat - 1) * lon;
        return t ? 2 * b - lon : b;
      }
      const Wide r = hemisphere ? (lat - 1) * lon + lat * lon : lat * lon;
      // Two rings of triangles are taken off, at the two poles of a sphere or at the pole and the
      // base's centre of a closed hemisphere. A 5 by 8 sphere gives 40 faces or 64 triangles.
      return t ? 2 * (r - lon) : r;
    }
    case 5: {
      const Wide v = n(96) * n(98);
      return t ? 2 * v : v;
    }
    case 6: {
      const Wide v = n(108) * n(110);
      return t ? 8 * v : 4 * v;
    }
    case 7: {
      const Wide lat = n(121), lon = n(123), b = lat * lon, mode = GetItemValue(d, 126);
      if (mode == 0 || mode == 1) {
        // One rounded end adds lat - 1 rings to the wall: 4 by 8 gives 32 + 24 = 56 faces, or 104
        // triangles. Mode 2 adds two ends, for 80 faces or 144 triangles.
        const Wide r = b + (lat - 1) * lon;
        return t ? 2 * r - lon : r;
      }
      if (mode == 2) {
        const Wide r = b + 2 * (lat - 1) * lon;
        return t ? 2 * (r - lon) : r;
      }
      return b;
    }
    case 8: {
      // The detail counts grid points along a patch's side, so there is one cell fewer: detail 4
      // gives 9 cells on each of 32 patches, 288 faces.
      const Wide v = n(134) - 1;
      return t ? 64 * v * v : 32 * v * v;
    }
    case 9: {
      Wide v = 20;
      // Each level splits a triangle into four, so level 3 gives 1280. The bound on v ends the
      // loop after at most 12 steps, at 335544320, however large a level is typed. Item 138 has no
      // render twin, so both estimates read it.
      for (std::int32_t level = GetItemInteger(d, 138); level > 0 && v < (1 << 28); --level) v *= 4;
      return v;
    }
    case 10: {
      // The class stays counted from 0 as in its popup, while the base solid is moved to the
      // record's count from 1. Class 1 on an icosahedron at frequency 4 gives 20 * 16 = 320.
      const Wide s = GetItemInteger(d, 144), klass = GetItemValue(d, 147), base = GetItemValue(d, 148) + 1;
      if (klass == 0) return base == 1 ? 20 * s * s : base == 2 ? 8 * s * s : base == 3 ? 4 * s * s : 0;
      if (klass == 1) return base == 1 ? 15 * s * s : base == 2 ? 10 * s * s : base == 3 ? 3 * s * s : 0;
      if (render) return 0;
      if (GetItemValue(d, 150)) return 0;
      if (klass == 2) return (s / 2) * (s / 2);
      return 20 * s * s;
    }
    case 11: return PolyhedronFaces(resources, GetItemValue(d, 152));
    case 12: {
      const Wide v = n(156) * n(158);
      return t ? 2 * v : v;
    }
    case 13: {
      const Wide v = n(173) * n(176);
      return t ? 2 * v : v;
    }
    case 14: {
      // One face of each of the three orientations, doubled for the opposite sides: divisions 2, 3
      // and 4 give 26, so 52 faces or 104 triangles.
      const Wide x = n(184), y = n(186), z = n(188), h = x * y + x * z + y * z;
      return t ? 4 * h : 2 * h;
    }
    default: return 0;
  }
}

}  // namespace

std::int32_t ShapeEstimateFaces(TW_Dialog d, TW_ResourceFileRef resources, bool render) {
  constexpr Wide kMost = std::numeric_limits<std::int32_t>::max();
  // Clamped while still wide, since converting first would wrap a large product into an unrelated
  // number.
  return std::int32_t(std::clamp(Estimate(d, resources, render), -kMost, kMost));
}

// Checking goes on after a broken rule, so one attempt can show several alerts. Only the rules for
// the record's own kind are asked, followed by those on sticks and balls.
bool ShapeValidate(const ShapeParams& p, TW_ResourceFileRef resources) {
  bool ok = true;
  // Strictly greater, for the display and the render value together: a bound of 2 means both must
  // be at least 3.
  auto both = [](std::int32_t a, std::int32_t b, std::int32_t above) { return a > above && b > above; };
  // Above 0 and no larger than 'GENM' takes: a size out of either end would
  // give an empty shape.
  auto positive = [](double v) { return v > 0 && v <= kShapeLargestSize; };
  auto rule = [&](bool holds, const char* message) {
    if (holds) return;
    ShowAlert(resources, CToPStringTemp(message));
    ok = false;
  };
  auto notice = [&](bool shown, const char* message) {
    if (shown) ShowNotice(resources, CToPStringTemp(message));
  };
  // The bound applies to latitude alone and also picks the message, which knows just 0 and 1.
  // Longitude needs at least 3 in every case, the fewest sides that enclose an area.
  auto latLong = [&](std::int32_t lat, std::int32_t latRender, std::int32_t lon, std::int32_t lonRender, int above) {
    rule(both(lat, latRender, above),
         above == 0 ? "Latitude divisions must be greater than 0." : "Latitude divisions must be greater than 1.");
    rule(both(lon, lonRender, 2), "Longitude divisions must be greater than 2.");
  };
  switch (p.kind) {
    case 0: rule(both(p.planeDivs, p.planeDivsRender, 0), "Divisions must be greater than 0."); break;
    case 1: rule(both(p.cubeDivs, p.cubeDivsRender, 0), "Divisions must be greater than 0."); break;
    case 2:
      latLong(p.cylinderLatDivs, p.cylinderLatDivsRender, p.cylinderLongDivs, p.cylinderLongDivsRender, 0);
      break;
    case 3: latLong(p.coneLatDivs, p.coneLatDivsRender, p.coneLongDivs, p.coneLongDivsRender, 0); break;
    case 6: latLong(p.tubeLatDivs, p.tubeLatDivsRender, p.tubeLongDivs, p.tubeLongDivsRender, 0); break;
    case 4: latLong(p.sphereLatDivs, p.sphereLatDivsRender, p.sphereLongDivs, p.sphereLongDivsRender, 1); break;
    case 12:
      latLong(p.superEllipseLatDivs, p.superEllipseLatDivsRender, p.superEllipseLongDivs,
              p.superEllipseLongDivsRender, 1);
      // A power of 0 or below puts the poles at infinity.
      rule(positive(p.superEllipsePower1) && positive(p.superEllipsePower2), "Super Ellipse powers must be greater than 0.0.");
      rule(positive(p.superEllipseScale), "Scale must be greater than 0.0.");
      break;
    case 5:
      rule(both(p.torusRingDivs, p.torusRingDivsRender, 2), "Ring divisions must be greater than 2.");
      rule(both(p.torusSectionDivs, p.torusSectionDivsRender, 2), "Cross-section divisions must be greater than 2.");
      break;
    case 7:
      // Equality passes: a length of 10 takes a radius of 5 but not 5.1.
      rule(p.capsuleRadius <= p.capsuleHeight / 2, "Capsule radius must be less than half the length.");
      rule(both(p.capsuleLatDivs, p.capsuleLatDivsRender, 0), "Latitude divisions must be greater than 0.");
      rule(both(p.capsuleLongDivs, p.capsuleLongDivsRender, 2), "Longitude divisions must be greater than 2.");
      break;
    case 8:
      // Two points along a side make the one cell a patch needs at the least.
      rule(both(p.teapotDetail, p.teapotDetailRender, 1), "Teapot detail must be greater than or equal to 2.");
      notice(p.stickMode != 0, "Teapots do not generate Sticks.");
      notice(p.ballMode != 0, "Teapots do not generate Balls.");
      break;
    case 9:
      rule(positive(p.rockRadius), "Rock radius must be greater than 0.0.");
      rule(positive(p.rockSmoothness), "Rock smoothness must be greater than 0.0.");
      rule(p.rockDetail > 0, "Rock detail level must be greater than or equal to 1.");
      notice(p.stickMode != 0, "Rocks do not generate Sticks.");
      notice(p.ballMode != 0, "Rocks do not generate Balls.");
      break;
    case 10:
      if (p.buckyball) {
        rule(p.geodesicClass != 2, "Buckyballs must be Class 1.");
        // A frequency of 6 passes and 7 is refused.
        rule(p.geodesicFrequency % 3 == 0, "Buckyballs subdivisions must be a multiple of 3.");
        rule(!p.emitFaces, "Buckyballs do not generate faces.");
      }
      rule(positive(p.geodesicRadius), "Scale must be greater than 0.0.");
      rule(positive(p.geodesicEccentricity), "Eccentricity must be greater than 0.0.");
      break;
    case 11: rule(positive(p.solidScale), "Scale must be greater than 0.0."); break;
    case 13:
      rule(both(p.nuPlaneDivsX, p.nuPlaneDivsXRender, 0) && both(p.nuPlaneDivsY, p.nuPlaneDivsYRender, 0),
           "Divisions must be greater than 0.");
      break;
    case 14:
      rule(both(p.nuCubeDivsX, p.nuCubeDivsXRender, 0) && both(p.nuCubeDivsY, p.nuCubeDivsYRender, 0) &&
               both(p.nuCubeDivsZ, p.nuCubeDivsZRender, 0),
           "Divisions must be greater than 0.");
      break;
    // A kind without rules of its own still goes through the common ones below.
    default: break;
  }
  // Asked for each kind and whatever the stick and ball modes are, so unusable divisions are
  // refused even while sticks and balls are switched off.
  rule(both(p.stickLatDivs, p.stickLatDivsRender, 0), "Stick Latitude divisions must be greater than 0.");
  rule(both(p.stickLongDivs, p.stickLongDivsRender, 2), "Stick Longitude divisions must be greater than 2.");
  rule(both(p.ballLatDivs, p.ballLatDivsRender, 1), "Ball Latitude divisions must be greater than 1.");
  rule(both(p.ballLongDivs, p.ballLongDivsRender, 2), "Ball Longitude divisions must be greater than 2.");
  // A NaN fails the comparison with 0 inside positive, so it is refused like a negative radius.
  rule(positive(p.stickRadius), "Stick radius must be greater than 0.0.");
  rule(positive(p.ballRadius), "Ball radius must be greater than 0.0.");
  // The sizes no rule above names; asked only when those held, so that a
  // size is never refused twice.
  if (ok) rule(ShapeSizesBuildable(p), "Numbers must be between -1e100 and 1e100.");
  // The counts beyond what either program generates (subdivisions, detail,
  // divisions past 'GENM''s bounds or the scratch table's).
  if (ok) rule(ShapeBuildable(p, false) && ShapeBuildable(p, true), "The shape cannot be generated from these numbers.");
  // On false, ShapeInterface runs the same dialog again with the user's entries still in the
  // controls.
  return ok;
}
