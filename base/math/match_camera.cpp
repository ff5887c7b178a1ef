/*
 * Fits a camera to observed image points by repeated least-squares steps. Each pass of
 * MatchSolveCamera measures residuals, scales them down or up by their RMS while they are large,
 * builds the Jacobian, solves the normal equations and updates the camera, with Work carrying the
 * matrices between these stages. Residuals and Jacobian must be taken from the same camera state,
 * so Update comes last. The camera's scale and aspect are inputs that the fit never changes. The
 * matrix helpers at the end serve these stages.
 */
#include "base/math/match_camera.h"

#include <cmath>
#include <new>
#include <utility>

namespace Atlas {

namespace {

// Columns 0-2 are the rotated position, 3-5 small turns about x, y and z, 6 the focal value, 7 and
// 8 the centre. BuildJacobian and Update must agree on this order.
constexpr int kParameters = 9;
// Projection divides by depth, so points at or below this depth are left out.
constexpr double kMinimumDepth = 1e-9;

// Point i in camera space (the camera at the origin looking along +z).
void CameraSpace(const MatchCamera& camera, const double p[3], double d[3]) {
  const double rel[3] = {p[0] - camera.position[0], p[1] - camera.position[1], p[2] - camera.position[2]};
  Vector3TransformByMatrix3(rel, camera.rotation, d);
}

// The solver's work space, freed as a whole.
struct Work {
  int rows;
  double** residual = nullptr;    // 2N x 1
  double** jacobian = nullptr;    // 2N x 9
  double** jacobianT = nullptr;   // 9 x 2N
  double** normal = nullptr;      // 9 x 9
  double** gradient = nullptr;    // 1 x 9: rᵀJ
  double** step = nullptr;        // 1 x 9
  explicit Work(int n) : rows(2 * n) {
    // MatrixAllocate takes columns before rows, while MatrixFree takes the row count; swapping
    // them would free the wrong number of rows.
    residual = MatrixAllocate(1, rows);
    jacobian = MatrixAllocate(kParameters, rows);
    jacobianT = MatrixAllocate(rows, kParameters);
    normal = MatrixAllocate(kParameters, kParameters);
    gradient = MatrixAllocate(kParameters, 1);
    step = MatrixAllocate(kParameters, 1);
  }
  // Also runs after a partly failed construction, as MatrixFree accepts null. A Work must not be
  // copied, since both copies would free the same blocks.
  ~Work() {
    MatrixFree(residual, rows);
    MatrixFree(jacobian, rows);
    MatrixFree(jacobianT, kParameters);
    MatrixFree(normal, kParameters);
    MatrixFree(gradient, 1);
    MatrixFree(step, 1);
  }
  bool Ready() const { return residual && jacobian && jacobianT && normal && gradient && step; }
};

// An observation the sums can take: its numbers finite, its point in front
// of the camera at depth z.  One that is no number would make the whole
// camera none.
bool Usable(const MatchPointSet& set, int i, double z) {
  const double* p = set.points[i];
  const double* o = set.observed[i];
  // The depth comparison is false for NaN too, so a camera that yields no depth makes the point
  // unusable.
  return z > kMinimumDepth && std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) &&
         std::isfinite(o[0]) && std::isfinite(o[1]);
}

// Fewer observations than parameters leave the camera free to run off (until
// every point is behind it and the RMS reads 0).
bool Determined(const MatchPointSet& set, std::int32_t skipped) {
  // Each observation gives two equations, so five are needed: four give 8, below 9, and five give
  // 10.
  return 2 * std::int64_t(set.count - skipped) >= kParameters;
}

// Residuals and their RMS over the usable observations; the others get
// residual 0 and a zero Jacobian row.
double Residuals(const MatchPointSet& set, const MatchCamera& camera, Work& w, std::int32_t& skipped) {
  double sum = 0;
  skipped = 0;
  for (int i = 0; i < set.count; ++i) {
    double d[3];
    CameraSpace(camera, set.points[i], d);
    double* ru = w.residual[2 * i];
    double* rv = w.residual[2 * i + 1];
    if (!Usable(set, i, d[2])) {
      ++skipped;
      ru[0] = rv[0] = 0;
      continue;
    }
    const double k = camera.focal * camera.scale;
    // Predicted minus observed, which is why Update subtracts the step. With centerX 320, focal 2,
    // scale 100 and a point at x 1, depth 4, the prediction is 320 - 200 / 4 = 270.
    ru[0] = camera.centerX - k * d[0] / d[2] - set.observed[i][0];
    rv[0] = camera.centerY - k * camera.aspect * d[1] / d[2] - set.observed[i][1];
    sum += ru[0] * ru[0] + rv[0] * rv[0];
  }
  // Two residuals per usable observation enter the mean; with none usable the result is 0.
  const int used = set.count - skipped;
  return used > 0 ? std::sqrt(sum / (2.0 * used)) : 0;
}

void Normalise(Work& w, double rms, double scale) {
  // The step is linear in the residuals, so dividing them by the RMS divides the step too: RMS 50
  // at scale 100 exceeds the limit of 10 and gives a fiftieth of the full step. Below the limit
  // the full step is taken. The caller's RMS is not altered.
  if (!(rms > 0.1 * scale)) return;
  for (int r = 0; r < w.rows; ++r) w.residual[r][0] /= rms;
}

void BuildJacobian(const MatchPointSet& set, const MatchCamera& camera, Work& w) {
  double t[3];
  // Position is handled as t, already rotated, so that a point's camera-space place is W - t and a
  // change of t is a plain shift. The turns act on W with t held, hence W rather than d in columns
  // 3-5.
  Vector3TransformByMatrix3(camera.position, camera.rotation, t);
  const double s = camera.scale, a = camera.aspect, k = camera.focal * s, ka = k * a;
  for (int i = 0; i < set.count; ++i) {
    double W[3];
    Vector3TransformByMatrix3(set.points[i], camera.rotation, W);
    const double d[3] = {W[0] - t[0], W[1] - t[1], W[2] - t[2]};
    double* u = w.jacobian[2 * i];
    double* v = w.jacobian[2 * i + 1];
    const double z = d[2];
    if (!Usable(set, i, z)) {
      // Zero rows add nothing to the normal matrix or gradient, matching the zero residuals set
      // for the same observation.
      for (int c = 0; c < kParameters; ++c) u[c] = v[c] = 0;
      continue;
    }
    const double z2 = z * z;
    const double rowU[kParameters] = {k / z,           0, -k * d[0] / z2, k * d[0] * W[1] / z2,
                                      -k * W[2] / z - k * d[0] * W[0] / z2, k * W[1] / z, -s * d[0] / z, 1, 0};
    const double rowV[kParameters] = {0, ka / z, -ka * d[1] / z2, ka * d[1] * W[1] / z2 + ka * W[2] / z,
                                      -ka * d[1] * W[0] / z2, -ka * W[0] / z, -s * a * d[1] / z, 0, 1};
    for (int c = 0; c < kParameters; ++c) u[c] = rowU[c], v[c] = rowV[c];
  }
}

// step := (rᵀJ)(JᵀJ)⁻¹; zeros when JᵀJ is singular.
void Solve(Work& w) {
  // Cleared first so that the early return below leaves a zero step, not the one from the previous
  // pass.
  for (int c = 0; c < kParameters; ++c) w.step[0][c] = 0;
  MatrixTranspose(w.jacobian, w.jacobianT, w.rows, kParameters);
  MatrixMultiply(w.jacobianT, w.jacobian, w.normal, kParameters, w.rows, kParameters);
  if (MatrixInvertInPlace(w.normal, kParameters) == 0) return;
  // rᵀJ = (Jᵀr)ᵀ.
  for (int c = 0; c < kParameters; ++c) {
    double g = 0;
    for (int r = 0; r < w.rows; ++r) g += w.residual[r][0] * w.jacobian[r][c];
    w.gradient[0][c] = g;
  }
  // The gradient can multiply from the left as a row because the inverse of the symmetric JᵀJ is
  // symmetric as well.
  MatrixMultiply(w.gradient, w.normal, w.step, 1, kParameters, kParameters);
}

void Update(MatchCamera& camera, const double* delta) {
  double t[3];
  // t must be taken with the old rotation, before the turn is applied.
  Vector3TransformByMatrix3(camera.position, camera.rotation, t);
  double turn[9], rotated[9];
  // A true rotation is built from the angles although the Jacobian treats them as small, so the
  // product stays a rotation up to rounding.
  RotationFromAngles(turn, -delta[3], -delta[4], -delta[5]);
  Matrix3Multiply(camera.rotation, turn, rotated);
  for (int i = 0; i < 9; ++i) camera.rotation[i] = rotated[i];
  Matrix3Transpose(camera.rotation, camera.rotationT);
  for (int i = 0; i < 3; ++i) t[i] -= delta[i];
  // The transpose serves as the inverse, which requires camera.rotation to be orthonormal. The
  // position has to be recomputed even for a pure turn, since t is what was held fixed.
  Vector3TransformByMatrix3(t, camera.rotationT, camera.position);
  camera.focal -= delta[6];
  camera.centerX -= delta[7];
  camera.centerY -= delta[8];
}

}  // namespace

