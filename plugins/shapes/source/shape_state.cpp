/*
 * Holds the module's shared state and carries vertices, faces, progress reports and memory
 * requests to the host. The vertex functions feed SendVertex, which places a point through the
 * matrices of gShape.work and returns the host's index, and ShapeAddFace takes such indices back.
 * gShape.LastCallbackResult ties these calls together: once it is non-zero, further vertices,
 * faces, progress reports and allocations are skipped, while ShapeFree still goes through.
 * gShape.work must be set before the first vertex. The random generator, which must be seeded
 * first, and the matrix functions work without the host.
 */
#include "plugins/shapes/source/shape_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

ShapeModuleState gShape;

namespace {

// A linear congruential sequence shuffled through a table: last picks the slot to hand out, and
// state refills it.
struct RandomState {
  std::uint32_t table[97];
  std::uint32_t state;
  std::uint32_t last;
} gRandom;

HostStatusBlock gProgress;

// Unsigned arithmetic wraps modulo 2^32, so overflow is well defined and part of the sequence: 0
// gives 12345.
std::uint32_t Step(std::uint32_t x) { return x * 1103515245u + 12345u; }

// A failed send returns 0, which looks like an index. Faces built from it do not go out, because
// ShapeAddFace tests the same sticky result.
std::int32_t SendVertex(std::uint32_t colour, double x, double y, double z, double nx, double ny, double nz,
                        const double local[3]) {
  if (gShape.LastCallbackResult != 0) return 0;
  const ShapeWork& w = *gShape.work;
  HostAddVertexBlock b{};
  b.refcon = gShape.refcon;
  // TransformPoint overwrites its arguments, so each matrix gets a fresh copy; x, y and z are
  // needed again for matrixC.
  double px = x, py = y, pz = z;
  TransformPoint(px, py, pz, w.matrixA);
  b.position[0] = px, b.position[1] = py, b.position[2] = pz;
  std::memcpy(b.colour, &colour, 4);
  double qx = nx, qy = ny, qz = nz;
  // TransformPoint adds the translation row too, so a shift in matrixB would go into the normal.
  TransformPoint(qx, qy, qz, w.matrixB);
  b.normal[0] = qx, b.normal[1] = qy, b.normal[2] = qz;
  double cx = x, cy = y, cz = z;
  TransformPoint(cx, cy, cz, w.matrixC);
  b.positionAgain[0] = cx, b.positionAgain[1] = cy, b.positionAgain[2] = cz;
  if (local) {
    std::memcpy(b.texture, local, sizeof b.texture);
  } else {  // the flat form's local coordinates are the placed position
    std::memcpy(b.texture, b.position, sizeof b.texture);
  }
  gShape.LastCallbackResult = ShapeCallHost(kHost_ADDV, sizeof b, &b);
  return gShape.LastCallbackResult == 0 ? b.index : 0;
}

std::int32_t SendFace(std::uint32_t colour, int count, std::int32_t i0, std::int32_t i1, std::int32_t i2,
                      std::int32_t i3) {
  // The result is returned and not stored, which lets ShapeAddFace choose between the answers of
  // two halves.
  HostAddFaceBlock b{};
  b.refcon = gShape.refcon;
  std::memcpy(b.colour, &colour, 4);
  b.vertexCount = std::int16_t(count);
  b.index[0] = i0, b.index[1] = i1, b.index[2] = i2, b.index[3] = i3;
  return ShapeCallHost(kHost_ADDF, sizeof b, &b);
}

}  // namespace

void ShapeModuleInit() {
  gShape = ShapeModuleState{};
  gShape.Mark(kShapeMagic, kShapeStateMarker);
}

void ShapeRefreshState(const PlugInCallHeader& header) { gShape.Refresh(header); }

// The answer is cut to 16 bits and sign-extended, so 0xFFFF becomes -1.
std::int32_t ShapeCallHost(std::uint32_t code, std::uint32_t size, void* block) {
  return std::int16_t(gShape.CallHost(code, size, block));
}

// The matrices must be set after the clearing: an all-zero matrix would send every point to the
// origin.
void ShapeNewWork(ShapeWork* w) {
  std::memset(w, 0, sizeof *w);
  for (double* m : {w->matrixA, w->matrixB, w->matrixC, w->inverseA, w->inverseB, w->inverseC}) Matrix4Identity(m);
  w->timeStep = 0.03333333;
}

// The bytes keep their order in memory, and the memcpy in SendVertex and SendFace puts the same
// four bytes back whatever the byte order of the machine.
std::uint32_t ColourWord(const std::uint8_t argb[4]) {
  std::uint32_t w;
  std::memcpy(&w, argb, 4);
  return w;
}

// The local coordinates are the point before any matrix, so they stay with the shape when it is
// moved.
std::int32_t ShapeAddVertex(std::uint32_t colour, double x, double y, double z, double nx, double ny, double nz) {
  const double local[3] = {x, y, z};
  return SendVertex(colour, x, y, z, nx, ny, nz, local);
}

