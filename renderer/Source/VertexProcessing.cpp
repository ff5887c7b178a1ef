// Morphing, deformation and the move into camera space of a group's vertices.
#include "renderer/Source/VertexProcessing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/DeformMgr/source/DeformationWalk.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FactReading.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFile.h"

namespace {

using Atlas::MakeFourCC;

constexpr ModuleTag kTag = MakeFourCC("RRTN");

void Apply(const Matrix4& m, const double p[3], double out[3]) {
  // Copied first, so that a caller may pass the same array as input and output.
  double x = p[0], y = p[1], z = p[2];
  TransformXPoint(&x, &y, &z, &m);
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

// The upper 3 x 3 part applied by columns: n'_i = m[i][0] nx + m[i][1] ny + m[i][2] nz.
void ApplyToNormal(const Matrix4& m, const double n[3], double out[3]) {
  // The result is gathered apart, since callers transform a normal in place and each row needs all
  // three old values.
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * n[0] + m[i][1] * n[1] + m[i][2] * n[2];
  std::copy(r, r + 3, out);
}

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Deforms a point (and normal) with a deformation block; the values are
// left as they were when it fails, which is reported.
void Deform(void* block, std::int32_t index, double p[3], double* normal) {
  // The deformation works on copies, which reach the caller only after a result of 0.
  double point[3] = {p[0], p[1], p[2]};
  double n[3] = {0, 0, 0};
  if (normal) std::copy(normal, normal + 3, n);
  const std::int32_t result =
      ParseDeformationData(block, GetBlockSize(block), index, point, normal ? n : nullptr, nullptr);
  if (result != 0) {
    UEInternalError(kTag, normal ? 2 : 1, result, nullptr);
    return;
  }
  std::copy(point, point + 3, p);
  if (normal) std::copy(n, n + 3, normal);
}

// The blurred position between a vertex's position at the frame time and at
// the other end of the shutter interval, in camera space.  Centred blur
// measures both from the middle of the interval: the point e there is where
// the vertex stands at the middle.
void BlurBetween(const GroupRec* m, bool centred, const double e[3], const double start[3], const double end[3],
                 double out[3]) {
  const double shutter = gRenderScene.camera.shutterFraction;
  if (!centred) {
    // Without centring the blur is a plain blend: start 10, end 20 and shutter 0.5 give 15.
    for (int j = 0; j < 3; ++j) out[j] = start[j] + (end[j] - start[j]) * shutter;
    return;
  }
  double middle[3];
  Apply(m->blurStep, e, middle);
  const double r[3] = {start[0] - middle[0], start[1] - middle[1], start[2] - middle[2]};
  const double d[3] = {end[0] - middle[0], end[1] - middle[1], end[2] - middle[2]};
  const double length = Length(d);
  // The vertex moves along d, but by the shutter's share of the length of r. With lengths 2 for r
  // and 4 for d and shutter 0.5, k is 0.25 and the step has length 1. A d too short to change 1.0f
  // gives no step, which also avoids a division by zero.
  const double k = 1.0f + static_cast<float>(length) == 1.0f ? 0.0 : shutter * Length(r) / length;
  for (int j = 0; j < 3; ++j) out[j] = start[j] + d[j] * k;
}

void StoreFloats(float* slot, const double v[3]) {
  for (int k = 0; k < 3; ++k) slot[k] = static_cast<float>(v[k]);
}

void RaiseDepth(double depth) {
  // The depth only grows here, through the vertices of group after group.
  double& d = gRenderScene.maxDepth;
  d = std::max(d, depth);
}

// The work arrays of a morph, zeroed; released together.
struct MorphDeltas {
  // Three values for each vertex, component k of vertex i at 3 * i + k. The targets add into them
  // while the group's own vertices stay unchanged.
  double* position = nullptr;
  float* normal = nullptr;
  float* blur = nullptr;
  ~MorphDeltas() {
    ReleaseMemoryBlock(position);
    ReleaseMemoryBlock(normal);
    ReleaseMemoryBlock(blur);
  }
};

template <class T>
T* ZeroedArray(std::uint64_t count, std::int32_t code, std::uint64_t reported) {
  // Zeroed because MorphTarget adds to what it finds. The reported size is only what the error
  // message carries and takes no part in the allocation.
  auto* block = static_cast<T*>(AllocateMemoryBlock(count * sizeof(T)));
  if (!block) {
    UEMemoryError(kTag, code, static_cast<std::int64_t>(reported), nullptr);
    return nullptr;
  }
  std::memset(block, 0, count * sizeof(T));
  return block;
}

// The chunk at `offset` of the target's file: its id and size, or false
// when the offset lies outside the file.
bool SeekChunk(UFFileRec* file, std::int64_t offset, std::uint32_t* id, std::int64_t* size) {
  // The 8 bytes of id and size must lie inside the file. The callers go by the id: the 0 set here
  // matches no chunk type and ends in their error report.
  if (offset < 0 || offset + 8 > GetInFileSize(file)) {
    *id = 0;
    return false;
  }
  SetInFilePos(file, offset);
  *id = ReadUnsignedLong(file);
  *size = ReadLong(file);
  return !UEAborted();
}

// Adds one target's differences to the deltas.
void MorphTarget(GroupRec* g, const MORFEntry& e, MorphDeltas& d) {
  const std::uint32_t V = g->coordCount;
  const bool blur = g->flags & kGroupStoresBlur;
  UFFileRec* file = nullptr;
  if (!UFGetReference(gControlFile, e.fileIndex, &file) || !file) {
    // Each way out gives the file reference back, this one included.
    UFReleaseFile(file);
    return;
  }
  if (!OpenInFile(file)) {
    UFReleaseFile(file);
    return;
  }
  std::uint32_t id = 0;
  std::int64_t size = 0;
  SeekChunk(file, e.coordinateOffset, &id, &size);
  if (!UEAborted()) {
    if (id != MakeFourCC("CORD") && id != MakeFourCC("DCOR")) {
      UEInternalError(kTag, 6, static_cast<std::int32_t>(id), file);
    } else {
      const bool doubles = id == MakeFourCC("DCOR");
      // A position takes 24 bytes as doubles or 12 as floats, so a 'CORD' chunk of 120 bytes holds
      // 10. The clamp to V keeps a longer chunk inside the delta arrays; with a shorter one the
      // remaining vertices get nothing from this target.
      const std::uint32_t n = static_cast<std::uint32_t>(
          std::clamp<std::int64_t>(size / (doubles ? 24 : 12), 0, V));
      CoordWalk walk = WalkCoords(g);
      for (std::uint32_t i = 0; i < n && !UEAborted(); ++i) {
        double target[3];
        ReadPosition(file, doubles, target);
        const double* p = walk.At(i)->position;
        for (int k = 0; k < 3; ++k) {
          // Differences are taken from the unmorphed position, so the order of the targets does
          // not matter beyond rounding. From 10, a target of 14 at weight 0.5 and one of 12 at
          // 0.25 add 2.5 in all.
          d.position[3 * i + k] += (target[k] - p[k]) * e.weight;
          if (blur) d.blur[3 * i + k] += static_cast<float>((target[k] - p[k]) * e.blurWeight);
        }
      }
    }
  }
  // The hand-off writes 0 for a target without normals.
  if (!UEAborted() && e.normalOffset != 0) {
    SeekChunk(file, e.normalOffset, &id, &size);
    if (!UEAborted() && id != MakeFourCC("NVRT")) {
      // An id other than 'NVRT' is reported even for a group that stores no normals; only the
      // reading of the normals depends on that flag.
      UEInternalError(kTag, 7, static_cast<std::int32_t>(id), file);
    } else if (!UEAborted() && (g->flags & kGroupStoresNormals)) {
      const std::uint32_t n = static_cast<std::uint32_t>(std::clamp<std::int64_t>(size / 12, 0, V));
      CoordWalk walk = WalkCoords(g);
      for (std::uint32_t i = 0; i < n && !UEAborted(); ++i) {
        float target[3];
        ReadCoordinate(file, target);
        const float* normal = VertexNormal(g, walk.At(i));
        for (int k = 0; k < 3; ++k) d.normal[3 * i + k] += (target[k] - normal[k]) * e.weight;
      }
    }
  }
  CloseInFile(file);
  UFReleaseFile(file);
}

}  // namespace

float* VertexNormal(const GroupRec* g, Coord* v) {
  // The offset counts bytes from the start of the vertex record, hence the cast. It is meaningful
  // only for a group whose vertices carry a normal.
  return reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(v) + g->normalOffset);
}

