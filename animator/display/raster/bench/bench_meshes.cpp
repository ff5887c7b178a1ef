/*
 * Makes the benchmark's meshes, prepares them for drawing and judges whether two renderers drew
 * the same picture. TorusMesh and ReadMeshFile both finish with ComputeNormals, so a successful
 * result has one normal per position. FitToView comes after that and rewrites positions and
 * normals together into eye space. CompareFrames knows nothing of meshes: it pulls pixels through
 * two callbacks and returns its verdict as text.
 */
#include "bench_meshes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

BenchMesh TorusMesh(int rings, int sides) {
  BenchMesh mesh;
  const double tilt = 1.0;  // radians about x
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < sides; ++j) {
      const double a = 2.0 * M_PI * i / rings, b = 2.0 * M_PI * j / sides;
      const double x = (1.0 + 0.4 * std::cos(b)) * std::cos(a), y = (1.0 + 0.4 * std::cos(b)) * std::sin(a),
                   z = 0.4 * std::sin(b);
      mesh.positions.push_back(
          {float(x), float(y * std::cos(tilt) - z * std::sin(tilt)), float(y * std::sin(tilt) + z * std::cos(tilt))});
    }
  // Indices wrap, so the last ring and side join the first without a duplicated seam: with 100
  // rings, index(100, j) is index(0, j).
  auto index = [&](int i, int j) { return std::uint32_t((i % rings) * sides + (j % sides)); };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < sides; ++j) {
      // Both triangles share the diagonal and run the same way round, so their cross products
      // point out of the tube. Reversing one would spoil the summed normals and the culling.
      mesh.triangles.push_back({index(i, j), index(i + 1, j), index(i + 1, j + 1)});
      mesh.triangles.push_back({index(i, j), index(i + 1, j + 1), index(i, j + 1)});
    }
  ComputeNormals(mesh);
  return mesh;
}

bool ReadMeshFile(const std::string& path, BenchMesh& mesh, std::string& error) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return error = "cannot open " + path, false;
  if (file.tellg() > std::streamoff(64) << 20) return error = path + ": larger than any mesh of the benchmark", false;
  file.seekg(0);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  const std::string text = bytes.str();
  std::istringstream in(text);
  // Each vertex or triangle is three numbers, hence six bytes apiece: 100 vertices and 200
  // triangles need at least 1800 bytes of text.
  long long vertices = -1, triangles = -1;
  in >> vertices >> triangles;
  // Every number takes at least two bytes: counts the file cannot hold are
  // refused before anything is allocated.
  if (!in || vertices <= 0 || triangles <= 0 || (vertices + triangles) * 6 > (long long)text.size())
    return error = path + ": bad counts", false;
  // Up to here a failure leaves the caller's mesh as it was; a bad position or triangle further on
  // leaves it partly filled.
  mesh = BenchMesh();
  mesh.positions.resize(std::size_t(vertices));
  mesh.triangles.resize(std::size_t(triangles));
  for (auto& p : mesh.positions) {
    in >> p[0] >> p[1] >> p[2];
    if (!in || !std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
      return error = path + ": bad position", false;
  }
  for (auto& t : mesh.triangles) {
    // Read as signed 64-bit, so a negative or huge index meets the range check before it is
    // narrowed to 32 bits.
    long long a = -1, b = -1, c = -1;
    in >> a >> b >> c;
    if (!in || a < 0 || b < 0 || c < 0 || a >= vertices || b >= vertices || c >= vertices)
      return error = path + ": bad triangle", false;
    t = {std::uint32_t(a), std::uint32_t(b), std::uint32_t(c)};
  }
  ComputeNormals(mesh);
  return true;
}

void ComputeNormals(BenchMesh& mesh) {
  mesh.normals.assign(mesh.positions.size(), {0.0f, 0.0f, 0.0f});
  for (const auto& t : mesh.triangles) {
    const auto& a = mesh.positions[t[0]];
    const auto& b = mesh.positions[t[1]];
    const auto& c = mesh.positions[t[2]];
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // The cross product is twice the triangle's area long; adding it unnormalised is what gives
    // large triangles more weight.
    const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    for (std::uint32_t i : t)
      for (int k = 0; k < 3; ++k) mesh.normals[i][k] += n[k];
  }
  for (auto& n : mesh.normals) {
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A vertex that no triangle uses, or whose normals cancel, keeps a zero normal instead of
    // becoming NaN.
    if (length > 0.0f)
      for (float& c : n) c /= length;
  }
}

void FitToView(BenchMesh& mesh) {
  std::array<float, 3> low{HUGE_VALF, HUGE_VALF, HUGE_VALF}, high{-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
  for (const auto& p : mesh.positions)
    for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], p[k]), high[k] = std::max(high[k], p[k]);
  // One factor serves x and y: a mesh 4 wide and 2 high gets 0.5 and spans 2 by 1. The tiny floor
  // avoids dividing by zero on a flat mesh.
  const float scale = 2.0f / std::max({high[0] - low[0], high[1] - low[1], 1e-12f});
  const float depth = 2.0f / std::max(high[2] - low[2], 1e-12f);
  // Model z points at the viewer: eye z = 3 at the back, 1 at the front.
  for (auto& p : mesh.positions) {
    p[0] = (p[0] - (low[0] + high[0]) / 2) * scale;
    p[1] = (p[1] - (low[1] + high[1]) / 2) * scale;
    p[2] = 3.0f - (p[2] - low[2]) * depth;
  }
  // Depth was mirrored above, so the normals are mirrored too. Calling ComputeNormals now would
  // turn them inwards, because mirroring reverses the winding.
  for (auto& n : mesh.normals) n[2] = -n[2];
}

namespace {

bool SameRgb(const std::uint8_t* a, const std::uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

bool Close(const std::uint8_t* a, const std::uint8_t* b) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(int(a[k]) - int(b[k])) > 3) return false;
  return true;
}

}  // namespace

std::string CompareFrames(const FrameRgbAt& engine, const FrameRgbAt& reference, const std::uint8_t background[3],
                          int size, long& covered) {
  long differing = 0, colourFaults = 0;
  covered = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      std::uint8_t r[3], m[3];
      engine(x, y, r);
      reference(x, y, m);
      const bool inEngine = !SameRgb(r, background), inReference = !SameRgb(m, background);
      covered += inEngine;
      // Only one side drew here, so this is a coverage difference whatever the colour.
      if (inEngine != inReference) {
        ++differing;
      } else if (inEngine && !Close(r, m)) {
        bool neighbour = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (x + dx >= 0 && x + dx < size && y + dy >= 0 && y + dy < size) {
              std::uint8_t n[3];
              reference(x + dx, y + dy, n);
              neighbour = neighbour || Close(r, n);
            }
        neighbour ? ++differing : ++colourFaults;
      }
    }
  char text[200];
  // Without this test two empty frames would agree, and Run would divide by zero pixels.
  if (covered == 0) return "nothing drawn";
  // 200 times the count is 0.5 % in integers: of 10000 covered pixels 50 may differ, 51 fail.
  if (differing * 200 > covered) {
    std::snprintf(text, sizeof text, "coverage differs on %ld of %ld pixels", differing, covered);
    return text;
  }
  // Unlike coverage, colour has no quota: one pixel that matches neither its counterpart nor a
  // neighbour fails the frame.
  if (colourFaults > 0) {
    std::snprintf(text, sizeof text, "colours differ by more than 3 levels on %ld pixels", colourFaults);
    return text;
  }
  return "";
}
