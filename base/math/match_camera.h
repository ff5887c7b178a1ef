#pragma once
// The numeric core of camera match-moving: refines a camera's position,
// orientation, focal length and image centre so that known 3-D points
// project onto the image positions where they were observed (Gauss-Newton
// least squares over nine parameters), with the small dense-matrix routines
// it works with.  Row-stored 3 x 3 matrices are nine doubles m0 ... m8.
#include <cstdint>

namespace Atlas {

struct MatchCamera {
  double position[3] = {0, 0, 0};
  double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double rotationT[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // kept in step with rotation
  double focal = 1;
  double aspect = 1;      // vertical scale of the image
  double scale = 1;       // multiplies the focal length
  double spare = 0;       // not used by the solver
  double centerX = 0;
  double centerY = 0;
};

struct MatchPointSet {
  std::int32_t count = 0;
  const double (*points)[3] = nullptr;    // world points
  const double (*observed)[2] = nullptr;  // their image positions
};

// The image position of a world point.  A point on or behind the camera's
// image plane gives no finite position: out is left unchanged and false returned.
bool MatchProjectPoint(const MatchCamera& camera, const double point[3], double out[2]);

// Refines the camera in place.  iterations: on entry the most passes (below 1
// means 10,000), on return the passes made.  Returns the RMS residual of the
// last pass.  Observations on or behind the camera plane (depth up to 1e-9)
// or holding a number that is not finite are left out of the sums and
// counted into *skipped.  Fewer than five left (fewer equations than the nine
// parameters): the camera does not move and the RMS of those left (0 with
// none) is returned.  -1, the camera untouched and no passes, when the work
// matrices cannot be allocated.
double MatchSolveCamera(const MatchPointSet& points, MatchCamera& camera, std::int32_t& iterations,
                        std::int32_t* skipped = nullptr);

// Row-pointer matrices: rows separately allocated rows of columns doubles;
// null when memory runs out.
double** MatrixAllocate(int columns, int rows);
void MatrixFree(double** matrix, int rows);
// target[i][j] := source[j][i].
void MatrixTranspose(double* const* source, double** target, int sourceRows, int sourceColumns);
void MatrixMultiply(double* const* a, double* const* b, double** product, int rowsA, int columnsA, int columnsB);
// Gauss-Jordan with complete pivoting; returns the determinant, 0 (the matrix
// then partly reduced) when it is singular.
double MatrixInvertInPlace(double** matrix, int n);

// result := Mᵀ v.
void Vector3TransformByMatrix3(const double v[3], const double m[9], double result[3]);
void Matrix3Multiply(const double a[9], const double b[9], double product[9]);
void Matrix3Transpose(const double source[9], double target[9]);
// Rx(a) Ry(b) Rz(c) of the row-stored rotations.
void RotationFromAngles(double target[9], double a, double b, double c);

}  // namespace Atlas
