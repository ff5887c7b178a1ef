#pragma once
// Three-component vectors.  Geometry is right-handed; points are row vectors
// transformed as p' = p·M (see matrix4.h).  The free functions write to
// caller-supplied outputs and read all their inputs first, so an output may be
// one of the inputs.
namespace Atlas {

struct Matrix4;

struct Vector3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  constexpr Vector3() = default;
  constexpr Vector3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  Vector3& Set(double x_, double y_, double z_) {
    x = x_;
    y = y_;
    z = z_;
    return *this;
  }
  Vector3& Clear() { return Set(0.0, 0.0, 0.0); }
  Vector3& Add(const Vector3& other);
  Vector3& Scale(double s);
  // out := a + b, a - b, a·s.
  static Vector3& Sum(Vector3& out, const Vector3& a, const Vector3& b);
  static Vector3& Difference(Vector3& out, const Vector3& a, const Vector3& b);
  static Vector3& Scaled(Vector3& out, const Vector3& a, double s);

  double Dot(const Vector3& other) const;
  double LengthSquared() const { return Dot(*this); }
  double Length() const;
  // out := this × other; returns out.
  Vector3& Cross(Vector3& out, const Vector3& other) const;
  // Divides by the length when the squared length exceeds 1e-10.
  Vector3& Normalize();
  // The angle between the two directions, 0 .. pi; 0 when either is null.
  double Angle(const Vector3& other) const;
  // 0, 1 or 2: the component of largest magnitude (ties: y over x, z over both).
  int LargestAxis() const;
  // this := (this, 1)·m, translation applied.
  Vector3& TransformPoint(const Matrix4& m);
  // this := this·(upper 3x3 of m), no translation.
  Vector3& TransformDirection(const Matrix4& m);
};

// out := (p, 1)·m.
Vector3& Vector3TransformedPoint(Vector3& out, const Vector3& p, const Matrix4& m);
// True when a and b point the same or the opposite way (within 1e-10).
bool Vector3AreParallel(const Vector3& a, const Vector3& b);

Vector3& Vector3Set(Vector3& v, double x, double y, double z);
void Vector3Add(const Vector3& a, const Vector3& b, Vector3& out);
void Vector3Subtract(const Vector3& a, const Vector3& b, Vector3& out);
// out := b - a, the vector from a to b.
Vector3& Vector3Between(Vector3& out, const Vector3& a, const Vector3& b);
// out := a·s + b.
void Vector3MultiplyAdd(const Vector3& a, const Vector3& b, double s, Vector3& out);
void Vector3Scaled(const Vector3& v, double s, Vector3& out);
void Vector3MultiplyComponents(const Vector3& a, const Vector3& b, Vector3& out);
double Vector3Dot(const Vector3& a, const Vector3& b);
void Vector3Cross(const Vector3& a, const Vector3& b, Vector3& out);
double Vector3Length(const Vector3& v);
// v := v / |v| when |v|² > 0; returns the former length (0 for a null vector,
// which is left as it is).
double Vector3Normalize(Vector3& v);
double Vector3Distance(const Vector3& a, const Vector3& b);
bool Vector3Equal(const Vector3& a, const Vector3& b);

// Single-precision vector for constants and a few callers.
struct Vector3F {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  void Clear() { Set(0.0f, 0.0f, 0.0f); }
  void Set(float x_, float y_, float z_) {
    x = x_;
    y = y_;
    z = z_;
  }
};

inline constexpr Vector3F kZeroVector3F{};
inline constexpr Vector3F kUnitXVector3F{1.0f, 0.0f, 0.0f};
inline constexpr Vector3F kUnitYVector3F{0.0f, 1.0f, 0.0f};
inline constexpr Vector3F kUnitZVector3F{0.0f, 0.0f, 1.0f};

}  // namespace Atlas