std::int32_t ShapeAddVertexUV(std::uint32_t colour, double x, double y, double z, double nx, double ny, double nz,
                              double u, double v) {
  // Texture coordinates are fractions of the shape's extent; along an
  // extent animated to 0 there are none, and the host gets 0, not NaN.
  const double local[3] = {std::isfinite(u) ? u : 0.0, std::isfinite(v) ? v : 0.0, 0.0};
  return SendVertex(colour, x, y, z, nx, ny, nz, local);
}

std::int32_t ShapeAddVertexFlat(std::uint32_t colour, double x, double y, double z) {
  return SendVertex(colour, x, y, z, 0.0, 0.0, -1.0, nullptr);
}

std::int32_t ShapeAddVertexAxis(std::uint32_t colour, double x, double y, double z, double nx, double ny, double nz,
                                double u, double v) {
  return Params().textureCoords ? ShapeAddVertexUV(colour, x, y, z, nx, ny, nz, u, v)
                                : ShapeAddVertex(colour, x, y, z, nx, ny, nz);
}

void ShapeAddFace(std::uint32_t colour, int count, std::int32_t i0, std::int32_t i1, std::int32_t i2, std::int32_t i3) {
  if (gShape.LastCallbackResult != 0) return;
  // A quad 4, 5, 6, 7 becomes 4, 5, 6 and 6, 7, 4: both halves share the diagonal and keep the
  // direction of the corners.
  if (Params().triangulate && count == 4) {
    // The second half goes even after a refused first, but that refusal
    // stays the answer: a split quad must not report success for it.
    const std::int32_t first = SendFace(colour, 3, i0, i1, i2, 0);
    const std::int32_t second = SendFace(colour, 3, i2, i3, i0, 0);
    gShape.LastCallbackResult = first != 0 ? first : second;
  } else {
    gShape.LastCallbackResult = SendFace(colour, count, i0, i1, i2, i3);
  }
}

// Nothing is sent yet; ShapeProgress completes the same block and sends it.
void ShapeProgressStart(const char* counted, const char* title, std::int32_t total) {
  gProgress = HostStatusBlock{};
  auto put = [](PlugInCountedString& out, const char* text) {
    // The first byte holds the length, so a text of 300 characters is cut to 255.
    const std::size_t n = std::min<std::size_t>(std::strlen(text), 255);
    out[0] = std::uint8_t(n);
    std::memcpy(out + 1, text, n);
  };
  put(gProgress.secondLine, counted);
  put(gProgress.firstLine, title);
  gProgress.minimum = 0;
  gProgress.maximum = total;
}

// An earlier failure comes back without a call, so a caller that stops on a non-zero result also
// notices refused vertices and faces. A non-zero answer from the host sticks in the same way.
std::int32_t ShapeProgress(float fraction, std::int32_t current) {
  if (gShape.LastCallbackResult != 0) return gShape.LastCallbackResult;
  gProgress.fraction = fraction;
  gProgress.current = current;
  gShape.LastCallbackResult = ShapeCallHost(kHost_STAT, sizeof gProgress, &gProgress);
  return gShape.LastCallbackResult;
}

namespace {
// The map is built on first use, so it does not depend on the order in which globals are
// constructed.
std::unordered_map<const ShapeWork*, std::int32_t*>& ScratchTables() {
  static std::unordered_map<const ShapeWork*, std::int32_t*> tables;
  return tables;
}
}  // namespace

// The entry must match both the address of the work and its scratch pointer. A copied work has
// another address and gets nullptr, even though it carries the same pointer.
std::int32_t* ShapeOwnScratch(const ShapeWork& w) {
  const auto it = ScratchTables().find(&w);
  return it != ScratchTables().end() && it->second == w.scratch ? w.scratch : nullptr;
}

// Entries are keyed by address and stay until a null table is passed, so that call is due before a
// work goes away.
void ShapeKeepScratch(const ShapeWork& w, std::int32_t* table) {
  if (table)
    ScratchTables()[&w] = table;
  else
    ScratchTables().erase(&w);
}

void* ShapeAlloc(std::int64_t bytes) {
  if (gShape.LastCallbackResult != 0) return nullptr;
  HostMemAllocBlock b{};
  b.size = bytes;
  b.block = nullptr;
  gShape.LastCallbackResult = ShapeCallHost(kHost_MMAL, sizeof b, &b);
  return gShape.LastCallbackResult == 0 ? b.block : nullptr;
}

std::int32_t ShapeFree(void* block) {
  // Sent even after a failure, so the host gets back every block of a
  // failed generation; the sticky error stays as it was.
  HostMemFreeBlock b{};
  b.block = block;
  return ShapeCallHost(kHost_MFRE, sizeof b, &b);
}

