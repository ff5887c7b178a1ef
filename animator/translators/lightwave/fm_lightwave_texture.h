#pragma once
// A texture block of a LightWave LWOB surface with its parameter
// sub-chunks, gathered while the surface is read and turned into the
// suite's own texture at the end of the object, when the surface's box is
// known.  Image maps become map textures with a projection; procedural
// textures become shader textures "LW_<type>.shd" with their parameters.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animator/translators/bab_material.h"
#include "animator/translators/tw_point3.h"
#include "base/fourcc.h"

namespace BabelLib {

using Atlas::FourCC;

class LightwaveData;

class Fm_LightwaveTexture : public Bab_BaseTexture {
 public:
  enum Channel : std::int32_t {
    kColor = 0,
    kDiffuse = 1,
    kSpecular = 2,
    kReflection = 3,
    kReflectionImage = 4,
    kTransparency = 5,
    kBump = 6,
    kLuminosity = 7,
  };
  enum Projection : std::int32_t { kPlanar = 0, kCylindrical = 1, kSpherical = 2, kCubic = 3, kProcedural = 4 };
  // The texture flag bits (TFLG).
  enum : std::uint16_t {
    kAxisX = 1 << 0,
    kAxisY = 1 << 1,
    kAxisZ = 1 << 2,
    kWorldCoordinates = 1 << 3,
    kNegativeImage = 1 << 4,
    kPixelBlending = 1 << 5,
    kAntialiasing = 1 << 6,
  };
  struct Parameter {
    std::int32_t kind = 0;  // 0 integer, 1 real
    std::int32_t integer = 0;
    float real = 0;
  };
  static constexpr std::size_t kMaxParameters = 20;

  explicit Fm_LightwaveTexture(std::int32_t channelOfBlock) : channel(channelOfBlock) {}
  std::unique_ptr<Bab_BaseTexture> Clone() const override { return std::make_unique<Fm_LightwaveTexture>(*this); }

  // Classifies a texture block's type name (exact, case-sensitive); false
  // for a type not known, which is then procedural of family 0.
  bool SetTypeName(const std::string& name);
  bool IsProcedural() const { return projection == kProcedural; }
  // A parameter sub-chunk of the block; false for an id that is none.
  bool ReadParameter(FourCC id, LightwaveData& data);
  // Fills `out` (a default texture) for an object whose box is given.
  // Nothing happens without an image or type name.
  void ToBabTexture(const TW_Point3<float>& boxMin, const TW_Point3<float>& boxMax, Bab_Texture& out) const;

  std::string imageName;
  std::vector<std::string> imageFolders;
  std::string alphaImageName;
  std::vector<std::string> alphaImageFolders;
  std::string referenceName;
  std::vector<std::string> referenceFolders;
  std::int32_t isReflectionImage = 0;
  std::int32_t channel;
  std::int32_t projection = kPlanar;
  std::int32_t family = 0;  // 0 image map, 1 Marble and Wood, 2 the other procedurals
  float size[3] = {1, 1, 1};
  float centre[3] = {};
  float falloff[3] = {};
  float velocity[3] = {};
  std::uint8_t color[4] = {};  // fourth, red, green, blue
  float amplitude = 0;
  float value = 0;
  float antialiasing = 1;
  float opacity = 1;
  std::int16_t wrapWidth = 2;
  std::int16_t wrapHeight = 2;
  std::uint16_t flags = 0;
  float param0 = 0;
  float param1 = 0;
  float param2 = 0;
  std::int16_t frequency = 0;
  std::int16_t intParam1 = 0;
  std::int16_t intParam2 = 0;
  std::int16_t sequence[3] = {};  // offset, flags, loop length
  std::int16_t colorCycle[3] = {};
  float seamAngle = 0;  // radians
  std::vector<Parameter> parameters;

 private:
  void AddParameter(const Parameter& p);
  void ShaderParameters(Bab_Texture& out) const;
  void Rotation(Bab_Texture& out) const;
  void Size(const TW_Point3<float>& extent, Bab_Texture& out) const;
};

}  // namespace BabelLib