float* VertexBlurPosition(const GroupRec* g, Coord* v) {
  return reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(v) + g->blurOffset);
}

bool MorphCoordinates(GroupRec* g) {
  if (g->morphCount == 0 || !g->morphData) return false;
  const std::uint64_t V = g->coordCount;
  const bool blur = g->flags & kGroupStoresBlur;
  // Becomes true only once the deltas are applied. TransformVertices needs to know, since the blur
  // slots then hold model-space positions.
  bool morphed = false;
  {
    MorphDeltas d;
    d.position = ZeroedArray<double>(V * 3, 3, V * 24);
    // Each allocation waits for the one before, so a shortage is reported once. The normal deltas
    // are allocated even when the group stores no normals, and the test below relies on that.
    if (d.position) d.normal = ZeroedArray<float>(V * 3, 4, V * 24);
    if (d.normal && blur) d.blur = ZeroedArray<float>(V * 3, 5, V * 24);
    if (d.position && d.normal && (d.blur || !blur) && V > 0) {
      for (std::uint32_t k = 0; k < g->morphCount && !UEAborted(); ++k) {
        const MORFEntry& e = g->morphData[k];
        // A target without weight at either end of the shutter would add nothing, so its file is
        // not opened.
        if (e.weight != 0 || (blur && e.blurWeight != 0)) MorphTarget(g, e, d);
      }
      if (!UEAborted()) {
        CoordWalk walk = WalkCoords(g);
        for (std::uint32_t i = 0; i < V; ++i) {
          Coord* c = walk.At(i);
          // The blur position starts from the unmorphed position and therefore has to be stored
          // before the position is changed.
          if (blur) {
            float* b = VertexBlurPosition(g, c);
            for (int k = 0; k < 3; ++k) b[k] = static_cast<float>(c->position[k] + d.blur[3 * i + k]);
          }
          for (int k = 0; k < 3; ++k) c->position[k] += d.position[3 * i + k];
          if (!(g->flags & kGroupStoresNormals)) continue;
          float* n = VertexNormal(g, c);
          for (int k = 0; k < 3; ++k) n[k] += d.normal[3 * i + k];
          const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
          // A normal whose length vanishes beside 1 is left as it is instead of being divided by
          // nearly nothing.
          if (1.0f + length != 1.0f)
            for (int k = 0; k < 3; ++k) n[k] /= length;
        }
        morphed = true;
      }
    }
  }
  // Released whether the morph succeeded or not, so a second call finds nothing to do and returns
  // false.
  ReleaseMemoryBlock(g->morphData);
  g->morphData = nullptr;
  g->morphCount = 0;
  return morphed;
}

