/*
 * Carries a mesh through the simulation as a one-way obstacle: contacts can read its motion but
 * cannot change it. LoadGeometry sizes the vertex array, ReadFrame shifts in the positions of one
 * more frame, and SetTime blends the current position and velocity that the point queries and
 * WriteGeometry return. LoadGeometry therefore has to come first, and SetTime has to follow each
 * ReadFrame before the new frame shows.
 */
#pragma once
// A collider that follows the host animation and is never pushed back: no
// state in the implicit step, positions read once per frame and blended
// linearly inside it, velocities blended between two finite differences.
#include <vector>

#include "plugins/cloth/engine/veltrix_object.h"

class DeflectorObject final : public VeltrixObject {
 public:
  // The first pair is the current blend written by SetTime; the rest are the ends of the frame it
  // blends between, moved on by ReadFrame.
  struct Vertex {
    Vec3 position, velocity;
    Vec3 previous, next, latest;
    Vec3 previousVelocity, nextVelocity;
  };

  void ClearForces() override {}
  void AddInternalForces() override {}
  void AddGravity(const Vec3*) override {}
  // With no state values there is nothing to solve for, which is why ComputeResidual and ApplyStep
  // can be empty.
  std::int32_t StateSize() override { return 0; }
  void SetTime(float t) override;
  void ComputeResidual(float*, float) override {}
  void ApplyStep(const float*, float) override {}
  void EndSubstep() override {}

  Vec3* VertexPosition(Vec3* out, std::int32_t i) override { return &(*out = vertices_[std::size_t(i)].position); }
  std::int32_t VertexFlags(std::int32_t) override;
  Vec3* VertexPosition2(Vec3* out, std::int32_t i) override { return VertexPosition(out, i); }
  Vec3* VertexVelocity(Vec3* out, std::int32_t i) override { return &(*out = vertices_[std::size_t(i)].velocity); }
  // Acceleration is reported as zero even while the velocity changes within a frame.
  Vec3* VertexAcceleration(Vec3* out, std::int32_t) override { return &(*out = Vec3{}); }
  Vec3* EdgePoint(Vec3* out, std::int32_t e, float t) override;
  Vec3* EdgeVelocity(Vec3* out, std::int32_t e, float t) override;
  Vec3* EdgeAcceleration(Vec3* out, std::int32_t, float) override { return &(*out = Vec3{}); }
  Vec3* FacePoint(Vec3* out, std::int32_t f, float u, float v) override;
  Vec3* FaceVelocity(Vec3* out, std::int32_t f, float u, float v) override;
  Vec3* FaceAcceleration(Vec3* out, std::int32_t, float, float) override { return &(*out = Vec3{}); }
  void ApplyAtVertex(std::int32_t, const Vec3*, const Vec3*, const Vec3*, const Vec3*) override {}
  void ApplyAtEdge(std::int32_t, float, const Vec3*, const Vec3*, const Vec3*, const Vec3*) override {}
  void ApplyAtFace(std::int32_t, float, float, const Vec3*, const Vec3*, const Vec3*, const Vec3*) override {}
  // Zero response goes with the empty ApplyAt methods above; RigidObject answers 1 and does take
  // the corrections.
  float VertexResponse(std::int32_t) override { return 0; }
  float EdgeResponse(std::int32_t, float) override { return 0; }
  float FaceResponse(std::int32_t, float, float) override { return 0; }

  const std::vector<Vertex>& Vertices() const { return vertices_; }

  void LoadGeometry(CMeshTW* entry, const Matrix34* m) override;
  void ReadFrame(CMeshTW* entry, const Matrix34* m) override;
  void WriteGeometry(CMeshTW* entry, const Matrix34* m) override;

 private:
  Vec3 Blend(Vec3 Vertex::*field, std::int32_t a, std::int32_t b, float t) const;
  Vec3 Blend(Vec3 Vertex::*field, const std::int32_t corners[3], float u, float v) const;
  std::vector<Vertex> vertices_;
};
