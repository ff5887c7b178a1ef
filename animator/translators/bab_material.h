#pragma once
// The surface and texture descriptions that format modules and the host
// exchange.  Colours are four floats alpha, red, green, blue from 0 to 1.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace BabelLib {

struct Bab_ColorARGB {
  float a = 0;
  float r = 0;
  float g = 0;
  float b = 0;

  friend bool operator==(const Bab_ColorARGB&, const Bab_ColorARGB&) = default;
};

class Bab_BaseTexture {
 public:
  virtual ~Bab_BaseTexture() = default;
  virtual std::unique_ptr<Bab_BaseTexture> Clone() const = 0;

 protected:
  Bab_BaseTexture() = default;
  Bab_BaseTexture(const Bab_BaseTexture&) = default;
  Bab_BaseTexture& operator=(const Bab_BaseTexture&) = default;
};

// A parameter of a projection-1000 shader; the value area is read by kind:
// 0 real, 1 signed, 2 unsigned (value, default, minimum, maximum), 3 one
// boolean byte, 4 RGB and 5 ARGB bytes.
struct Bab_ShaderParameter {
  std::int32_t tag = 0;
  std::int32_t flags = 0;
  std::int32_t reserved = 0;
  std::string name;
  std::int32_t kind = 0;
  std::uint8_t value[32] = {};
};

class Bab_Texture : public Bab_BaseTexture {
 public:
  std::string imageName;
  std::vector<std::string> imageFolders;  // outermost first
  std::string alphaImageName;
  std::vector<std::string> alphaImageFolders;
  std::uint32_t flags = 0x3864;
  std::uint32_t mapFlags = 0;  // bit 31 crop flavour 'cro2', bit 10 normal map
  float bumpAmplitude = 0;
  float displacementScale = 0;
  float displacementOffset = 0;
  float opacity = 1;
  double centre[3] = {};
  double centreOffset[3] = {};
  double rotation[3] = {};
  double falloff[3] = {};
  double velocity[3] = {};
  std::int32_t sequenceStart = 0;
  std::int32_t sequenceEndOffset = 0;
  std::int32_t sequenceLength = 0;
  float sequenceRate = 0;
  std::int32_t sequenceMode = 2;
  std::int32_t mapClass = 0;  // 1 ordinary texture, 2 reflection map
  std::int32_t colorMultiplier = 0;
  std::int32_t channelCount = 0;
  std::int32_t channel = 0;
  std::int32_t projection = 0;  // 1 planar, 2 cylindrical, 3 spherical, 4 cubic, 1000 shader
  std::int32_t wrapU = 0;
  std::int32_t wrapV = 0;
  // Projection sizes; a shader keeps its identity in the first.  Zero until
  // a maker sets what its projection uses, since the object file keeps them.
  double size[4] = {};
  std::int32_t axis = 0;
  std::vector<Bab_ShaderParameter> shaderParameters;

  Bab_Texture() = default;
  Bab_Texture(const Bab_Texture&) = default;
  Bab_Texture& operator=(const Bab_Texture&) = default;
  std::unique_ptr<Bab_BaseTexture> Clone() const override { return std::make_unique<Bab_Texture>(*this); }
};

// A shader's identity: the two 32-bit words stored in the first size value.
inline void ShaderIdentity(const Bab_Texture& t, std::uint32_t words[2]) { std::memcpy(words, &t.size[0], 8); }
inline void SetShaderIdentity(Bab_Texture& t, const std::uint32_t words[2]) { std::memcpy(&t.size[0], words, 8); }

// Every field of a material but its textures.
struct Bab_MaterialValues {
  std::string name;
  Bab_ColorARGB ambientColor{1, 1, 1, 1};
  Bab_ColorARGB diffuseColor{0, 1, 1, 1};
  float diffuseLevel = 1;
  float diffuseSharpness = 1;
  float diffuseAlpha = 0;
  Bab_ColorARGB specularColor{1, 1, 1, 1};
  float specularLevel = 1;
  float specularSize = 200;
  std::uint8_t specularColorHighlights = 0;
  Bab_ColorARGB reflectionColor{1, 1, 1, 1};
  float reflectionLevel = 0;
  std::uint8_t reflectionColorHighlights = 0;
  std::uint32_t reflectionFlags = 8;
  Bab_ColorARGB transparencyColor{1, 1, 1, 1};
  float transparency = 0;
  std::uint8_t transparencyEnabled = 0;
  float refractionIndex = 1;
  std::int32_t transparencyMode = 0;
  std::int32_t transparencyType = 0;
  float edgeTransparencyLevel = 1;
  float edgeTransparency = 0;
  std::int32_t edgeMode = 0;
  Bab_ColorARGB luminanceColor;
  float luminanceLevel = 0;
  std::uint8_t luminanceEnabled = 0;
  std::int32_t luminanceType = 0;
  Bab_ColorARGB glowColor;
  float glowLevel = 0;
  Bab_ColorARGB transmissionColor;
  float transmissionLevel = 0;
  float dissolve = 0;
  float lwdhValue = 1;
  std::uint8_t smoothing = 1;
  float maxSmoothingAngle = 0;  // radians
  std::uint8_t outline = 0;
  std::uint8_t doubleSided = 0;
  std::uint8_t flgcBit7Clear = 0;
};

struct Bab_Material : Bab_MaterialValues {
  // Owned; a copy of the material owns clones.
  std::vector<std::unique_ptr<Bab_BaseTexture>> textures;

  Bab_Material() = default;
  Bab_Material(const Bab_Material& other);
  // The textures held so far go; the other's are cloned.
  Bab_Material& operator=(const Bab_Material& other);
  Bab_Material(Bab_Material&&) = default;
  Bab_Material& operator=(Bab_Material&&) = default;
  ~Bab_Material() = default;

  void AddTexture(std::unique_ptr<Bab_BaseTexture> texture) { textures.push_back(std::move(texture)); }
  bool HasTextures() const { return !textures.empty(); }
  Bab_BaseTexture* LastTexture() const { return textures.back().get(); }
};

}  // namespace BabelLib
