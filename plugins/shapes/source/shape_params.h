/*
 * Fixes the byte layout that shape generation, the preferences and the stored project record
 * share, and declares the functions that fill, byte-reverse and upgrade such a record. The
 * settings of all fifteen kinds lie side by side, not in a union, so changing the kind byte leaves
 * the other kinds' values in place. The kind selects the block that is read, while the stick, ball
 * and face settings serve whichever kind draws them. The assertions after the struct stop the
 * build as soon as a checked field moves.
 */
#pragma once
// The settings record of one shape instance: 1048 bytes the host stores
// with the group, so every offset is part of the project format.  Written
// in native (little-endian) order; a record from a big-endian host is
// recognised by its reversed magic and version and reversed on first use.
#include <cstddef>
#include <cstdint>

#include "base/fourcc.h"

inline constexpr std::uint32_t kShapeMagic = Atlas::MakeFourCC("SHP2");
// The number covers the whole layout below. ShapeParamsFromV4 turns a record with kShapeOldVersion
// into this one, so a further layout change needs a new number and a conversion of its own.
inline constexpr std::int32_t kShapeVersion = 6;
inline constexpr std::int32_t kShapeOldVersion = 4;
inline constexpr std::uint32_t kShapeParamsSize = 1048;
// Part of the layout as well: 37 handles of 4 bytes fill offsets 640 to 787. Another count moves
// reserved788 and the tail behind it, and the assertions fail.
inline constexpr int kShapeChannelCount = 37;

// The values are stored in the record's kind byte and in the preferences, so renumbering them
// would make a saved shape come back as another one. A stored byte can also hold 15 to 255; the
// switches in shape_primitives.cpp meet those in their default branches.
enum ShapeKind : std::uint8_t {
  kShapePlane = 0,
  kShapeCube = 1,
  kShapeCylinder = 2,
  kShapeCone = 3,
  kShapeSphere = 4,
  kShapeTorus = 5,
  kShapeTube = 6,
  kShapeCapsule = 7,
  kShapeTeapot = 8,
  kShapeRock = 9,
  kShapeGeodesic = 10,
  kShapePolyhedron = 11,
  kShapeSuperEllipse = 12,
  kShapeNuPlane = 13,
  kShapeNuCube = 14,
};

