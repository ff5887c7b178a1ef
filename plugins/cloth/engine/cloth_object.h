#pragma once
// A piece of cloth: one mass point per host vertex, joined by the elements of
// a stretch model (edge springs, stretch/shear or co-rotated triangles) and a
// bend model (bend springs, dihedral or plane-fit hinges), with air drag on
// its faces.  Vertices pinned by the first weight map follow the host
// animation; the second weight map lightens vertices (1: never moves).
#include <cstdint>
#include <vector>

#include "plugins/cloth/engine/veltrix_object.h"

class CVXItem;

struct ClothVertex {
  float mass = 1;             // nominal, always 1
  float inverseMass = 0;      // effective: 0 while the vertex is driven
  float baseInverseMass = 0;  // from the second weight map and the mass setting
  Vec3 position{}, velocity{};                // committed at the substep start
  Vec3 workPosition{}, workVelocity{};        // the solver's iterate
  Vec3 positionFix{}, velocityFix{};          // contact corrections of one evaluation
  Vec3 targetStart{}, targetEnd{}, targetLatest{};
  Vec3 targetStartVelocity{}, targetEndVelocity{};
  Vec3 force{};
};

struct ClothSpring {
  std::int32_t a = 0, b = 0;
  float restLength = 0, stiffness = 0, damping = 0, restRatio = 1;
};

struct StretchShearTriangle {
  std::int32_t v[3] = {};
  float stretchU = 0, stretchV = 0, shear = 0, damping = 0;
  float restStretch = 1;
  float restArea = 0;  // |D|, twice the rest area
  float i00 = 0, i01 = 0, i10 = 0, i11 = 0;
  float u[3] = {}, w[3] = {};  // rest coordinates along the two directions
};

struct CorotatedTriangle {
  std::int32_t v[3] = {};
  float stiffness = 0, damping = 0, scale = 1;
  float u[3] = {}, w[3] = {};  // centred rest coordinates
  float i00 = 0, i01 = 0, i10 = 0, i11 = 0;
  float suu = 0, suv = 0, svv = 0, inverseTrace = 0;
};

struct DihedralHinge {
  std::int32_t a = 0, b = 0, c = 0, d = 0;
  std::int32_t faceA = 0, faceB = 0;
  float stiffness = 0, damping = 0;
};

struct PlaneFitHinge {
  std::int32_t a = 0, b = 0, c = 0, d = 0;
  float stiffness = 0, damping = 0;
};

enum StretchModel : std::int32_t { kStretchSprings = 0, kStretchShear = 1, kStretchCorotated = 2 };
enum BendModel : std::int32_t { kBendNone = 0, kBendSprings = 1, kBendDihedral = 2, kBendPlaneFit = 3 };

// Forces above this on any axis are scaled down to it, direction kept.
inline constexpr float kForceLimit = 1e8f;
// Non-finite forces become zero; the largest component is held to limit.
void SanitizeForces(ClothVertex* vertices, std::int32_t count, float limit);

class ClothObject final : public VeltrixObject {
 public:
  // The base's attach, then the cloth's parameters from its settings.
  void AttachCloth(VeltrixToTW* owner, PlugInObjectId id);
  // The parameters of the settings: masses, drag, self-collision and the
  // two models with their stiffness and damping.
  void Configure(const CVXItem& info);

  void ClearForces() override;
  void AddInternalForces() override;
  void AddGravity(const Vec3* g) override;
  std::int32_t StateSize() override { return 6 * std::int32_t(vertices_.size()); }
  void SetTime(float t) override;
  void ComputeResidual(float* out, float h) override;
  void ApplyStep(const float* d, float s) override;
  void EndSubstep() override;

  void LoadGeometry(CMeshTW* entry, const Matrix34* m) override;
  void ReadFrame(CMeshTW* entry, const Matrix34* m) override;
  void WriteGeometry(CMeshTW* entry, const Matrix34* m) override;

  Vec3* VertexPosition(Vec3* out, std::int32_t i) override;
  std::int32_t VertexFlags(std::int32_t i) override;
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

  std::vector<ClothVertex>& Vertices() { return vertices_; }
  float MassSetting() const { return massSetting_; }
  float Drag() const { return drag_; }
  std::int32_t Stretch() const { return stretchModel_; }
  std::int32_t Bend() const { return bendModel_; }
  const std::vector<ClothSpring>& EdgeSprings() const { return edgeSprings_; }
  const std::vector<StretchShearTriangle>& StretchShearTriangles() const { return stretchShear_; }
  const std::vector<CorotatedTriangle>& CorotatedTriangles() const { return corotated_; }
  const std::vector<ClothSpring>& BendSprings() const { return bendSprings_; }
  const std::vector<DihedralHinge>& DihedralHinges() const { return dihedral_; }
  const std::vector<PlaneFitHinge>& PlaneFitHinges() const { return planeFit_; }

 private:
  void BuildStretchElements();
  void BuildBendElements();
  void AddSpringForces(const std::vector<ClothSpring>& springs);
  void AddStretchShearForces();
  void AddCorotatedForces();
  void UpdateFaceNormals();
  void AddDihedralForces();
  void AddPlaneFitForces();
  void AddDragForces();
  // Adds a response share g at vertex i, weighted by its inverse mass.
  void ApplyShare(std::int32_t i, float g, const Vec3& dPos, const Vec3& dVel, const Vec3& dForce);

  std::vector<ClothVertex> vertices_;
  float massSetting_ = 1;
  float drag_ = 0;
  std::int32_t selfCollision_ = 0;
  std::int32_t stretchModel_ = kStretchSprings;
  std::vector<ClothSpring> edgeSprings_;
  float springStiffness_ = 0, springDamping_ = 0;
  std::vector<StretchShearTriangle> stretchShear_;
  float stretchStiffness_ = 0, shearStiffness_ = 0, stretchShearDamping_ = 0;
  std::vector<CorotatedTriangle> corotated_;
  float corotatedStiffness_ = 0, corotatedDamping_ = 0;
  std::int32_t bendModel_ = kBendNone;
  std::vector<ClothSpring> bendSprings_;
  float bendSpringStiffness_ = 0, bendSpringDamping_ = 0;
  std::vector<DihedralHinge> dihedral_;
  float dihedralStiffness_ = 0, dihedralDamping_ = 0;
  std::vector<PlaneFitHinge> planeFit_;
  float planeFitStiffness_ = 0, planeFitDamping_ = 0;
};