// The table takes the first 97 values and the next one starts both state and last, so equal seeds
// give equal sequences.
void ShapeRandomSeed(std::uint32_t seed) {
  std::uint32_t x = seed;
  for (std::uint32_t& word : gRandom.table) word = x = Step(x);
  x = Step(x);
  gRandom.state = gRandom.last = x;
}

std::uint32_t ShapeRandom() {
  // The upper 16 bits scale to 0 to 96: 32768 * 97 >> 16 is 48, and the largest value, 65535,
  // gives 96.
  const std::uint32_t index = ((gRandom.last >> 16) * 97u) >> 16;
  const std::uint32_t result = gRandom.table[index];
  gRandom.state = Step(gRandom.state);
  gRandom.table[index] = gRandom.state;
  gRandom.last = result;
  return result;
}

void Matrix4Identity(double m[16]) {
  // The diagonal of a 4 by 4 matrix sits at 0, 5, 10 and 15.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

// Points are row vectors, so the product applies m first and then n. The local r is needed because
// m is still being read while the result forms.
void Matrix4Multiply(double m[16], const double n[16]) {
  double r[16];
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += m[4 * row + k] * n[4 * k + col];
      r[4 * row + col] = s;
    }
  std::memcpy(m, r, sizeof r);
}

// s and c are the sine and cosine. The turn is applied after what m already does; s = 1 and c = 0
// take +Y to +Z.
void Matrix4RotateX(double m[16], double s, double c) {
  for (int i = 0; i < 4; ++i) {
    const double a = m[4 * i + 1], b = m[4 * i + 2];
    m[4 * i + 1] = a * c - b * s;
    m[4 * i + 2] = a * s + b * c;
  }
}

// Here s = 1 and c = 0 take +Z to +X.
void Matrix4RotateY(double m[16], double s, double c) {
  for (int i = 0; i < 4; ++i) {
    const double a = m[4 * i + 0], b = m[4 * i + 2];
    m[4 * i + 0] = b * s + a * c;
    m[4 * i + 2] = b * c - a * s;
  }
}

namespace {
double Det3(const double m[16], int r0, int r1, int r2, int c0, int c1, int c2) {
  auto e = [&](int r, int c) { return m[4 * r + c]; };
  return e(r0, c0) * (e(r1, c1) * e(r2, c2) - e(r1, c2) * e(r2, c1)) -
         e(r0, c1) * (e(r1, c0) * e(r2, c2) - e(r1, c2) * e(r2, c0)) +
         e(r0, c2) * (e(r1, c0) * e(r2, c1) - e(r1, c1) * e(r2, c0));
}
}  // namespace

void Matrix4Invert(const double m[16], double out[16]) {
  // Adjugate over determinant; a singular matrix gives non-finite values.
  double adj[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      int rows[3], cols[3];
      for (int i = 0, k = 0; i < 4; ++i)
        if (i != r) rows[k++] = i;
      for (int i = 0, k = 0; i < 4; ++i)
        if (i != c) cols[k++] = i;
      const double minor = Det3(m, rows[0], rows[1], rows[2], cols[0], cols[1], cols[2]);
      adj[4 * c + r] = ((r + c) % 2 ? -1.0 : 1.0) * minor;  // transposed cofactor
    }
  // The first row times its cofactors gives the determinant. out is written after the last read of
  // m, so both may be the same array.
  double det = 0.0;
  for (int c = 0; c < 4; ++c) det += m[c] * adj[4 * c];
  for (int i = 0; i < 16; ++i) out[i] = adj[i] / det;
}

void TransformPoint(double& x, double& y, double& z, const double m[16]) {
  // The inputs are references that the first assignment overwrites, hence the copies.
  const double px = x, py = y, pz = z;
  x = px * m[0] + py * m[4] + pz * m[8] + m[12];
  y = px * m[1] + py * m[5] + pz * m[9] + m[13];
  z = px * m[2] + py * m[6] + pz * m[10] + m[14];
}

// The corner order sets the direction: (0,0,0), (1,0,0), (0,1,0) give (0,0,1). On false, n holds
// the unscaled cross product and must not be used as a normal.
bool TriangleNormalChecked(const double p1[3], const double p2[3], const double p3[3], double n[3]) {
  const double a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const double b[3] = {p3[0] - p2[0], p3[1] - p2[1], p3[2] - p2[2]};
  n[0] = a[1] * b[2] - a[2] * b[1];
  n[1] = a[2] * b[0] - a[0] * b[2];
  n[2] = a[0] * b[1] - a[1] * b[0];
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const double l1 = std::fabs(a[0]) + std::fabs(a[1]) + std::fabs(a[2]) + std::fabs(b[0]) + std::fabs(b[1]) +
                    std::fabs(b[2]);
  const double l2 = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) + std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  constexpr double kTiny = 1.6666667e-7;
  // Three equal corners make every term 0: no normal, not 0 / 0.
  if (!(length > 0) || (length < l1 * kTiny && length < l2 * kTiny)) return false;
  for (int i = 0; i < 3; ++i) n[i] /= length;
  return true;
}

