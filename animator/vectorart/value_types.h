// Plain value types of the vector-art library: points and vectors in the
// artwork plane, intersection results, path samples, colours, boxes, sizes.
#pragma once

namespace VUZ {

struct Point {
  double x = 0;
  double y = 0;
  Point() = default;
  Point(double x_, double y_) : x(x_), y(y_) {}
  bool operator==(const Point&) const = default;
};

struct Vector {
  double x = 0;
  double y = 0;
  Vector() = default;
  Vector(double x_, double y_) : x(x_), y(y_) {}
  bool operator==(const Vector&) const = default;
};

// Where two things meet; a parameter of -1 was not set.
struct IntPoint {
  Point point;
  double first = -1;
  double second = -1;
  IntPoint() = default;
  IntPoint(const Point& p, double first_, double second_) : point(p), first(first_), second(second_) {}
};

// One sample of a sampled path; ordered by parameter alone.
struct PathPoint {
  double parameter = 0;
  Point point;
  PathPoint() = default;
  PathPoint(double parameter_, const Point& p) : parameter(parameter_), point(p) {}
  bool operator<(const PathPoint& other) const { return parameter < other.parameter; }
};

struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  Color() = default;
  Color(double r, double g, double b) : red(r), green(g), blue(b) {}
  bool operator==(const Color&) const = default;
};

struct ColorCMYK {
  double cyan = 0;
  double magenta = 0;
  double yellow = 0;
  double black = 0;
  ColorCMYK() = default;
  ColorCMYK(double c, double m, double y, double k) : cyan(c), magenta(m), yellow(y), black(k) {}
};

struct BBox {
  double minX = 0;
  double minY = 0;
  double maxX = 0;
  double maxY = 0;
  BBox() = default;
  BBox(const Point& a, const Point& b)
      : minX(a.x < b.x ? a.x : b.x), minY(a.y < b.y ? a.y : b.y),
        maxX(a.x < b.x ? b.x : a.x), maxY(a.y < b.y ? b.y : a.y) {}
  // Absolute, so a box whose fields were set out of order still has extents.
  double width() const { return maxX >= minX ? maxX - minX : minX - maxX; }
  double height() const { return maxY >= minY ? maxY - minY : minY - maxY; }
};

struct Size {
  double width = 0;
  double height = 0;
  Size() = default;
  Size(const double& w, const double& h) : width(w), height(h) {}
};

inline Point operator+(const Point& p, const Vector& v) { return {p.x + v.x, p.y + v.y}; }
inline Vector operator-(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace VUZ
