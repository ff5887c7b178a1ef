// The plane and the box made of six planes.
#include <algorithm>

#include "plugins/shapes/source/shape_build.h"

namespace {

// A flat lattice of (rows + 1) by (columns + 1) points, centred on the origin in its own plane and
// shifted by offset along the third axis. Index i counts rows and j counts columns.
struct Grid {
  double width, height;
  int columns, rows, orientation;
  double offset;

  // The product is a double, so the division does not truncate: width 2 with 4 columns puts j = 1
  // at -0.5.
  double X(int j) const { return -width / 2 + (j * width) / columns; }
  double Y(int i) const { return -height / 2 + (i * height) / rows; }
  // The orientation names the axis left constant: 0 is z, 1 is y and 2 is x. Normal uses the same
  // mapping, and the two must stay in step.
  P3 Point(int i, int j) const {
    switch (orientation) {
      case 0: return {X(j), Y(i), offset};
      case 1: return {X(j), offset, Y(i)};
      default: return {offset, X(j), Y(i)};
    }
  }
  P3 Normal(bool plus) const {
    const double s = plus ? 1.0 : -1.0;
    switch (orientation) {
      case 0: return {0, 0, s};
      case 1: return {0, s, 0};
      default: return {s, 0, 0};
    }
  }
  // Numbers the points without gaps by using the longer side as the row length. With 2 rows and 3
  // columns h is 4, so point (1, 2) takes slot 6 of 12.
  std::int32_t& Slot(int i, int j) const {
    const int h = std::max(rows, columns) + 1;
    return gShape.work->scratch[rows < columns ? j + h * i : i + h * j];
  }
};

}  // namespace

void BuildPlaneFaces(double width, double height, int columns, int rows, int orientation, double offset, bool plus,
                     bool uv) {
  // Without this test the default branches of Grid would build any other value as orientation 2.
  if (orientation < 0 || orientation > 2) return;
  const Grid g{width, height, columns, rows, orientation, offset};
  const std::uint32_t colour = FaceColour();
  const P3 n = g.Normal(plus);
  for (int i = 0; i <= rows; ++i)
    for (int j = 0; j <= columns; ++j) {
      const P3 p = g.Point(i, j);
      // The coordinates fall from 1 at index 0 to 0 at the last one; with 4 columns, j = 1 gives
      // 0.75.
      g.Slot(i, j) = uv ? VertexUV(colour, p, n, 1.0 - (width / 2 + g.X(j)) / width, 1.0 - (height / 2 + g.Y(i)) / height)
                        : Vertex(colour, p, n);
    }
  // Counter-clockwise seen from the side the normal points to.
  const bool reference = (orientation == 1) ? !plus : plus;
  // Runs after the whole grid is numbered, since a quad needs slots from the next row. The corner
  // order turns from the first axis to the second, which faces +z and +x for orientations 0 and 2
  // but -y for 1, hence the inverted test above.
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j)
      Quad(colour, !reference, g.Slot(i, j), g.Slot(i, j + 1), g.Slot(i + 1, j + 1), g.Slot(i + 1, j));
}

// Each plane fills the scratch table from slot 0 again, which works because its quads are sent
// before the next plane starts. Border points are sent once per plane, so each side keeps its own
// normal along the edges.
void BuildCubeFaces(double sx, double sy, double sz, int dx, int dy, int dz, bool uv) {
  BuildPlaneFaces(sx, sy, dx, dy, 0, -sz / 2, false, uv);
  BuildPlaneFaces(sx, sy, dx, dy, 0, sz / 2, true, uv);
  BuildPlaneFaces(sx, sz, dx, dz, 1, -sy / 2, false, uv);
  BuildPlaneFaces(sx, sz, dx, dz, 1, sy / 2, true, uv);
  BuildPlaneFaces(sy, sz, dy, dz, 2, -sx / 2, false, uv);
  BuildPlaneFaces(sy, sz, dy, dz, 2, sx / 2, true, uv);
}

