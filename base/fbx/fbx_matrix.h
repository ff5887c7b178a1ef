#pragma once
// The kit's 4 x 4 double matrices: column vectors, p' = M p, translation in
// the last column, so A * B applies B first and a global transform is
// parent * local.  Angles are degrees; rotation orders are the files' 0-6
// (XYZ, XZY, YZX, YXZ, ZXY, ZYX, spheric XYZ), the first axis acting first.
#include <array>

namespace Atlas {

using FbxVector3 = std::array<double, 3>;

struct FbxMatrix {
  double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static FbxMatrix Translation(const FbxVector3& t);
  static FbxMatrix Scaling(const FbxVector3& s);
  static FbxMatrix Rotation(const FbxVector3& degrees, int order = 0);
  // Sixteen values as the files store them: column by column.
  static FbxMatrix FromColumns(const double* sixteen);
  // T * R(XYZ) * S.
  static FbxMatrix Compose(const FbxVector3& t, const FbxVector3& rDegrees, const FbxVector3& s);

  FbxMatrix operator*(const FbxMatrix& b) const;
  // The identity for a singular matrix.
  FbxMatrix Inverse() const;
  FbxVector3 TransformPoint(const FbxVector3& p) const;
  FbxVector3 GetTranslation() const { return {m[0][3], m[1][3], m[2][3]}; }
  FbxVector3 GetScaling() const;
  // Euler angles (degrees) of the rotation part with the scaling taken out.
  FbxVector3 GetRotation(int order = 0) const;
  FbxMatrix RotationPart() const;
  FbxMatrix ScalingPart() const { return Scaling(GetScaling()); }
  void SetTranslation(const FbxVector3& t) { m[0][3] = t[0], m[1][3] = t[1], m[2][3] = t[2]; }
};

}  // namespace Atlas
