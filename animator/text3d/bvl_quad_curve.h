#pragma once
// A quadratic Bezier curve in 3-D, through which the bevel code samples a
// curved bevel's profile and its direction.

// The text tool's record of a 3-D point or vector.
struct Bvl_Point {
  double x = 0, y = 0, z = 0;
};

class Bvl_QuadCurve {
 public:
  Bvl_QuadCurve(const Bvl_Point& p0, const Bvl_Point& p1, const Bvl_Point& p2) : p0_(p0), p1_(p1), p2_(p2) {}
  void PointAt(double t, Bvl_Point& point) const;
  // Not normalised.
  void TangentAt(double t, Bvl_Point& vector) const;

 private:
  Bvl_Point p0_, p1_, p2_;
};
