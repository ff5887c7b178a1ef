/*
 * Fills, byte-swaps and upgrades the parameter block that describes a shape. A fresh block takes
 * its values from ShapeDefaultParams, while a version 4 block goes through ShapeParamsFromV4, and
 * both get the newer fields from NewFieldDefaults. The swap works on raw byte offsets instead of
 * member names, so the offset tables have to follow the layout of ShapeParams. An upgraded block
 * keeps the byte order it came in, and a single ShapeParamsSwap can then turn it whole.
 */
#include "plugins/shapes/source/shape_params.h"

#include <cstring>

#include "base/byte_order.h"

namespace {

// Every field wider than a byte from offset 8 on, by width.
constexpr std::uint16_t kDoubleFields[] = {8,   56,  80,  104, 112, 136, 144, 152, 168, 176, 208, 216,
                                           248, 280, 288, 320, 328, 336, 368, 376, 392, 400, 416, 432,
                                           440, 472, 488, 504, 512, 520, 552, 560, 592, 600, 608};
// Each run steps by 4 bytes: {616, 6} covers offsets 616 to 636, and the next run starts at 640.
// Offsets 0 to 7 are absent because ShapeParamsSwap assigns magic and version directly. A field
// that moves or changes width needs its entry here or in kDoubleFields changed too.
constexpr std::uint16_t kIntRuns[][2] = {  // first offset, count
    {16, 4},  {40, 4},  {64, 4},  {120, 2}, {160, 2}, {184, 4}, {224, 4}, {256, 4}, {296, 4},
    {344, 4}, {384, 2}, {408, 1}, {448, 4}, {480, 2}, {528, 4}, {568, 4}, {616, 6}, {640, kShapeChannelCount}};

// Works on its own copy, so the caller has to store the result. A reversed double is only a byte
// pattern, of no use in arithmetic until it is reversed again.
template <class T>
T Reversed(T value) {
  Atlas::ReverseBytes(&value, sizeof value);
  return value;
}

// The fields version 4 lacked, at their defaults.
void NewFieldDefaults(ShapeParams* p) {
  // Written in native order. The sizes and divisions equal those ShapeDefaultParams gives the
  // older plane and cube fields.
  p->nuPlaneWidth = p->nuPlaneHeight = 200.0;
  p->nuPlaneDivsX = p->nuPlaneDivsY = 4;
  p->nuPlaneDivsXRender = p->nuPlaneDivsYRender = 20;
  p->nuPlaneAxis = 1;
  p->nuCubeX = p->nuCubeY = p->nuCubeZ = 200.0;
  p->nuCubeDivsX = p->nuCubeDivsY = p->nuCubeDivsZ = 1;
  p->nuCubeDivsXRender = p->nuCubeDivsYRender = p->nuCubeDivsZRender = 10;
}

}  // namespace

