// Headless cloth scenes through the in-process host.
#include "plugins/cloth/tests/cloth_scene.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "plugins/cloth/engine/engine_services.h"
#include "plugins/cloth/model_transform_state.h"
#include "plugins/cloth/tests/cloth_test_host.h"
#include "plugins/cloth/veltrix_tag.h"
#include "plugins/kit/plugin_shell.h"

namespace {

// Turns a scene text into settings and triangle meshes, then plays it through the plug-in in a
// test host. ParseClothScene builds deflectors and rigid bodies at once but keeps a cloth as
// parameters; RunClothScene expands the cloths to grids and gives both kinds to the host as child
// groups. The run itself happens inside the host's reset callback: settings go to the tag, the
// objects are set up at frame 0, and frames are stepped until one leaves a negative run state. The
// ids from SceneClothId and SceneShapeId tie a scene entry to its host group and to its settings.
constexpr PlugInObjectId kSceneElement = 1000;
// A run writes a file per frame and cloth: the frame count is held to what a
// test can want; more substeps than the integrator's limit would fail every
// retry at once.
constexpr std::int32_t kMaxFrames = 100000, kMaxSubsteps = 8192;
constexpr std::uint32_t kGroup = Atlas::MakeFourCC("GRUP"), kPlug = Atlas::MakeFourCC("PLUG");

// Where grid vertex (row, column) starts: hanging in the XY plane, or level
// about its centre, the rows from the middle on folded back above the rest.
std::array<double, 3> GridPosition(const SceneCloth& cloth, std::int32_t r, std::int32_t c) {
  // With edge 5, row 2 and column 3 start at (15, -10, 0).
  if (!cloth.flat) return {c * double(cloth.edge), -r * double(cloth.edge), 0};
  const std::int32_t n = cloth.side;
  // Rounds up, so an odd side leaves the extra row in the lower layer: side 5 gives half 3, with
  // rows 0 to 2 below and rows 3 and 4 folded.
  const std::int32_t half = (n + 1) / 2;
  const bool folded = cloth.fold > 0 && r >= half;
  const std::int32_t rows = cloth.fold > 0 ? half : n;
  // Mirrors the folded rows: with side 5, row 3 lands on 2 and row 4 on 1. Row 3 is then straight
  // above its neighbour row 2, and the edge between them is as long as the fold is high.
  const std::int32_t along = folded ? 2 * half - 1 - r : r;
  // Without a fold, side 4 puts the columns at -1.5 to 1.5 edges about the centre. With one, the
  // rows are centred over the lower layer's length, not the whole sheet's.
  return {cloth.centre[0] + (c - (n - 1) / 2.0) * cloth.edge, cloth.centre[1] + (folded ? cloth.fold : 0),
          cloth.centre[2] + (along - (rows - 1) / 2.0) * cloth.edge};
}

// Stores the numbers as given, so the caller passes the host's 1-based ones.
TestFace Triangle(std::int32_t a, std::int32_t b, std::int32_t c) {
  TestFace f;
  f.count = 3;
  f.index[0] = a;
  f.index[1] = b;
  f.index[2] = c;
  return f;
}

// Vertices go in row by row, so (r, c) has the 0-based number r * n + c that the pins use too.
TestGroup GridCloth(PlugInObjectId id, const SceneCloth& cloth) {
  TestGroup g;
  g.id = id;
  const std::int32_t n = cloth.side;
  for (std::int32_t r = 0; r < n; ++r)
    for (std::int32_t c = 0; c < n; ++c) {
      TestVertex v;
      const std::array<double, 3> p = GridPosition(cloth, r, c);
      for (int k = 0; k < 3; ++k) v.position[k] = p[std::size_t(k)];
      g.vertices.push_back(v);
    }
  // Host vertex numbers are 1-based.
  for (std::int32_t r = 0; r + 1 < n; ++r)
    for (std::int32_t c = 0; c + 1 < n; ++c) {
      // The cell's first corner, 1-based. With n = 3, cell (1, 0) has i = 4 and gives the
      // triangles (4, 7, 5) and (5, 7, 8). Both are wound alike: towards +Z when hanging, up when
      // level, and down in the folded layer.
      const std::int32_t i = r * n + c + 1;
      g.faces.push_back(Triangle(i, i + n, i + 1));
      g.faces.push_back(Triangle(i + 1, i + n, i + n + 1));
    }
  g.weightMaps.resize(1);
  // The map is there even without pins, all zero; Configure decides whether the cloth uses it.
  g.weightMaps[0].assign(std::size_t(n) * std::size_t(n), 0);
  // Needs each pin within 0 to n * n - 1, which the parser has checked. A pin named twice just
  // writes 255 again.
  for (const std::int32_t p : cloth.pins) g.weightMaps[0][std::size_t(p)] = 255;
  return g;
}

TestGroup ShapeGroup(PlugInObjectId id, const SceneShape& shape) {
  TestGroup g;
  g.id = id;
  for (const auto& p : shape.vertices) {
    TestVertex v;
    for (int k = 0; k < 3; ++k) v.position[k] = p[std::size_t(k)];
    g.vertices.push_back(v);
  }
  // Shape faces count from 0, host faces from 1.
  for (const auto& f : shape.faces) g.faces.push_back(Triangle(f[0] + 1, f[1] + 1, f[2] + 1));
  return g;
}

// Poles on Y, the faces wound outwards.
SceneShape Sphere(double radius, std::int32_t segments, std::int32_t rings, const double (&at)[3]) {
  // Vertex 0 is the top pole, then come rings - 1 circles of `segments` vertices, then the bottom
  // pole: 32 segments and 16 rings make 482 vertices and 960 triangles.
  SceneShape s;
  s.role = kRoleDeflector;
  const double pi = 3.14159265358979323846;
  s.vertices.push_back({at[0], at[1] + radius, at[2]});
  for (std::int32_t k = 1; k < rings; ++k)
    for (std::int32_t j = 0; j < segments; ++j) {
      const double theta = pi * k / rings, phi = 2 * pi * j / segments;
      s.vertices.push_back({at[0] + radius * std::sin(theta) * std::cos(phi), at[1] + radius * std::cos(theta),
                            at[2] + radius * std::sin(theta) * std::sin(phi)});
    }
  s.vertices.push_back({at[0], at[1] - radius, at[2]});
  const std::int32_t bottom = std::int32_t(s.vertices.size()) - 1;
  // Here k counts circles from 0, one less than in the loop above. The modulo closes the circle:
  // with 8 segments, ring(1, 8) is 9, the same as ring(1, 0).
  const auto ring = [&](std::int32_t k, std::int32_t j) { return 1 + k * segments + j % segments; };
  for (std::int32_t j = 0; j < segments; ++j) {
    s.faces.push_back({0, ring(0, j + 1), ring(0, j)});
    // Two triangles for each cell between neighbouring circles. With 2 rings there is one circle,
    // so this loop adds nothing and the two caps meet at it.
    for (std::int32_t k = 0; k + 2 < rings; ++k) {
      s.faces.push_back({ring(k, j), ring(k, j + 1), ring(k + 1, j)});
      s.faces.push_back({ring(k, j + 1), ring(k + 1, j + 1), ring(k + 1, j)});
    }
    s.faces.push_back({ring(rings - 2, j), ring(rings - 2, j + 1), bottom});
  }
  return s;
}

SceneShape Plane(double half, const double (&at)[3]) {
  SceneShape s;
  s.role = kRoleDeflector;
  for (const auto& c : {std::array<double, 2>{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
    s.vertices.push_back({at[0] + c[0] * half, at[1], at[2] + c[1] * half});
  // The corners run 0, 1, 2, 3 around the square; taking 0, 2, 1 turns the normal up, since edges
  // (2, 0, 2) and (2, 0, 0) have the cross product (0, 4, 0).
  s.faces = {{0, 2, 1}, {0, 3, 2}};
  return s;
}

// Vertex i has bit 0 for +X, bit 1 for +Y, bit 2 for +Z.
SceneShape Box(double side, float mass, const double (&at)[3]) {
  SceneShape s;
  s.role = kRoleRigid;
  s.mass = mass;
  for (std::int32_t i = 0; i < 8; ++i)
    s.vertices.push_back({at[0] + (i & 1 ? 0.5 : -0.5) * side, at[1] + (i & 2 ? 0.5 : -0.5) * side,
                          at[2] + (i & 4 ? 0.5 : -0.5) * side});
  // Sides in the order -X, +X, -Y, +Y, -Z, +Z, each going round so that its normal points out.
  // Changing the order within a row can turn a side inwards.
  const std::int32_t quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  for (const auto& q : quads) {
    s.faces.push_back({q[0], q[1], q[2]});
    s.faces.push_back({q[0], q[2], q[3]});
  }
  return s;
}

void Configure(CVXItem& item, const SceneCloth& cloth) {
  item.Role = kRoleCloth;
  // Cleared first, so that a flag already on the item cannot carry into this run; other flags stay
  // as they are.
  item.Flags &= ~(kUseWeightMap1 | kUseWeightMap2 | kInheritedFlag | kOptionFlag);
  if (!cloth.pins.empty()) item.Flags |= kUseWeightMap1;
  if (cloth.self) item.Flags |= kOptionFlag;
  item.Param1 = cloth.mass;
  item.Param3 = cloth.drag;
  item.Model = cloth.stretch;
  float* stretch[3][2] = {{&item.Model1Stiffness, &item.Model1Damping},
                          {&item.Model2Stretch, &item.Model2Damping},
                          {&item.Model3Stiffness, &item.Model3Damping}};
  if (cloth.stretch >= 1 && cloth.stretch <= 3) {
    *stretch[cloth.stretch - 1][0] = cloth.stretchValues[0];
    *stretch[cloth.stretch - 1][1] = cloth.stretchValues[1];
    // The scene gives one stiffness, so in model 2 shear gets the same value as stretch.
    if (cloth.stretch == 2) item.Model2Shear = cloth.stretchValues[0];
  }
  item.SecondModel = cloth.bend;
  // Bend 1 has no values to store. Models 2 to 4 use rows 0 to 2, so "bend 3 1 0.1" fills row 1
  // with 1 and 0.1.
  if (cloth.bend >= 2 && cloth.bend <= 4) {
    item.SecondModelValues[cloth.bend - 2][0] = cloth.bendValues[0];
    item.SecondModelValues[cloth.bend - 2][1] = cloth.bendValues[1];
  }
}

void Configure(CVXItem& item, const SceneShape& shape) {
  item.Role = shape.role;
  item.Flags &= ~(kUseWeightMap1 | kUseWeightMap2 | kInheritedFlag | kOptionFlag);
  item.Param1 = shape.mass;
}

bool ReadPoint(std::istream& in, double (&at)[3]) { return bool(in >> at[0] >> at[1] >> at[2]); }

}  // namespace

// Cloth index 999 has id 3000, so the two id ranges stay apart for up to 1000 cloths.
std::int64_t SceneClothId(std::size_t i) { return 2001 + std::int64_t(i); }
std::int64_t SceneShapeId(std::size_t i) { return 3001 + std::int64_t(i); }

// Statements change the scene as they are read, so after a failure it holds the earlier lines'
// values and is not to be run.
bool ParseClothScene(const std::string& text, ClothScene& scene, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Counted before blank lines are skipped, so the message gives the line's place in the text.
    ++number;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) continue;
    // Fetched anew for each line, because adding a grid can move the vector's elements.
    SceneCloth* cloth = scene.cloths.empty() ? nullptr : &scene.cloths.back();
    bool ok = true;
    if (word == "fps") {
      ok = bool(in >> scene.fps) && scene.fps >= 1;
    } else if (word == "frames") {
      ok = bool(in >> scene.frames) && scene.frames >= 0 && scene.frames <= kMaxFrames;
    } else if (word == "substeps") {
      ok = bool(in >> scene.substeps) && scene.substeps >= 1 && scene.substeps <= kMaxSubsteps;
    } else if (word == "tolerance") {
      ok = bool(in >> scene.tolerance) && scene.tolerance > 0;
    } else if (word == "gravity") {
      ok = bool(in >> scene.gravity);
    } else if (word == "distance") {
      ok = bool(in >> scene.distance) && scene.distance > 0;
    } else if (word == "sphere") {
      double radius = 0, at[3];
      std::int32_t segments = 0, rings = 0;
      ok = bool(in >> radius >> segments >> rings) && ReadPoint(in, at) && radius > 0 && segments >= 3 &&
           segments <= 1000 && rings >= 2 && rings <= 1000;
      if (ok) scene.shapes.push_back(Sphere(radius, segments, rings, at));
    } else if (word == "plane") {
      double half = 0, at[3];
      ok = bool(in >> half) && ReadPoint(in, at) && half > 0;
      if (ok) scene.shapes.push_back(Plane(half, at));
    } else if (word == "box") {
      double side = 0, at[3];
      float mass = 0;
      ok = bool(in >> side >> mass) && ReadPoint(in, at) && side > 0 && mass > 0;
      if (ok) scene.shapes.push_back(Box(side, mass, at));
    } else if (word == "grid") {
      SceneCloth c;
      // A side of at most 1000 also keeps side * side, at most 1000000, within 32 bits in the pin
      // check.
      ok = bool(in >> c.side >> c.edge) && c.side >= 2 && c.side <= 1000 && c.edge > 0;
      if (ok) scene.cloths.push_back(c);
    } else if (!cloth) {
      // The branches above need no grid and those below use the pointer, so a new statement must
      // go on the right side of this test.
      ok = false;
    } else if (word == "pin") {
      // Word by word: a number too large for the stream ends its reading
      // the way the line's end does, and would be dropped unseen.
      for (std::string pin; ok && in >> pin;) {
        std::int32_t p = -1;
        const auto [end, e] = std::from_chars(pin.data(), pin.data() + pin.size(), p);
        // The number has to fill the whole word, so "3x" is refused. On a grid of side 4 the last
        // vertex taken is 15.
        ok = e == std::errc() && end == pin.data() + pin.size() && p >= 0 && p < cloth->side * cloth->side;
        if (ok) cloth->pins.push_back(p);
      }
    } else if (word == "stretch") {
      ok = bool(in >> cloth->stretch >> cloth->stretchValues[0] >> cloth->stretchValues[1]) && cloth->stretch >= 1 &&
           cloth->stretch <= 3;
    } else if (word == "bend") {
      ok = bool(in >> cloth->bend >> cloth->bendValues[0] >> cloth->bendValues[1]) && cloth->bend >= 1 &&
           cloth->bend <= 4;
    } else if (word == "flat") {
      ok = ReadPoint(in, cloth->centre);
      cloth->flat = ok;
    } else if (word == "fold") {
      // The level position must be read first: "flat" has to come before "fold".
      ok = bool(in >> cloth->fold) && cloth->fold > 0 && cloth->flat;
    } else if (word == "self") {
      cloth->self = true;
    } else if (word == "mass") {
      ok = bool(in >> cloth->mass);
    } else if (word == "drag") {
      ok = bool(in >> cloth->drag);
    } else {
      ok = false;
    }
    std::string rest;
    // Leftover words are an error, as in "frames 4 5"; "pin" has read to the end of its line
    // itself.
    if (ok && word != "pin" && (in >> rest)) ok = false;
    if (!ok) {
      error = "line " + std::to_string(number) + ": cannot take \"" + line + "\"";
      return false;
    }
  }
  return true;
}

std::int32_t RunClothScene(const ClothScene& scene, const SceneFrameFn& frame) {
  TestHost host;
  host.objects = {{kSceneElement, kPlug, "Cloth", 0, 0}};
  for (std::size_t i = 0; i < scene.cloths.size(); ++i) {
    // A cloth needs both this entry below the scene element and its geometry in children, under
    // one id.
    host.objects.push_back({SceneClothId(i), kGroup, "Cloth " + std::to_string(i + 1), kSceneElement, 0});
    host.children.push_back(GridCloth(SceneClothId(i), scene.cloths[i]));
  }
  for (std::size_t i = 0; i < scene.shapes.size(); ++i) {
    host.objects.push_back({SceneShapeId(i), kGroup, "Shape " + std::to_string(i + 1), kSceneElement, 0});
    host.children.push_back(ShapeGroup(SceneShapeId(i), scene.shapes[i]));
  }
  std::int32_t state = 0;
  TestHost::Instance& instance = host.NewInstance();
  if (host.Call(instance, kPlugIn_INIT) != 0) return -1;
  PlugInNoticeRecord notice{};
  host.CallRecord(instance, kPlugIn_PINF, &notice, sizeof notice);
  // Set before the INTF call, because the tag is reached through the call in progress. If no tag
  // is found, the result stays 0.
  host.onReset = [&] {
    CVeltrixTag* tag = GetClothTag(*PlugInShell_Current());
    if (!tag) return;
    for (std::size_t i = 0; i < scene.cloths.size(); ++i)
      if (CVXItem* item = GetClothObjectInfo(*tag, SceneClothId(i))) Configure(*item, scene.cloths[i]);
    for (std::size_t i = 0; i < scene.shapes.size(); ++i)
      if (CVXItem* item = GetClothObjectInfo(*tag, SceneShapeId(i))) Configure(*item, scene.shapes[i]);
    tag->SubSteps = scene.substeps;
    tag->WorldValue2 = scene.tolerance;
    tag->WorldValue1 = scene.distance;
    // A positive value pulls down: 500 reaches the simulation as (0, -500, 0).
    tag->Gravity = scene.gravity;
    tag->Bridge.timeInfo.framesPerSecond = scene.fps;
    tag->Bridge.timeInfo.renderFirst = 0;
    tag->Bridge.timeInfo.renderLast = scene.frames;
    // Set-up keeps an error it finds here, so an old one would stop this run before its first
    // step.
    tag->Bridge.runState = 0;
    ModelTransformState& at = ModelTransformState::Get();
    // This state is shared beyond the run, so its frame is put back at the end.
    const std::int32_t saved = at.frame;
    at.frame = 0;
    SimSetUpObjects(tag->Bridge);
    state = tag->Bridge.runState;
    // Called even when set-up failed, so the callback has to look at the state.
    frame(0, *tag, state);
    for (std::int32_t f = 1; f <= scene.frames && state >= 0; ++f) {
      at.frame = f;
      SimStepFrame(tag->Bridge, f);
      state = tag->Bridge.runState;
      frame(f, *tag, state);
    }
    // Runs after a failure too. The outcome is already in `state`, so the tag can be reset below.
    SimReleaseObjects(tag->Bridge);
    at.frame = saved;
    tag->Bridge.runState = 0;
    PlugInShell_ClearErrors();
  };
  host.Call(instance, kPlugIn_INTF);
  host.Call(instance, kPlugIn_FINI);
  return state;
}

void WriteEntryObj(std::ostream& out, const CMeshTW& entry) {
  char line[96];
  for (std::int32_t i = 0; i < entry.mesh.vertices.Count(); ++i) {
    const MeshVertex& v = entry.mesh.vertices.At(i);
    // Nine significant digits bring a float back exactly, so equal text means equal positions.
    std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", double(v.x), double(v.y), double(v.z));
    out << line;
  }
  for (std::int32_t i = 0; i < entry.mesh.facets.Count(); ++i) {
    const MeshFacet& f = entry.mesh.facets.At(i);
    out << 'f';
    for (std::int32_t k = 0; k < f.cornerCount && k < 4; ++k) out << ' ' << f.corners[k] + 1;
    out << '\n';
  }
}
