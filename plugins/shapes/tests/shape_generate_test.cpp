// 'GENM': the group flags, the name, the dispatch and the records it refuses.
#include <cmath>
#include <limits>

#include "plugins/shapes/tests/mesh_check.h"
#include "plugins/shapes/tests/shape_fixture.h"

namespace {

TEST_F(ShapeTest, GroupFlags) {
  ASSERT_EQ(Build(), 0);
  EXPECT_EQ(host.groupFlags, 0x70000000u);
  ASSERT_EQ(Build([](ShapeParams& p) { p.groupFlagOption = 0; }), 0);
  EXPECT_EQ(host.groupFlags, 0x30000000u);
  ASSERT_EQ(Build([](ShapeParams& p) { p.ballMode = 1; }), 0);
  EXPECT_EQ(host.groupFlags, 0xB0000000u);
  ASSERT_EQ(Build([](ShapeParams& p) { p.ballMode = 0, p.groupFlagOption = 1, p.stickMode = 1; }), 0);
  EXPECT_EQ(host.groupFlags, 0xF0000000u);
}

TEST_F(ShapeTest, TheNameComesBeforeTheFirstVertex) {
  ASSERT_EQ(Build([](ShapeParams& p) { p.kind = kShapeSphere; }), 0);
  const auto codes = host.Codes();
  ASSERT_GE(codes.size(), 4u);
  EXPECT_EQ(std::vector<std::uint32_t>(codes.begin(), codes.begin() + 4),
            (std::vector<std::uint32_t>{kHost_ADDG, kHost_MMAL, kHost_SNAM, kHost_ADDV}));
  const auto* name = reinterpret_cast<const HostObjectNameBlock*>(host.calls[2].block.data());
  EXPECT_EQ(name->object, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name->name) + 1, name->name[0]), "Sphere");
  ASSERT_EQ(Build([](ShapeParams& p) { p.kind = kShapeCylinder, p.cylinderHeight = 0, p.cylinderCaps = 0; }), 0);
  name = reinterpret_cast<const HostObjectNameBlock*>(host.calls[2].block.data());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name->name) + 1, name->name[0]), "Disc");
  EXPECT_EQ(host.vertices.size(), 55u) << "one disc whatever the caps say";
}

TEST_F(ShapeTest, TheRendererGetsNoName) {
  StartIn(kHostKindRenderer);
  ASSERT_EQ(Build(), 0);
  EXPECT_EQ(host.Count(kHost_SNAM), 0);
}

TEST_F(ShapeTest, APolyhedronWithoutTheResourceFileAnswersSix) {
  // This host gives the plug-in no resource file.
  EXPECT_EQ(Build([](ShapeParams& p) { p.kind = kShapePolyhedron, p.ballMode = 1; }), kPlugInResourceErr);
  EXPECT_EQ(host.Count(kHost_ADDV), 0);
}

TEST_F(ShapeTest, UnknownKindsBuildAnEmptyGroup) {
  for (std::uint8_t kind : {15, 200}) {
    ASSERT_EQ(Build([&](ShapeParams& p) { p.kind = kind, p.ballMode = 3, p.stickMode = 2; }), 0) << int(kind);
    EXPECT_EQ(host.groups, 1 + (&kind - &kind));
    EXPECT_EQ(host.Count(kHost_ADDV), 0);
    host.groups = 0;
  }
}

