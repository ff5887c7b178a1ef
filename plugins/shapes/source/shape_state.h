#pragma once
// The module state every handler refreshes from its record, the transient
// work block beside the settings, and the geometry output to the host: the
// vertex, face, progress and memory calls with the sticky host error, the
// random generator and the 4 x 4 matrix routines the builders use.
#include <cstddef>
#include <cstdint>

#include "plugins/abi/plugin_records.h"
#include "plugins/kit/api/plugin_module_state.h"
#include "plugins/shapes/source/shape_params.h"

inline constexpr std::uint32_t kShapeWorkSize = 808;
inline constexpr std::uint32_t kShapeStateMarker = Atlas::MakeFourCC("TWpM");

// Never stored by the host.  Positions go through A, normals through B and
// the second position copy through C.
struct ShapeWork {
  double matrixA[16];
  double matrixB[16];
  double matrixC[16];
  double inverseA[16];
  double inverseB[16];
  double inverseC[16];
  double time;
  double timeStep;
  std::int32_t frame;
  std::uint32_t groupFlags;
  std::uint8_t generated;
  std::uint8_t pad793[7];
  std::int32_t* scratch;  // vertex numbers of the grid being built
};
static_assert(sizeof(ShapeWork) == kShapeWorkSize);
static_assert(offsetof(ShapeWork, time) == 768);
static_assert(offsetof(ShapeWork, frame) == 784);
static_assert(offsetof(ShapeWork, groupFlags) == 788);
static_assert(offsetof(ShapeWork, generated) == 792);
static_assert(offsetof(ShapeWork, scratch) == 800);

struct ShapeModuleState : PlugInModuleState<ShapeParams, ShapeWork> {
  bool renderHost;
};
extern ShapeModuleState gShape;

// Clears the module state and sets its markers.
void ShapeModuleInit();
// The header's callback, reference value and block pointers.
void ShapeRefreshState(const PlugInCallHeader& header);
// Sends a callback block whose first field is the reference value; the
// answer is taken as the 16-bit code the program's callbacks give.
std::int32_t ShapeCallHost(std::uint32_t code, std::uint32_t size, void* block);
inline const ShapeParams& Params() { return *gShape.params; }
// A pair of division counts: the render one inside the renderer.
inline std::int32_t Divs(std::int32_t interactive, std::int32_t render) {
  return gShape.renderHost ? render : interactive;
}

void ShapeNewWork(ShapeWork* w);

std::int32_t ShapeAddVertex(std::uint32_t colour, double x, double y, double z, double nx, double ny, double nz);
std::int32_t ShapeAddVertexUV(std::uint32_t colour, double x, double y, double z, double nx, double ny, double nz,
                              double u, double v);
std::int32_t ShapeAddVertexFlat(std::uint32_t colour, double x, double y, double z);
std::int32_t ShapeAddVertexAxis(std::uint32_t colour, double x, double y, double z, double nx, double ny, double nz,
                                double u, double v);
void ShapeAddFace(std::uint32_t colour, int count, std::int32_t i0, std::int32_t i1, std::int32_t i2, std::int32_t i3);
// A new progress record: the counted item's name (at 12), the title (at
// 268) and the total; the host's timing word cleared.
void ShapeProgressStart(const char* counted, const char* title, std::int32_t total);
// Reports progress; a non-zero answer (4: cancelled) stays sticky.
std::int32_t ShapeProgress(float fraction, std::int32_t current);
// The scratch table the host gave this work block in this process, or
// null: the host stores the work block with the project and copies it with
// the instance, so the address it holds may be another's.
std::int32_t* ShapeOwnScratch(const ShapeWork& w);
// Records the work block's table after 'MMAL' (null when it went back).
void ShapeKeepScratch(const ShapeWork& w, std::int32_t* table);
void* ShapeAlloc(std::int64_t bytes);
std::int32_t ShapeFree(void* block);

void ShapeRandomSeed(std::uint32_t seed);
std::uint32_t ShapeRandom();

void Matrix4Identity(double m[16]);
// m := m x n.
void Matrix4Multiply(double m[16], const double n[16]);
void Matrix4RotateX(double m[16], double s, double c);
void Matrix4RotateY(double m[16], double s, double c);
void Matrix4Invert(const double m[16], double out[16]);
// (x, y, z, 1) x m.
void TransformPoint(double& x, double& y, double& z, const double m[16]);
// The unit normal of the triangle, or ok false and n unnormalised when its
// corners lie (nearly) on one line.
bool TriangleNormalChecked(const double p1[3], const double p2[3], const double p3[3], double n[3]);

// The colour bytes of the record as one word, unchanged.
std::uint32_t ColourWord(const std::uint8_t argb[4]);
