#pragma once
// The display engine's small value types: colours, points, 4 x 4 matrices
// (row vectors: p' = p x M, translation in elements 12..14), and the camera,
// fog, material and image records that pass through the engine interface.
#include <cstdint>

#include "base/fw_rect.h"

class ImageBuffer;

namespace Engine3D {

struct Fcolor {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

  void Set(float red, float green, float blue, float alpha) { r = red, g = green, b = blue, a = alpha; }
  void SetRGB(float red, float green, float blue) { Set(red, green, blue, 1.0f); }
  void SetRGBBytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  void SetRGBABytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha);
  // Within 0.001 on every component.
  bool Equals(const Fcolor& other) const;
  bool Differs(const Fcolor& other) const { return !Equals(other); }
  static Fcolor Multiply(const Fcolor& x, const Fcolor& y);
  static Fcolor Add(const Fcolor& x, const Fcolor& y);
};

struct Fxyz {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Fpoint2 {
  float x = 0.0f, y = 0.0f;  // window pixels, y downwards

  void Clear() { x = y = 0.0f; }
  void Set(float h, float v) { x = h, y = v; }
  void Offset(float dx, float dy) { x += dx, y += dy; }
};

struct Dmat44;

// Element k is row k / 4, column k % 4.
struct Fmat44 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& operator()(int row, int column) { return m[row * 4 + column]; }
  float operator()(int row, int column) const { return m[row * 4 + column]; }

  void SetIdentity();
  void FromDoubles(const Dmat44& d);
  void ToDoubles(Dmat44& d) const;
  void Copy(const Fmat44& other) { *this = other; }
  // M := M x N.
  void Multiply(const Fmat44& n);
  void Scale(float sx, float sy, float sz);
  // A factor of exactly 0 becomes 1e-16 so that the matrix stays invertible.
  void ScaleColumns(float sx, float sy, float sz);
  void Translate(float tx, float ty, float tz);
  Fxyz TransformPoint(const Fxyz& p) const;
  void Transpose();
  // LU with scaled partial pivoting; a singular matrix gives non-finite
  // values, never an exception.
  void Invert();
  // The viewing frame: p x M gives the coordinates along side, up and back.
  void SetLookAt(const Fxyz& axis, const Fxyz& up);
  void SetViewMatrix(const Fxyz& eye, const Fxyz& axis, const Fxyz& up);
  // About a unit axis, by radians.
  void SetAxisRotation(float x, float y, float z, float angle);
  // Turns +z onto v; false with the identity when v is zero or along +z.
  bool SetRotationFromZ(const Fxyz& v);
  bool IsLengthPreserving() const;
};

struct Dmat44 {
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  void SetIdentity();
  // M := M x N.
  void Multiply(const Dmat44& n);
  // False (and the matrix unchanged) when it is singular.
  bool Invert();
  void Transpose();
  // The view transform of the z-buffer engine: translation by -eye, then eye
  // axes z = direction, x = up x direction, y = z x x (z grows away from the
  // eye).
  void SetViewMatrix(const Fxyz& eye, const Fxyz& direction, const Fxyz& up);
  void TransformPoint(const double in[3], double out[3]) const;
  void TransformVector(const double in[3], double out[3]) const;
};

struct TriD_CameraRecord {
  Fxyz position{0.0f, 0.0f, 1.0f};
  Fxyz direction{0.0f, 0.0f, -1.0f};
  Fxyz up{0.0f, 1.0f, 0.0f};
  std::int32_t perspective = 0;
  float left = -1.0f, right = 1.0f, top = 1.0f, bottom = -1.0f;
  float nearPlane = 0.1f, farPlane = 10.0f;
  float verticalShift = 0.0f, horizontalShift = 0.0f;

  void SetFrustum(float l, float r, float b, float t, float n, float f);
  Fxyz GetLookAtPoint() const;
  // Vertical field of view in degrees and aspect of a perspective camera.
  double FieldOfView() const;
  double Aspect() const;
};

struct TriD_FogRecord {
  float firstNear = 0.0f, firstFar = 1.0f;
  float secondNear = 0.0f, secondFar = 1.0f;
  std::int32_t mode = 0;  // 1 linear, 2..4 exponential
  Fcolor colour;
};

struct TriD_MaterialRecord {
  float diffuse[3] = {1, 1, 1};
  float diffuseMultiplier = 1.0f, diffuseTerminator = 1.0f;
  float specular[3] = {0, 0, 0};
  float specularAmount = 1.0f, specularPower = 200.0f, specularGloss = 0.0f;
  std::uint32_t specularFlag = 0;
  Fcolor ambientFilter{0, 0, 0, 1};
  Fcolor ambientAdd{0, 0, 0, 1};
  float luminance[3] = {0, 0, 0};
  float luminanceIntensity = 1.0f;
  std::uint8_t luminanceScaled = 0, glow = 0;
  float furtherColour[3] = {1, 1, 1};
  float opacity = 1.0f;
  Fcolor transmission{0, 0, 0, 1};
  float edgeAmount = 1.0f, edgeDropoff = 0.0f;

  TriD_MaterialRecord() = default;
  explicit TriD_MaterialRecord(const Fcolor& c);
  void SetDiffuse(const Fcolor& c, float terminator);
  Fcolor DiffuseColor() const;
  Fcolor AmbientColor(const Fcolor& sceneAmbient) const;
  Fcolor SpecularColor() const;
  Fcolor EmissionColor() const;
  float SpecularPower() const { return specularPower; }
  bool Equals(const TriD_MaterialRecord& other) const;
  bool HasTransmissionEdge() const { return edgeAmount != 0.0f && edgeDropoff != 0.0f; }
};

struct TriD_ImageRecord {
  const ImageBuffer* image = nullptr;  // 32-bit, 0xAARRGGBB
  const ImageBuffer* matte = nullptr;  // optional 8-bit alpha
  std::int32_t drawMode = 0;           // 0 copy, 1 add, 2 blend by alpha
  FWRect source;
  FWRect destination;

  // The whole image, no matte.
  void SetFromImage(std::int32_t mode, const ImageBuffer* img);
};

}  // namespace Engine3D
