#pragma once
// The display form of a scene light.  Its owner (the light element) fills it
// field by field and registers it with engines by pointer; the record
// remembers the engines it is registered with and leaves every one of them
// when it is destroyed, so no engine keeps a dangling pointer.
#include <cstdint>
#include <vector>

#include "animator/views/TriD/trid_math.h"

namespace Engine3D {

class TriD_Engine;

struct TriD_LightRecord {
  // 0 a light at the camera, 1 directional, 2 point, 3 spot, 4 a spot of
  // fixed exponent 2 and cone 89 degrees.
  std::int32_t type = 0;
  std::uint32_t flags = 0;  // bit 0 off, bit 1 no diffuse, bit 2 no specular
  Fcolor colour{1, 1, 1, 1};
  Fxyz position{0, 0, 1};
  Fxyz direction{0, 0, -1};
  float intensity = 1.0f;
  float extra[2] = {1.0f, 0.0f};
  std::int32_t extraWord = 0;
  float spotExponent = 0.0f;
  float innerCone = 180.0f, outerCone = 180.0f;  // degrees
  Fcolor colours[2];
  float falloffDistance = 0.0f;
  std::int32_t falloffKind = 0;
  float falloff[3] = {0.0f, 1.5f, 0.5f};
  std::uint8_t shadow = 0;  // marks a type-4 light for the shader
  float reserved[6] = {};  // an area light's two half axes
  float areaParameters[2] = {};

  TriD_LightRecord() = default;
  ~TriD_LightRecord();
  // A copy is a new light: registered nowhere.
  TriD_LightRecord(const TriD_LightRecord& other);
  TriD_LightRecord& operator=(const TriD_LightRecord& other);

  void SetColour(float r, float g, float b, float a) { colour.Set(r, g, b, a); }
  // On, and lighting at least one of diffuse and specular.
  bool IsActive() const { return (flags & 1u) == 0 && (flags & 6u) != 6u; }
  // The quadratic attenuation factor of the falloff.
  float Attenuation() const;
  // 65 entries from the second falloff parameter s at distance 0 to 1 at the
  // falloff distance (falloff kind 1).
  void FalloffTable(float table[65]) const;

  // Engine bookkeeping: one entry per registration.
  void Attach(TriD_Engine* engine) { engines_.push_back(engine); }
  void Detach(TriD_Engine* engine);
  int RegistrationCount() const { return int(engines_.size()); }

 private:
  std::vector<TriD_Engine*> engines_;
};

}  // namespace Engine3D
