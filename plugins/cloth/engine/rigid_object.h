/*
 * Solves the motion of a mesh that keeps its shape, with every vertex held as a fixed offset from
 * the centroid. Two copies of the motion exist: the committed one and a working one that the
 * solver changes and the point queries read. In a substep SetTime copies committed to working,
 * ComputeResidual and ApplyStep move the working copy, and EndSubstep commits it. Forces and
 * contact corrections gather in shared sums that ClearForces empties, and LoadGeometry must have
 * run before any of this.
 */
#pragma once
// A mesh that moves as one rigid body: twelve state values (position,
// rotation increment, linear and angular velocity), gravity and the contacts'
// corrections.  Its pose comes from the host once, at set-up; afterwards it
// is computed and written back each frame.
#include <vector>

#include "plugins/cloth/engine/veltrix_object.h"

class RigidObject final : public VeltrixObject {
 public:
  // The rows are the body's axes in world space, so Apply turns a body offset into a world offset
  // without the position.
  struct Orientation {
    Vec3 row[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 Apply(const Vec3& b) const { return row[0] * b.x + row[1] * b.y + row[2] * b.z; }
  };

  // The base's attach, then the mass setting from the object's settings.
  void AttachRigid(VeltrixToTW* owner, PlugInObjectId id);

  void ClearForces() override;
  void AddInternalForces() override {}
  // The mass cancels against the inverse mass in ComputeResidual, so bodies of any positive mass
  // fall alike and one of zero mass does not fall.
  void AddGravity(const Vec3* g) override { force_ += *g * mass_; }
  // Must match the twelve floats that ComputeResidual writes and ApplyStep reads.
  std::int32_t StateSize() override { return 12; }
  void SetTime(float t) override;
  void ComputeResidual(float* out, float h) override;
  void ApplyStep(const float* d, float s) override;
  void EndSubstep() override;

  Vec3* VertexPosition(Vec3* out, std::int32_t i) override;
  std::int32_t VertexFlags(std::int32_t) override;
  Vec3* VertexPosition2(Vec3* out, std::int32_t i) override { return VertexPosition(out, i); }
  Vec3* VertexVelocity(Vec3* out, std::int32_t i) override;
  Vec3* VertexAcceleration(Vec3* out, std::int32_t i) override;
  Vec3* EdgePoint(Vec3* out, std::int32_t e, float t) override;
  Vec3* EdgeVelocity(Vec3* out, std::int32_t e, float t) override;
  Vec3* EdgeAcceleration(Vec3* out, std::int32_t e, float t) override;
  Vec3* FacePoint(Vec3* out, std::int32_t f, float u, float v) override;
  Vec3* FaceVelocity(Vec3* out, std::int32_t f, float u, float v) override;
  Vec3* FaceAcceleration(Vec3* out, std::int32_t f, float u, float v) override;
  void ApplyAtVertex(std::int32_t i, const Vec3* dPos, const Vec3* dVel, const Vec3* dForce,
                     const Vec3* normal) override;
  void ApplyAtEdge(std::int32_t e, float t, const Vec3* dPos, const Vec3* dVel, const Vec3* dForce,
                   const Vec3* normal) override;
  void ApplyAtFace(std::int32_t f, float u, float v, const Vec3* dPos, const Vec3* dVel, const Vec3* dForce,
                   const Vec3* normal) override;
  float VertexResponse(std::int32_t) override { return 1; }
  float EdgeResponse(std::int32_t, float) override { return 1; }
  float FaceResponse(std::int32_t, float, float) override { return 1; }

  void LoadGeometry(CMeshTW* entry, const Matrix34* m) override;
  // Empty because later host frames do not drive the body; its motion comes from the solver.
  void ReadFrame(CMeshTW*, const Matrix34*) override {}
  void WriteGeometry(CMeshTW* entry, const Matrix34* m) override;

  float MassSetting() const { return massSetting_; }
  float Mass() const { return mass_; }
  float InverseMass() const { return inverseMass_; }
  const std::vector<float>& Weights() const { return weights_; }
  const Vec3& Position() const { return position_; }
  const Vec3& Velocity() const { return velocity_; }
  const Vec3& Spin() const { return spin_; }
  const Orientation& Pose() const { return orientation_; }
  // Sets both copies, so the motion shows in queries at once and survives the next SetTime.
  // LoadGeometry resets it to zero, so call this afterwards.
  void SetMotion(const Vec3& velocity, const Vec3& spin) {
    velocity_ = workVelocity_ = velocity;
    spin_ = workSpin_ = spin;
  }
  // Takes effect at the next LoadGeometry, which derives the weights and mass from it.
  void SetMassSetting(float setting) { massSetting_ = setting; }

 private:
  Vec3 WorldOf(const Vec3& body) const { return workPosition_ + workOrientation_.Apply(body); }
  // Linear velocity plus spin crossed with the turned offset; a vertex at the centroid moves with
  // workVelocity_ alone.
  Vec3 VelocityAt(const Vec3& body) const { return workVelocity_ + workSpin_.Cross(workOrientation_.Apply(body)); }
  Vec3 AccelerationAt(const Vec3& body) const { return force_ + torque_.Cross(workOrientation_.Apply(body)); }
  Vec3 EdgeBody(std::int32_t e, float t);
  Vec3 FaceBody(std::int32_t f, float u, float v);

  float massSetting_ = 1;
  float mass_ = 0, inverseMass_ = 0;
  // One per vertex, from the area of its faces; all zero when the body cannot be moved.
  std::vector<float> weights_;
  Vec3 force_{}, torque_{};
  // Contact corrections, added straight to the matching residual rows without the step length.
  Vec3 positionFix_{}, velocityFix_{}, spinFix_{}, rotationFix_{};
  // The committed pose and motion; the work members further down are the trial copy.
  Vec3 position_{};
  Orientation orientation_{};
  Vec3 velocity_{}, spin_{};
  Vec3 workPosition_{};
  Orientation workOrientation_{};
  // Rotation since the last SetTime, as axis times angle in world space.
  Vec3 increment_{};
  Vec3 workVelocity_{}, workSpin_{};
  // In the host mesh's own coordinates, as is body_, which holds each vertex's offset from it.
  Vec3 centroid_{};
  std::vector<Vec3> body_;
};