bool MatchProjectPoint(const MatchCamera& camera, const double point[3], double out[2]) {
  double d[3];
  CameraSpace(camera, point, d);
  // Written as a negated test so that a NaN depth is refused as well; out is then left untouched.
  if (!(d[2] > kMinimumDepth)) return false;
  const double k = camera.focal * camera.scale;
  out[0] = camera.centerX - k * d[0] / d[2];
  out[1] = camera.centerY - k * camera.aspect * d[1] / d[2];
  return true;
}

double MatchSolveCamera(const MatchPointSet& points, MatchCamera& camera, std::int32_t& iterations,
                        std::int32_t* skipped) {
  // iterations is the limit on entry, with values below 1 meaning 10000, and the number of
  // completed loop passes on return. The first step, taken before the loop, is not counted.
  const std::int32_t limit = iterations < 1 ? 10000 : iterations;
  iterations = 0;
  std::int32_t behind = 0;
  if (skipped) *skipped = 0;
  if (points.count <= 0) return 0;
  // Keeps the row count 2N within int; this and a failed allocation return -1 with the camera
  // unchanged.
  if (points.count > (1 << 29)) return -1;
  Work w(points.count);
  if (!w.Ready()) return -1;
  double rms = Residuals(points, camera, w, behind);
  if (skipped) *skipped = behind;
  // Too few usable observations: the RMS of the camera as given is returned and no step is taken.
  if (!Determined(points, behind)) return rms;
  double previous = rms;
  Normalise(w, rms, camera.scale);
  BuildJacobian(points, camera, w);
  Solve(w);
  Update(camera, w.step[0]);
  for (std::int32_t pass = 1; pass <= limit; ++pass) {
    rms = Residuals(points, camera, w, behind);
    // Stops once a step hardly changes the RMS. This also ends the loop after a singular system,
    // whose zero step leaves a camera with an orthonormal rotation practically where it was.
    if (std::fabs(rms - previous) < 1e-8) break;
    Normalise(w, rms, camera.scale);
    BuildJacobian(points, camera, w);
    previous = rms;
    Solve(w);
    Update(camera, w.step[0]);
    ++iterations;
  }
  // The count can change as the camera moves, so the one from the last measurement replaces the
  // first.
  if (skipped) *skipped = behind;
  return rms;
}