// The pad members spell out the gaps before the doubles, which puts each double on a multiple of
// 8. The layout is then the same under an ABI that aligns doubles to 4 bytes and under one that
// aligns them to 8.
struct ShapeParams {
  std::uint32_t magic;
  std::int32_t version;
  double reserved8;
  std::int32_t reserved16;
  std::int32_t reserved20;
  std::int32_t scratchCount;
  // A working value, not a setting: SetRowStride, EmitStick and EmitBall overwrite it with the
  // latitude divisions in use plus one. It is not kept in the preferences.
  std::int32_t rowStride;
  std::uint8_t kind;
  std::uint8_t nameGroup;
  std::uint8_t groupFlagOption;
  // Nonzero gives sticks and balls an extra column of vertices at 360 degrees, so that the seam
  // can carry both ends of the texture range.
  std::uint8_t textureCoords;
  std::uint8_t infoFlag;
  // EmitStick draws a single two-point line for 1, an open tube of quads for 2 and nothing for
  // another value.
  std::uint8_t stickMode;
  // EmitBall draws a point for 1, a line along the given direction for 2 and a sphere for 3 to 5,
  // which differ in where the poles lie; other values draw nothing.
  std::uint8_t ballMode;
  std::uint8_t emitFaces;
  std::int32_t stickLatDivs, stickLongDivs, stickLatDivsRender, stickLongDivsRender;
  double stickRadius;
  std::int32_t ballLatDivs, ballLongDivs, ballLatDivsRender, ballLongDivsRender;
  double ballRadius;
  std::uint8_t stickColor[4];  // alpha, red, green, blue
  std::uint8_t ballColor[4];
  std::uint8_t faceColor[4];
  std::uint8_t triangulate;
  std::uint8_t pad101[3];
  double planeWidth, planeHeight;
  std::int32_t planeDivs, planeDivsRender;
  std::uint8_t planeAxis;
  std::uint8_t pad129[7];
  double cubeX, cubeY, cubeZ;
  std::int32_t cubeDivs, cubeDivsRender;
  double cylinderHeight, cylinderRadius;
  std::int32_t cylinderLatDivs, cylinderLongDivs, cylinderLatDivsRender, cylinderLongDivsRender;
  std::uint8_t cylinderAxis, cylinderCaps;
  std::uint8_t pad202[6];
  double coneHeight, coneRadius;
  std::int32_t coneLatDivs, coneLongDivs, coneLatDivsRender, coneLongDivsRender;
  std::uint8_t coneOrientation, coneBase;
  std::uint8_t pad242[6];
  double sphereRadius;
  std::int32_t sphereLatDivs, sphereLongDivs, sphereLatDivsRender, sphereLongDivsRender;
  std::uint8_t hemisphere, hemisphereClosed, sphereOrientation;
  std::uint8_t pad275[5];
  double torusRingRadius, torusSectionRadius;
  std::int32_t torusRingDivs, torusSectionDivs, torusRingDivsRender, torusSectionDivsRender;
  std::uint8_t torusAxis;
  std::uint8_t pad313[7];
  double tubeHeight, tubeInnerRadius, tubeOuterRadius;
  std::int32_t tubeLatDivs, tubeLongDivs, tubeLatDivsRender, tubeLongDivsRender;
  std::uint8_t tubeAxis;
  std::uint8_t pad361[7];
  double rockRadius, rockSmoothness;
  std::int32_t rockSeed, rockDetail;
  double geodesicRadius, geodesicEccentricity;
  std::int32_t geodesicFrequency;
  std::uint8_t geodesicClass, geodesicPolyhedron, geodesicFullSphere, buckyball;
  double solidScale;
  std::uint8_t polyhedronIndex;
  std::uint8_t pad425[7];
  double capsuleHeight, capsuleRadius;
  std::int32_t capsuleLatDivs, capsuleLongDivs, capsuleLatDivsRender, capsuleLongDivsRender;
  std::uint8_t capsuleAxis, capsuleEnds;
  std::uint8_t pad466[6];
  double teapotScale;
  std::int32_t teapotDetail, teapotDetailRender;
  double hemisphereAngle;
  std::uint8_t reserved496[8];
  double superEllipsePower1, superEllipsePower2, superEllipseScale;
  std::int32_t superEllipseLatDivs, superEllipseLongDivs, superEllipseLatDivsRender, superEllipseLongDivsRender;
  std::uint8_t superEllipseAxis, superEllipseHalf, superEllipseFlatBase;
  std::uint8_t pad547[5];
  double nuPlaneWidth, nuPlaneHeight;
  // The order differs from the blocks above: each axis has its render count right behind it, where
  // the others list both plain counts and then both render counts.
  std::int32_t nuPlaneDivsX, nuPlaneDivsXRender, nuPlaneDivsY, nuPlaneDivsYRender;
  std::uint8_t nuPlaneAxis;
  std::uint8_t reserved585[7];
  double nuCubeX, nuCubeY, nuCubeZ;
  std::int32_t nuCubeDivsX, nuCubeDivsXRender, nuCubeDivsY, nuCubeDivsYRender, nuCubeDivsZ, nuCubeDivsZRender;
  std::int32_t channelHandles[kShapeChannelCount];
  std::uint8_t reserved788[4];
  std::uint8_t reserved792[256];
};
// shape_prefs.cpp reaches the fields through literal offsets, such as 56 for stickRadius, so a
// field that moved without these checks would be read and written at the wrong place there.
static_assert(sizeof(ShapeParams) == kShapeParamsSize);
static_assert(offsetof(ShapeParams, kind) == 32);
static_assert(offsetof(ShapeParams, stickRadius) == 56);
static_assert(offsetof(ShapeParams, ballRadius) == 80);
static_assert(offsetof(ShapeParams, stickColor) == 88);
static_assert(offsetof(ShapeParams, triangulate) == 100);
static_assert(offsetof(ShapeParams, planeWidth) == 104);
static_assert(offsetof(ShapeParams, planeAxis) == 128);
static_assert(offsetof(ShapeParams, cubeX) == 136);
static_assert(offsetof(ShapeParams, cylinderHeight) == 168);
static_assert(offsetof(ShapeParams, cylinderAxis) == 200);
static_assert(offsetof(ShapeParams, coneHeight) == 208);
static_assert(offsetof(ShapeParams, coneOrientation) == 240);
static_assert(offsetof(ShapeParams, sphereRadius) == 248);
static_assert(offsetof(ShapeParams, hemisphere) == 272);
static_assert(offsetof(ShapeParams, torusRingRadius) == 280);
static_assert(offsetof(ShapeParams, torusAxis) == 312);
static_assert(offsetof(ShapeParams, tubeHeight) == 320);
static_assert(offsetof(ShapeParams, tubeAxis) == 360);
static_assert(offsetof(ShapeParams, rockRadius) == 368);
static_assert(offsetof(ShapeParams, rockSeed) == 384);
static_assert(offsetof(ShapeParams, geodesicRadius) == 392);
static_assert(offsetof(ShapeParams, geodesicFrequency) == 408);
static_assert(offsetof(ShapeParams, solidScale) == 416);
static_assert(offsetof(ShapeParams, polyhedronIndex) == 424);
static_assert(offsetof(ShapeParams, capsuleHeight) == 432);
static_assert(offsetof(ShapeParams, capsuleAxis) == 464);
static_assert(offsetof(ShapeParams, teapotScale) == 472);
static_assert(offsetof(ShapeParams, hemisphereAngle) == 488);
static_assert(offsetof(ShapeParams, reserved496) == 496);
static_assert(offsetof(ShapeParams, superEllipsePower1) == 504);
static_assert(offsetof(ShapeParams, superEllipseLatDivs) == 528);
static_assert(offsetof(ShapeParams, superEllipseAxis) == 544);
static_assert(offsetof(ShapeParams, nuPlaneWidth) == 552);
static_assert(offsetof(ShapeParams, nuPlaneAxis) == 584);
static_assert(offsetof(ShapeParams, nuCubeX) == 592);
static_assert(offsetof(ShapeParams, nuCubeDivsX) == 616);
static_assert(offsetof(ShapeParams, channelHandles) == 640);
static_assert(offsetof(ShapeParams, reserved788) == 788);
static_assert(offsetof(ShapeParams, reserved792) == 792);

// The record of a new instance; reserved bytes without a default keep what
// the buffer held.
void ShapeDefaultParams(ShapeParams* p);
// Reverses every multi-byte field from offset 8 on and stores the magic and
// version native.
void ShapeParamsSwap(ShapeParams* p);
// The version-6 record of a version-4 one (native or reversed as the old
// record was), with the new fields at their defaults and no channel handles.
void ShapeParamsFromV4(const ShapeParams& old, bool reversed, ShapeParams* out);