TEST_F(ShapeTest, RecordsTheBuildersCannotTakeAreRefused) {
  struct Bad {
    const char* name;
    std::function<void(ShapeParams&)> settings;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Bad bad[] = {
      {"sphere latitude 0", [](ShapeParams& p) { p.kind = kShapeSphere, p.sphereLatDivs = 0; }},
      {"plane divisions -1", [](ShapeParams& p) { p.planeDivs = -1; }},
      {"torus ring divisions 2", [](ShapeParams& p) { p.kind = kShapeTorus, p.torusRingDivs = 2; }},
      {"ball longitude 10^6", [](ShapeParams& p) { p.ballMode = 3, p.ballLongDivs = 1000000; }},
      {"sphere radius NaN", [&](ShapeParams& p) { p.kind = kShapeSphere, p.sphereRadius = nan; }},
      {"stick radius infinite", [](ShapeParams& p) {
         p.stickMode = 2, p.stickRadius = std::numeric_limits<double>::infinity();
       }},
      {"cube divisions 2^20", [](ShapeParams& p) { p.kind = kShapeCube, p.cubeDivs = 1 << 20; }},
      {"scratch above 2^28", [](ShapeParams& p) { p.kind = kShapeSphere, p.sphereLatDivsRender = p.sphereLongDivsRender = 99999; }},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(Build([&](ShapeParams& p) {
                ShapeDefaultParams(&p);
                b.settings(p);
              }),
              3);
    EXPECT_TRUE(host.calls.empty());
  }
  // The same ball divisions with balls off: only the form in use is checked.
  ASSERT_EQ(Build([](ShapeParams& p) {
              ShapeDefaultParams(&p);
              p.ballLongDivs = 1000000;
            }),
            0);
  EXPECT_EQ(host.vertices.size(), 25u);
}

TEST_F(ShapeTest, BallsAndSticksInEveryForm) {
  struct Form {
    std::uint8_t ballMode, stickMode;
    int ballVertices, stickVertices;  // per ball, per stick
  };
  // Ball divisions 9 x 9: 8 rings of 9 and two poles; a stick 2 rings of 9.
  const Form forms[] = {{1, 1, 1, 2}, {2, 0, 2, 0}, {3, 2, 74, 18}, {4, 0, 74, 0}, {5, 0, 74, 0}};
  for (const Form& f : forms) {
    ASSERT_EQ(Build([&](ShapeParams& p) {
                ShapeDefaultParams(&p);
                p.planeDivs = 1, p.emitFaces = 0, p.ballMode = f.ballMode, p.stickMode = f.stickMode;
              }),
              0);
    int balls = 0, sticks = 0;
    for (const MeshVertex& v : host.vertices) (v.colour == kBallColour ? balls : sticks) += 1;
    EXPECT_EQ(balls, 4 * f.ballVertices) << int(f.ballMode);
    EXPECT_EQ(sticks, 4 * f.stickVertices) << int(f.stickMode);
  }
  // A solid ball is closed and outward, a tube stick is open only at its ends.
  for (std::uint8_t mode : {3, 4, 5})
    for (std::uint8_t uv : {0, 1}) {
      ASSERT_EQ(Build([&](ShapeParams& p) { p.ballMode = mode, p.stickMode = 0, p.textureCoords = uv; }), 0);
      const WeldedMesh ball = Weld(host, kBallColour);
      SCOPED_TRACE(testing::Message() << "mode " << int(mode) << " uv " << int(uv));
      EXPECT_EQ(ball.faces, 4 * 81);
      EXPECT_TRUE(ball.directedEdgesOnce);
      // Each ball's signed volume about the origin is its own: outward balls
      // add up to a positive total.
      EXPECT_GT(ball.volume, 0.0);
    }
  ShapeDefaultParams(&P());
  P().planeDivs = 1, P().emitFaces = 0;
  ASSERT_EQ(Build([](ShapeParams& p) { p.ballMode = 0, p.stickMode = 2; }), 0);
  const WeldedMesh stick = Weld(host, kStickColour);
  EXPECT_EQ(stick.faces, 4 * 9);
  EXPECT_EQ(stick.borderEdges, 4 * 18);
}

}  // namespace

namespace {

// The renderer's build: the same sources under the "_64" name, render
// divisions and no name.
TEST(Shapes64, TheRendererBuildUsesRenderDivisions) {
  RecordingHost host(GANDRY_64_PLUGIN);
  host.hostKind = kHostKindRenderer;
  ASSERT_EQ(host.Start(), 0);
  reinterpret_cast<ShapeParams*>(host.data.data())->kind = kShapeSphere;
  host.ClearRecords();
  ASSERT_EQ(host.Generate(), 0);
  EXPECT_EQ(host.vertices.size(), 1262u);
  EXPECT_EQ(host.faces.size(), 1296u);
  EXPECT_EQ(host.Count(kHost_SNAM), 0);
}

}  // namespace