double** MatrixAllocate(int columns, int rows) {
  if (columns < 0 || rows < 0) return nullptr;
  // An empty matrix still gets one slot, so null is returned just for a negative size or failed
  // allocation. The trailing parentheses set the pointers to null.
  double** m = new (std::nothrow) double*[std::size_t(rows) + (rows == 0)]();
  if (!m) return nullptr;
  for (int r = 0; r < rows; ++r) {
    m[r] = new (std::nothrow) double[std::size_t(columns) + (columns == 0)]();
    if (!m[r]) {
      // Rows 0 to r - 1 exist at this point, so r is the count to free.
      MatrixFree(m, r);
      return nullptr;
    }
  }
  return m;
}

void MatrixFree(double** matrix, int rows) {
  if (!matrix) return;
  for (int r = 0; r < rows; ++r) delete[] matrix[r];
  delete[] matrix;
}

void MatrixTranspose(double* const* source, double** target, int sourceRows, int sourceColumns) {
  // target must not share rows with source, or entries would be overwritten before they are read.
  for (int i = 0; i < sourceColumns; ++i)
    for (int j = 0; j < sourceRows; ++j) target[i][j] = source[j][i];
}

void MatrixMultiply(double* const* a, double* const* b, double** product, int rowsA, int columnsA, int columnsB) {
  // product must be separate from a and b, as it is filled while they are still being read.
  for (int r = 0; r < rowsA; ++r)
    for (int c = 0; c < columnsB; ++c) {
      double sum = 0;
      for (int k = 0; k < columnsA; ++k) sum += a[r][k] * b[k][c];
      product[r][c] = sum;
    }
}