// Leaves out the outline, so that a box can draw an edge shared by two planes once. A grid of 2 by
// 2 cells gets one ball and the four sticks of the inner cross.
void BuildPlaneInteriorBallsSticks(double width, double height, int columns, int rows, int orientation, double offset,
                                   bool plus) {
  if (orientation < 0 || orientation > 2) return;
  const Grid g{width, height, columns, rows, orientation, offset};
  const P3 d = g.Normal(plus);
  if (Params().ballMode != 0)
    for (int i = 1; i < rows; ++i)
      for (int j = 1; j < columns; ++j) EmitBall(g.Point(i, j), d);
  if (Params().stickMode != 0)
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < columns; ++j) {
        // Each cell adds its first-row side and its far-column side, skipping those on the
        // outline, so neighbouring cells do not repeat a stick.
        if (i != 0) EmitStick(g.Point(i, j), g.Point(i, j + 1));
        if (j != columns - 1) EmitStick(g.Point(i, j + 1), g.Point(i + 1, j + 1));
      }
}

void BuildPlaneBorderBallsSticks(double width, double height, int columns, int rows, int orientation, double offset,
                                 bool plus) {
  if (orientation < 0 || orientation > 2) return;
  const Grid g{width, height, columns, rows, orientation, offset};
  const P3 d = g.Normal(plus);
  if (Params().ballMode != 0) {
    // The four loops go once round the outline and split the corners between them, giving 2 *
    // (rows + columns) balls: 8 for 2 by 2 cells.
    for (int j = 0; j <= columns; ++j) EmitBall(g.Point(0, j), d);
    for (int i = 1; i <= rows; ++i) EmitBall(g.Point(i, columns), d);
    for (int j = columns - 1; j >= 0; --j) EmitBall(g.Point(rows, j), d);
    for (int i = rows - 1; i >= 1; --i) EmitBall(g.Point(i, 0), d);
  }
  if (Params().stickMode != 0) {
    for (int j = 0; j < columns; ++j) EmitStick(g.Point(0, j), g.Point(0, j + 1));
    for (int i = 0; i < rows; ++i) EmitStick(g.Point(i, columns), g.Point(i + 1, columns));
    for (int j = columns; j >= 1; --j) EmitStick(g.Point(rows, j), g.Point(rows, j - 1));
    for (int i = rows; i >= 1; --i) EmitStick(g.Point(i, 0), g.Point(i - 1, 0));
  }
}

void BuildCubeBallsSticks(double sx, double sy, double sz, int dx, int dy, int dz) {
  BuildPlaneInteriorBallsSticks(sx, sy, dx, dy, 0, -sz / 2, false);
  BuildPlaneInteriorBallsSticks(sx, sy, dx, dy, 0, sz / 2, true);
  BuildPlaneInteriorBallsSticks(sx, sz, dx, dz, 1, -sy / 2, false);
  BuildPlaneInteriorBallsSticks(sx, sz, dx, dz, 1, sy / 2, true);
  BuildPlaneInteriorBallsSticks(sy, sz, dy, dz, 2, -sx / 2, false);
  BuildPlaneInteriorBallsSticks(sy, sz, dy, dz, 2, sx / 2, true);
  // The outlines of the two y planes cover eight of the box's edges and its eight corners; the
  // four edges along y follow below.
  BuildPlaneBorderBallsSticks(sx, sz, dx, dz, 1, -sy / 2, false);
  BuildPlaneBorderBallsSticks(sx, sz, dx, dz, 1, sy / 2, true);
  const double hx = sx / 2, hy = sy / 2, hz = sz / 2;
  struct Edge {
    double x, z;
    P3 d;
  };
  // The third member is the direction handed to EmitBall; each points out of one of the two sides
  // that meet at the edge.
  const Edge edges[4] = {{-hx, -hz, {-1, 0, 0}}, {hx, -hz, {0, 0, -1}}, {hx, hz, {1, 0, 0}}, {-hx, hz, {0, 0, 1}}};
  auto y = [&](int k) { return -hy + (k * sy) / dy; };
  // Starts at 1 and stops before dy because the corner balls came with the outlines. With one
  // division each way the box has 8 balls and 12 sticks.
  if (Params().ballMode != 0)
    for (const Edge& e : edges)
      for (int k = 1; k < dy; ++k) EmitBall({e.x, y(k), e.z}, e.d);
  if (Params().stickMode != 0)
    for (const Edge& e : edges)
      for (int k = 0; k < dy; ++k) EmitStick({e.x, y(k), e.z}, {e.x, y(k + 1), e.z});
}