// Reads nothing from the block, so p may point to uninitialised storage.
void ShapeDefaultParams(ShapeParams* p) {
  p->magic = kShapeMagic;
  p->version = kShapeVersion;
  p->reserved8 = 40.0;
  p->reserved16 = p->reserved20 = 0;
  p->scratchCount = 442;
  p->rowStride = 4;
  p->kind = kShapePlane;
  p->nameGroup = 1;
  p->groupFlagOption = 1;
  p->textureCoords = 0;
  p->infoFlag = 1;
  p->stickMode = 0;
  p->ballMode = 0;
  p->emitFaces = 1;
  p->stickLatDivs = p->stickLatDivsRender = 1;
  p->stickLongDivs = p->stickLongDivsRender = 9;
  p->stickRadius = 2.5;
  p->ballLatDivs = p->ballLongDivs = p->ballLatDivsRender = p->ballLongDivsRender = 9;
  p->ballRadius = 5.0;
  // Colours are kept as single bytes at offsets in neither swap table, so their order survives
  // ShapeParamsSwap.
  const std::uint8_t stick[4] = {255, 255, 0, 0}, ball[4] = {255, 0, 255, 0}, face[4] = {255, 0, 0, 255};
  std::memcpy(p->stickColor, stick, 4);
  std::memcpy(p->ballColor, ball, 4);
  std::memcpy(p->faceColor, face, 4);
  p->triangulate = 0;
  std::memset(p->pad101, 0, sizeof p->pad101);
  p->planeWidth = p->planeHeight = 200.0;
  p->planeDivs = 4;
  p->planeDivsRender = 20;
  p->planeAxis = 1;
  std::memset(p->pad129, 0, sizeof p->pad129);
  p->cubeX = p->cubeY = p->cubeZ = 200.0;
  p->cubeDivs = 1;
  p->cubeDivsRender = 10;
  p->cylinderHeight = 200.0;
  p->cylinderRadius = 100.0;
  p->cylinderLatDivs = 3;
  p->cylinderLongDivs = 18;
  p->cylinderLatDivsRender = 9;
  p->cylinderLongDivsRender = 36;
  p->cylinderAxis = 1;
  p->cylinderCaps = 2;
  std::memset(p->pad202, 0, sizeof p->pad202);
  p->coneHeight = 200.0;
  p->coneRadius = 100.0;
  p->coneLatDivs = 3;
  p->coneLongDivs = 18;
  p->coneLatDivsRender = 9;
  p->coneLongDivsRender = 36;
  p->coneOrientation = 1;
  p->coneBase = 1;
  std::memset(p->pad242, 0, sizeof p->pad242);
  p->sphereRadius = 100.0;
  p->sphereLatDivs = p->sphereLongDivs = 18;
  p->sphereLatDivsRender = p->sphereLongDivsRender = 36;
  p->hemisphere = 0;
  p->hemisphereClosed = 0;
  p->sphereOrientation = 1;
  std::memset(p->pad275, 0, sizeof p->pad275);
  p->torusRingRadius = 100.0;
  p->torusSectionRadius = 25.0;
  p->torusRingDivs = 18;
  p->torusSectionDivs = 9;
  p->torusRingDivsRender = 36;
  p->torusSectionDivsRender = 18;
  p->torusAxis = 1;
  std::memset(p->pad313, 0, sizeof p->pad313);
  p->tubeHeight = 200.0;
  p->tubeInnerRadius = 100.0;
  p->tubeOuterRadius = 115.0;
  p->tubeLatDivs = 3;
  p->tubeLongDivs = 18;
  p->tubeLatDivsRender = 9;
  p->tubeLongDivsRender = 36;
  p->tubeAxis = 1;
  std::memset(p->pad361, 0, sizeof p->pad361);
  p->rockRadius = 100.0;
  p->rockSmoothness = 1.0;
  p->rockSeed = 1234567;
  p->rockDetail = 3;
  p->geodesicRadius = 100.0;
  // Exactly 1.0 keeps the geodesic a true sphere; Init turns on the ellipse mapping for any other
  // value.
  p->geodesicEccentricity = 1.0;
  // With class 1, polyhedron 1 and the full sphere, frequency 6 gives 6 * 6 = 36 triangles on each
  // of 20 faces, 720 in all.
  p->geodesicFrequency = 6;
  // Class (1 or 2) and polyhedron (1 to 3) are used less one as table indices in LastFace, so zero
  // is not a valid value for either.
  p->geodesicClass = 1;
  p->geodesicPolyhedron = 1;
  p->geodesicFullSphere = 1;
  p->buckyball = 0;
  p->solidScale = 100.0;
  p->polyhedronIndex = 0;
  std::memset(p->pad425, 0, sizeof p->pad425);
  p->capsuleHeight = 200.0;
  p->capsuleRadius = 50.0;
  p->capsuleLatDivs = 9;
  p->capsuleLongDivs = 18;
  p->capsuleLatDivsRender = 18;
  p->capsuleLongDivsRender = 36;
  p->capsuleAxis = 1;
  p->capsuleEnds = 2;
  std::memset(p->pad466, 0, sizeof p->pad466);
  p->teapotScale = 25.0;
  p->teapotDetail = 7;
  p->teapotDetailRender = 10;
  p->hemisphereAngle = 90.0;
  p->superEllipsePower1 = 1.5;
  p->superEllipsePower2 = 0.5;
  p->superEllipseScale = 100.0;
  p->superEllipseLatDivs = p->superEllipseLongDivs = 20;
  p->superEllipseLatDivsRender = p->superEllipseLongDivsRender = 40;
  p->superEllipseAxis = 1;
  p->superEllipseHalf = 0;
  p->superEllipseFlatBase = 0;
  std::memset(p->pad547, 0, sizeof p->pad547);
  NewFieldDefaults(p);
  std::memset(p->channelHandles, 0, sizeof p->channelHandles);
  std::memset(p->reserved792, 0, sizeof p->reserved792);
}

// Reversal is its own inverse, so the same call converts the tabled fields in either direction.
// Magic and version end up native whatever they held, so a caller that needs the old values must
// read them first.
void ShapeParamsSwap(ShapeParams* p) {
  p->magic = kShapeMagic;
  p->version = kShapeVersion;
  auto* bytes = reinterpret_cast<unsigned char*>(p);
  for (std::uint16_t offset : kDoubleFields) Atlas::ReverseBytes(bytes + offset, 8);
  for (const auto& run : kIntRuns) {
    for (int i = 0; i < run[1]; ++i) Atlas::ReverseBytes(bytes + run[0] + 4 * i, 4);
  }
}

// The two blocks must not overlap, because of the memcpy. The copy comes first, since it would
// overwrite any defaults set before it.
void ShapeParamsFromV4(const ShapeParams& old, bool reversed, ShapeParams* out) {
  std::memcpy(out, &old, sizeof *out);
  NewFieldDefaults(out);
  out->version = kShapeVersion;
  // The copied fields are still in the foreign order, so the values just written natively are
  // reversed to match. nuPlaneAxis is left out because it is not in the swap tables either.
  if (reversed) {
    out->version = Reversed(out->version);
    for (double* d : {&out->nuPlaneWidth, &out->nuPlaneHeight, &out->nuCubeX, &out->nuCubeY, &out->nuCubeZ})
      *d = Reversed(*d);
    for (std::int32_t* i : {&out->nuPlaneDivsX, &out->nuPlaneDivsXRender, &out->nuPlaneDivsY, &out->nuPlaneDivsYRender,
                            &out->nuCubeDivsX, &out->nuCubeDivsXRender, &out->nuCubeDivsY, &out->nuCubeDivsYRender,
                            &out->nuCubeDivsZ, &out->nuCubeDivsZRender})
      *i = Reversed(*i);
  }
  // Zero reads the same in both byte orders, so these clears serve both cases and discard what the
  // old block held there.
  std::memset(out->pad547, 0, sizeof out->pad547);
  std::memset(out->channelHandles, 0, sizeof out->channelHandles);
  std::memset(out->reserved792, 0, sizeof out->reserved792);
}
