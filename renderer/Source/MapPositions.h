#pragma once
// Where a point of a map's frame lands on the map: its projection (or the
// cube face code 249 -z, 250 +z, 251 +y, 252 -y, 253 +x, 254 -x) turns
// (x, y, z) into texel coordinates u, v and the depth w, in place.
#include <cstdint>

struct TextureMapRec;

// The cube face codes.
constexpr std::int32_t kFaceMinusZ = 249, kFacePlusZ = 250, kFacePlusY = 251, kFaceMinusY = 252, kFacePlusX = 253,
                       kFaceMinusX = 254;

void TexturePos(const TextureMapRec* map, std::int32_t code, float* x, float* y, float* z);
// As TexturePos with the cube faces' u the other way round, and the
// direction (in the frame's space, nine floats: three axes) in which a
// displacement of the point moves it.
void DisplacementPos(const TextureMapRec* map, std::int32_t code, const float frame[9], float* x, float* y, float* z,
                     float direction[3]);
// As TexturePos, with the map's u and v directions in eye space from its
// frame (three axes of the map's frame in eye space, nine floats).
void BumpPos(const TextureMapRec* map, std::int32_t code, const float frame[9], float* x, float* y, float* z,
             float tangentU[3], float tangentV[3]);
// The frame BumpPos takes at a point: the map's axes in eye space, or,
// with a bump frame of the point's texture set (nine floats), that frame
// carried from the map's axes into eye space.
void MapEyeFrame(const TextureMapRec* map, const float* pointFrame, float frame[9]);