void TransformVertices(GroupRec* g, bool morphed) {
  if (UEAborted()) return;
  const bool normals = g->flags & kGroupWantsNormals;
  const bool blurred = g->flags & (kGroupVertexBlur | kGroupObjectBlur);
  CoordWalk walk = WalkCoords(g);
  for (std::uint32_t i = 0; i < g->coordCount && !UEAborted(); ++i) {
    Coord* v = walk.At(i);
    double p[3] = {v->position[0], v->position[1], v->position[2]};
    // Kept from before the deformation, because the other end of the shutter has a deformation of
    // its own that must not build on this one.
    const double before[3] = {p[0], p[1], p[2]};
    double n[3] = {0, 0, 0};
    float* normalSlot = normals ? VertexNormal(g, v) : nullptr;
    if (normalSlot)
      for (int k = 0; k < 3; ++k) n[k] = normalSlot[k];
    if (g->deformation) Deform(g->deformation, static_cast<std::int32_t>(i), p, normalSlot ? n : nullptr);
    double c[3];
    Apply(g->modelToCamera, p, c);
    if (blurred && (g->flags & kGroupStoresBlur)) {
      float* slot = VertexBlurPosition(g, v);
      // The other end starts from the slot MorphCoordinates filled, or, without a morph, from the
      // undeformed position.
      double u[3] = {before[0], before[1], before[2]};
      if (morphed)
        for (int k = 0; k < 3; ++k) u[k] = slot[k];
      if (g->blurDeformation) Deform(g->blurDeformation, static_cast<std::int32_t>(i), u, nullptr);
      double other[3];
      Apply(g->blurModelToCamera, u, other);
      double b[3];
      // The slot then holds the other end itself, the form in which BlurPluginVertex takes it.
      if (g->flags & kGroupPluginChild) {
        std::copy(other, other + 3, b);
      } else {
        // This is u mirrored through p: with p at 5 and u at 8 it is 2.
        const double e[3] = {2 * p[0] - u[0], 2 * p[1] - u[1], 2 * p[2] - u[2]};
        BlurBetween(g, g->flags & kGroupObjectBlur, e, c, other, b);
      }
      StoreFloats(slot, b);
    }
    if (normalSlot) {
      // Normals take the matrix opposite to the one their point takes, here cameraToModel beside
      // modelToCamera.
      ApplyToNormal(g->cameraToModel, n, n);
      StoreFloats(normalSlot, n);
    }
    std::copy(c, c + 3, v->position);
    RaiseDepth(c[2]);
    HostProgressCheckpoint();
  }
}