// Gauss-Jordan elimination with full pivoting: the inverse grows in the place of m and the swaps
// are undone at the end. Returns the determinant, or 0 for a singular matrix, n below 1 or no
// memory. After a singular result m may be partly reduced and must not be used. For rows (0, 2)
// and (4, 0) the pivots are 4 and -2, the determinant is -8 and the inverse has rows (0, 0.25) and
// (0.5, 0).
double MatrixInvertInPlace(double** m, int n) {
  if (n <= 0) return 0;
  int* rowSwap = new (std::nothrow) int[std::size_t(n) * 2];
  if (!rowSwap) return 0;
  int* columnSwap = rowSwap + n;
  double determinant = 1;
  for (int k = 0; k < n; ++k) {
    int pr = k, pc = k;
    double largest = 0;
    for (int i = k; i < n; ++i)
      for (int j = k; j < n; ++j)
        if (std::fabs(m[i][j]) > largest) largest = std::fabs(m[i][j]), pr = i, pc = j;
    // With nothing but zeros left, pr and pc stay at k and the product becomes 0. A product that
    // underflows to 0 or overflows is treated as singular too.
    determinant *= m[pr][pc];
    if (determinant == 0 || !std::isfinite(determinant)) {
      delete[] rowSwap;
      return 0;
    }
    // Row pr into row k, row k into row pr negated: the determinant keeps its sign.
    rowSwap[k] = pr;
    if (pr != k)
      for (int j = 0; j < n; ++j) {
        const double moved = m[k][j];
        m[k][j] = m[pr][j];
        m[pr][j] = -moved;
      }
    columnSwap[k] = pc;
    if (pc != k)
      for (int i = 0; i < n; ++i) {
        const double moved = m[i][k];
        m[i][k] = m[i][pc];
        m[i][pc] = -moved;
      }
    const double pivot = m[k][k];
    // The order of these steps matters. Column k is divided first, the other entries then use it
    // with row k still undivided, row k is divided next and the pivot is replaced last. Dividing
    // row k earlier would apply the pivot twice.
    for (int i = 0; i < n; ++i)
      if (i != k) m[i][k] /= -pivot;
    for (int i = 0; i < n; ++i)
      if (i != k)
        for (int j = 0; j < n; ++j)
          if (j != k) m[i][j] += m[i][k] * m[k][j];
    for (int j = 0; j < n; ++j)
      if (j != k) m[k][j] /= pivot;
    m[k][k] = 1 / pivot;
  }
  // A row swap of the matrix is a column swap of its inverse, and the reverse.
  for (int k = n - 1; k >= 0; --k) {
    // Swaps are undone from last to first, each with the same negation as when it was made.
    const int pr = rowSwap[k], pc = columnSwap[k];
    if (pr != k)
      for (int i = 0; i < n; ++i) {
        const double moved = m[i][pr];
        m[i][pr] = m[i][k];
        m[i][k] = -moved;
      }
    if (pc != k)
      for (int j = 0; j < n; ++j) {
        const double moved = m[pc][j];
        m[pc][j] = m[k][j];
        m[k][j] = -moved;
      }
  }
  delete[] rowSwap;
  return determinant;
}

void Vector3TransformByMatrix3(const double v[3], const double m[9], double result[3]) {
  // Copies v first, so result may be the same array. The matrix is stored by rows and v multiplies
  // from the left.
  const double x = v[0], y = v[1], z = v[2];
  result[0] = m[0] * x + m[3] * y + m[6] * z;
  result[1] = m[1] * x + m[4] * y + m[7] * z;
  result[2] = m[2] * x + m[5] * y + m[8] * z;
}

void Matrix3Multiply(const double a[9], const double b[9], double product[9]) {
  // A local result lets product be a or b itself.
  double out[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[3 * r + c] = a[3 * r] * b[c] + a[3 * r + 1] * b[3 + c] + a[3 * r + 2] * b[6 + c];
  for (int i = 0; i < 9; ++i) product[i] = out[i];
}

void Matrix3Transpose(const double source[9], double target[9]) {
  // The local copy allows transposing in place.
  double out[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[3 * c + r] = source[3 * r + c];
  for (int i = 0; i < 9; ++i) target[i] = out[i];
}

void RotationFromAngles(double target[9], double a, double b, double c) {
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
               sc = std::sin(c);
  const double rx[9] = {1, 0, 0, 0, ca, sa, 0, -sa, ca};
  const double ry[9] = {cb, 0, -sb, 0, 1, 0, sb, 0, cb};
  const double rz[9] = {cc, sc, 0, -sc, cc, 0, 0, 0, 1};
  double xy[9];
  // With row vectors the x turn acts first, then y, then z. Angles (0, 0, pi/2) take (1, 0, 0) to
  // (0, 1, 0).
  Matrix3Multiply(rx, ry, xy);
  Matrix3Multiply(xy, rz, target);
}

}  // namespace Atlas