namespace {

// Every kind in every form at small, uneven and render divisions: the
// scratch table the generation sizes must hold every builder's slots (the
// host's table is a heap block of exactly that size).
TEST_F(ShapeTest, EveryFormFitsItsScratchTable) {
  const std::uint8_t kinds[] = {kShapePlane, kShapeCube,    kShapeCylinder, kShapeCone,  kShapeSphere,
                                kShapeTorus, kShapeTube,    kShapeCapsule,  kShapeNuPlane, kShapeNuCube,
                                kShapeSuperEllipse};
  struct Divisions {
    int lat, lon, ball, stick;
  };
  const Divisions divisions[] = {{1, 3, 2, 1}, {2, 3, 3, 3}, {5, 4, 7, 2}, {3, 17, 2, 5}};
  for (std::uint8_t kind : kinds)
    for (const Divisions& d : divisions)
      for (std::uint8_t uv : {0, 1})
        for (std::uint8_t hemisphere : {0, 1}) {
          if (hemisphere && kind != kShapeSphere) continue;
          const std::int32_t answer = Build([&](ShapeParams& p) {
            ShapeDefaultParams(&p);
            p.kind = kind, p.textureCoords = uv, p.ballMode = std::uint8_t(3 + uv), p.stickMode = 2;
            p.hemisphere = hemisphere, p.hemisphereClosed = 1;
            p.planeDivs = p.cubeDivs = p.nuPlaneDivsX = p.nuCubeDivsX = d.lat;
            p.nuPlaneDivsY = p.nuCubeDivsY = d.lon;
            p.nuCubeDivsZ = d.lat + d.lon;
            p.cylinderLatDivs = p.coneLatDivs = p.tubeLatDivs = d.lat;
            p.sphereLatDivs = p.capsuleLatDivs = d.lat + 1;
            p.cylinderLongDivs = p.coneLongDivs = p.sphereLongDivs = p.tubeLongDivs = p.capsuleLongDivs = d.lon;
            p.torusRingDivs = d.lon, p.torusSectionDivs = d.lon + d.lat;
            p.superEllipseLatDivs = p.superEllipseLatDivsRender = d.lat + 1;
            p.superEllipseLongDivs = p.superEllipseLongDivsRender = d.lon;
            p.ballLatDivs = d.ball, p.ballLongDivs = d.lon;
            p.stickLatDivs = d.stick, p.stickLongDivs = d.lon;
            // The render divisions the same: the table is sized for the
            // larger pair, so a larger render pair would hide a short one.
            p.planeDivsRender = p.planeDivs, p.cubeDivsRender = p.cubeDivs;
            p.nuPlaneDivsXRender = p.nuPlaneDivsX, p.nuPlaneDivsYRender = p.nuPlaneDivsY;
            p.nuCubeDivsXRender = p.nuCubeDivsX, p.nuCubeDivsYRender = p.nuCubeDivsY, p.nuCubeDivsZRender = p.nuCubeDivsZ;
            p.cylinderLatDivsRender = p.cylinderLatDivs, p.cylinderLongDivsRender = p.cylinderLongDivs;
            p.coneLatDivsRender = p.coneLatDivs, p.coneLongDivsRender = p.coneLongDivs;
            p.sphereLatDivsRender = p.sphereLatDivs, p.sphereLongDivsRender = p.sphereLongDivs;
            p.torusRingDivsRender = p.torusRingDivs, p.torusSectionDivsRender = p.torusSectionDivs;
            p.tubeLatDivsRender = p.tubeLatDivs, p.tubeLongDivsRender = p.tubeLongDivs;
            p.capsuleLatDivsRender = p.capsuleLatDivs, p.capsuleLongDivsRender = p.capsuleLongDivs;
            p.ballLatDivsRender = p.ballLatDivs, p.ballLongDivsRender = p.ballLongDivs;
            p.stickLatDivsRender = p.stickLatDivs, p.stickLongDivsRender = p.stickLongDivs;
          });
          ASSERT_EQ(answer, 0) << int(kind) << " " << d.lat << "x" << d.lon << " uv " << int(uv);
          EXPECT_FALSE(host.faces.empty());
        }
}

}  // namespace

namespace {

// A size a channel animates to 0 (or below) is a degenerate shape, never a
// non-finite number for the host: positions, normals and texture
// coordinates stay finite in every kind and form.
TEST_F(ShapeTest, ZeroAndNegativeSizesSendOnlyFiniteVertices) {
  const std::uint8_t kinds[] = {kShapePlane, kShapeCube,  kShapeCylinder, kShapeCone,    kShapeSphere,
                                kShapeTorus, kShapeTube,  kShapeCapsule,  kShapeNuPlane, kShapeNuCube};
  for (double size : {0.0, -50.0})
    for (std::uint8_t kind : kinds)
      for (std::uint8_t uv : {0, 1})
        for (std::uint8_t balls : {0, 3, 4}) {
          SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " size " << size << " uv " << int(uv)
                                          << " balls " << int(balls));
          const std::int32_t answer = Build([&](ShapeParams& p) {
            ShapeDefaultParams(&p);
            p.kind = kind, p.textureCoords = uv, p.ballMode = balls, p.stickMode = balls ? 2 : 0;
            for (double* d : {&p.planeWidth, &p.planeHeight, &p.cubeX, &p.cubeY, &p.cubeZ, &p.coneHeight,
                              &p.coneRadius, &p.sphereRadius, &p.torusRingRadius, &p.torusSectionRadius,
                              &p.tubeHeight, &p.tubeInnerRadius, &p.tubeOuterRadius, &p.capsuleHeight,
                              &p.capsuleRadius, &p.nuPlaneWidth, &p.nuPlaneHeight, &p.nuCubeX, &p.nuCubeY,
                              &p.nuCubeZ, &p.cylinderRadius, &p.ballRadius, &p.stickRadius})
              *d = size;
          });
          EXPECT_TRUE(answer == 0 || answer == 3) << answer;
          int bad = 0;
          for (const MeshVertex& v : host.vertices)
            for (int i = 0; i < 3; ++i)
              if (!std::isfinite(v.position[i]) || !std::isfinite(v.normal[i]) || !std::isfinite(v.texture[i]) ||
                  !std::isfinite(v.positionAgain[i]))
                ++bad;
          EXPECT_EQ(bad, 0);
        }
}