void DeformPluginVertex(GroupRec* M, GroupRec* L, Coord* v) {
  if (UEAborted()) return;
  double q[3];
  // The vertex arrives in camera space, but the deformation of M works in M's model space, so the
  // point goes back, is deformed and returns.
  Apply(M->cameraToModel, v->position, q);
  if (L->flags & kGroupStoresNormals) {
    float* slot = VertexNormal(L, v);
    double n[3] = {slot[0], slot[1], slot[2]};
    // The opposite matrix again, this time to bring the normal into model space; the way back uses
    // cameraToModel.
    ApplyToNormal(M->modelToCamera, n, n);
    // The deformation gets -1 in place of a vertex index, as v is a vertex of L.
    if (M->deformation) Deform(M->deformation, -1, q, n);
    ApplyToNormal(M->cameraToModel, n, n);
    StoreFloats(slot, n);
  } else if (M->deformation) {
    Deform(M->deformation, -1, q, nullptr);
  }
  Apply(M->modelToCamera, q, v->position);
  RaiseDepth(v->position[2]);
  if (M->blurDeformation && (L->flags & kGroupStoresBlur)) {
    float* slot = VertexBlurPosition(L, v);
    double b[3] = {slot[0], slot[1], slot[2]};
    // The slot belongs to the other end of the shutter, so it travels through that end's matrices
    // and deformation.
    Apply(M->blurCameraToModel, b, b);
    Deform(M->blurDeformation, -1, b, nullptr);
    Apply(M->blurModelToCamera, b, b);
    StoreFloats(slot, b);
  }
}

void BlurPluginVertex(GroupRec* M, GroupRec* L, Coord* v) {
  // The slot still holds the other end's camera-space position here and receives the blurred one.
  // DeformPluginVertex has to come before this, as it reads the slot as that end position.
  float* slot = VertexBlurPosition(L, v);
  const double* p = v->position;
  const double b[3] = {slot[0], slot[1], slot[2]};
  double a[3], c[3];
  Apply(M->cameraToModel, p, a);
  Apply(M->blurCameraToModel, b, c);
  // The mirrored point needs both ends in model space, each brought there by its own matrix.
  const double e[3] = {2 * a[0] - c[0], 2 * a[1] - c[1], 2 * a[2] - c[2]};
  double result[3];
  // The flags of L choose the centred blur, while the step to the middle comes from M.
  BlurBetween(M, (L->flags & kGroupObjectBlur) && !(L->flags & kGroupPluginChild), e, p, b, result);
  StoreFloats(slot, result);
}