int NonFinite(const RecordingHost& host) {
  int bad = 0;
  for (const MeshVertex& v : host.vertices)
    for (int i = 0; i < 3; ++i)
      bad += !std::isfinite(v.position[i]) || !std::isfinite(v.normal[i]) || !std::isfinite(v.texture[i]) ||
             !std::isfinite(v.positionAgain[i]);
  return bad;
}

// Sizes a record or a typed field may hold that no scene has: every kind
// either refuses them (3, nothing sent) or sends only finite vertices; at
// 1e100 each still builds.
TEST_F(ShapeTest, HugeSizesAreRefusedOrSendOnlyFiniteVertices) {
  for (double size : {1e308, -1e200, 1e100})
    for (int kind = kShapePlane; kind <= kShapeNuCube; ++kind) {
      if (kind == kShapePolyhedron) continue;  // its own tests: the resource file
      SCOPED_TRACE(testing::Message() << "kind " << kind << " size " << size);
      const std::int32_t answer = Build([&](ShapeParams& p) {
        ShapeDefaultParams(&p);
        p.kind = std::uint8_t(kind), p.textureCoords = 1, p.ballMode = 3, p.stickMode = 2;
        for (double* d : {&p.planeWidth, &p.planeHeight, &p.cubeX, &p.cubeY, &p.cubeZ, &p.coneHeight, &p.coneRadius,
                          &p.sphereRadius, &p.torusRingRadius, &p.torusSectionRadius, &p.tubeHeight,
                          &p.tubeInnerRadius, &p.tubeOuterRadius, &p.capsuleHeight, &p.capsuleRadius,
                          &p.nuPlaneWidth, &p.nuPlaneHeight, &p.nuCubeX, &p.nuCubeY, &p.nuCubeZ, &p.cylinderRadius,
                          &p.cylinderHeight, &p.ballRadius, &p.stickRadius, &p.rockRadius, &p.geodesicRadius,
                          &p.teapotScale, &p.superEllipseScale})
          *d = size;
      });
      if (size == 1e100) EXPECT_EQ(answer, 0);
      EXPECT_TRUE(answer == 0 || (answer == 3 && host.vertices.empty())) << answer;
      EXPECT_EQ(NonFinite(host), 0);
    }
}

// A large power flattens the super ellipse until its grid points meet:
// those have no normal, and must not get 0 / 0 for one.
TEST_F(ShapeTest, SuperEllipseOfLargePowersSendsOnlyFiniteVertices) {
  for (double power : {1e4, 1e10})
    for (bool first : {true, false}) {
      SCOPED_TRACE(testing::Message() << power << (first ? " first" : " second"));
      ASSERT_EQ(Build([&](ShapeParams& p) {
                  ShapeDefaultParams(&p);
                  p.kind = kShapeSuperEllipse;
                  (first ? p.superEllipsePower1 : p.superEllipsePower2) = power;
                }),
                0);
      EXPECT_FALSE(host.vertices.empty());
      EXPECT_EQ(NonFinite(host), 0);
    }
}

// Render divisions the animation program does not use may hold anything a
// damaged record brings; sizing the scratch table must not overflow on them.
TEST_F(ShapeTest, UnusedHugeDivisionsDoNotOverflowTheTableSize) {
  for (std::uint8_t kind : {kShapeNuCube, kShapeNuPlane, kShapeSphere, kShapePlane}) {
    SCOPED_TRACE(int(kind));
    const std::int32_t answer = Build([&](ShapeParams& p) {
      ShapeDefaultParams(&p);
      p.kind = kind;
      p.nuCubeDivsXRender = p.nuCubeDivsYRender = p.nuCubeDivsZRender = INT32_MAX;
      p.nuPlaneDivsXRender = p.nuPlaneDivsYRender = INT32_MAX;
      p.sphereLatDivsRender = p.sphereLongDivsRender = p.planeDivsRender = INT32_MAX;
      p.ballLatDivsRender = p.ballLongDivsRender = p.stickLatDivsRender = p.stickLongDivsRender = INT32_MAX;
    });
    EXPECT_EQ(answer, 3);
    EXPECT_TRUE(host.calls.empty());
  }
}

}  // namespace
