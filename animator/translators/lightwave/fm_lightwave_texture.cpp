/*
 * Gathers one LightWave texture block from its sub-chunks and converts it to a Bab_Texture.
 * SetTypeName has to run before ReadParameter, because the family it picks decides where numbered
 * parameters go and how the flag word is stored. ReadParameter then fills the fields one sub-chunk
 * at a time. ToBabTexture reads those fields once the object's box is known, with
 * ShaderParameters, Rotation and Size each writing their part of the output; none of them changes
 * the block itself.
 */
#include "animator/translators/lightwave/fm_lightwave_texture.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "animator/translators/chunk_streams.h"
#include "animator/translators/lightwave/lightwave_data.h"

namespace BabelLib {

namespace {

using Atlas::MakeFourCC;

// Turns the seam angle, held in radians, into degrees for the output's rotation.
constexpr float kDegreesPerRadian = 57.29578f;

struct TypeEntry {
  const char* name;
  std::int32_t projection;
  std::int32_t family;
};

// Rows are matched by the whole name in SetTypeName. Family 0 rows store numbered parameters in
// fixed fields, the others in the parameter list; family 2 rows also have their axis forced to Z.
const TypeEntry kTypes[] = {
    {"Planar Image Map", Fm_LightwaveTexture::kPlanar, 0},
    {"Cylindrical Image Map", Fm_LightwaveTexture::kCylindrical, 0},
    {"Spherical Image Map", Fm_LightwaveTexture::kSpherical, 0},
    {"Cubic Image Map", Fm_LightwaveTexture::kCubic, 0},
    {"Marble", Fm_LightwaveTexture::kProcedural, 1},
    {"Wood", Fm_LightwaveTexture::kProcedural, 1},
    {"Checkerboard", Fm_LightwaveTexture::kProcedural, 2},
    {"Grid", Fm_LightwaveTexture::kProcedural, 2},
    {"Dots", Fm_LightwaveTexture::kProcedural, 2},
    {"Underwater", Fm_LightwaveTexture::kProcedural, 2},
    {"Fractal Noise", Fm_LightwaveTexture::kProcedural, 2},
    {"Bump Array", Fm_LightwaveTexture::kProcedural, 2},
    {"Crust", Fm_LightwaveTexture::kProcedural, 2},
    {"Veins", Fm_LightwaveTexture::kProcedural, 2},
    {"Ripples", Fm_LightwaveTexture::kProcedural, 2},
    {"Fractal Bumps", Fm_LightwaveTexture::kProcedural, 2},
    {"Crumple", Fm_LightwaveTexture::kProcedural, 2},
};

void SetBit(std::uint32_t& word, int bit, bool on) {
  if (on) word |= 1u << bit;
  else word &= ~(1u << bit);
}

// The number of a parameter id with a digit ("TFP7" -> 7), or -1.
int ParameterDigit(FourCC id, const char (&prefix)[4]) {
  // Packs the three letters the way they sit in the upper 24 bits of an id, so that they compare
  // in one step with the id shifted right by 8. The low byte is the digit character, 0x37 giving
  // 7.
  const std::uint32_t head = std::uint32_t(std::uint8_t(prefix[0])) << 16 |
                             std::uint32_t(std::uint8_t(prefix[1])) << 8 | std::uint8_t(prefix[2]);
  const std::uint32_t last = id & 0xFF;
  return id >> 8 == head && last >= '0' && last <= '9' ? int(last - '0') : -1;
}

// An image path sub-chunk: the name and folders when it names a file.
void ReadPath(LightwaveData& data, std::string& name, std::vector<std::string>& folders) {
  // Read into locals first, so that a path that is not accepted leaves the earlier name and
  // folders as a matching pair.
  std::vector<std::string> readFolders;
  std::string fileName;
  if (ReadImagePath(data.Adapter(), data.End(), readFolders, fileName)) {
    name = fileName;
    folders = readFolders;
  }
}

void RealValue(Bab_ShaderParameter& p, double value) {
  const double v[4] = {value, value, -DBL_MAX, DBL_MAX};
  p.kind = 0;
  std::memcpy(p.value, v, sizeof v);
}

// The same layout in four 32-bit integers, 16 bytes, with the whole integer range as the limits.
void IntegerValue(Bab_ShaderParameter& p, std::int32_t value) {
  const std::int32_t v[4] = {value, value, INT_MIN, INT_MAX};
  p.kind = 1;
  std::memcpy(p.value, v, sizeof v);
}

void ColorValue(Bab_ShaderParameter& p, const std::uint8_t bytes[4]) {
  p.kind = 4;
  std::memcpy(p.value, bytes, 4);
}

}  // namespace

// Also clears isReflectionImage, so a caller that wants a reflection image has to set it after
// this call. A procedural type, known or not, leaves its name in imageName: ToBabTexture returns
// early when that is empty, and ShaderParameters builds the shader name from it. For an image map
// imageName is left alone until TIMG supplies a path.
bool Fm_LightwaveTexture::SetTypeName(const std::string& name) {
  isReflectionImage = 0;
  family = 0;
  const auto* entry =
      std::find_if(std::begin(kTypes), std::end(kTypes), [&](const TypeEntry& e) { return name == e.name; });
  const bool known = entry != std::end(kTypes);
  projection = known ? entry->projection : kProcedural;
  family = known ? entry->family : 0;
  if (projection == kProcedural) imageName = name;
  return known;
}

// Parameters past the twentieth are dropped without an error, though ReadParameter has still read
// their bytes.
void Fm_LightwaveTexture::AddParameter(const Parameter& p) {
  if (parameters.size() < kMaxParameters) parameters.push_back(p);
}

// Numbers come through the bounds-checked reader, so a sub-chunk too short for its value throws
// Bab_FormatErrorX rather than answering false. An unknown type is procedural but of family 0, so
// its numbered parameters take the image map path into fixed fields and not the parameter list.
bool Fm_LightwaveTexture::ReadParameter(FourCC id, LightwaveData& data) {
  const bool imageMap = family == 0;
  if (const int n = ParameterDigit(id, "TFP"); n >= 0) {
    // Read before the branch, so that the bytes are consumed even for an image map digit above 2,
    // which is stored nowhere. For image maps, digits 1 and 2 both set param1 and the later one
    // wins.
    const float v = data.F4();
    if (!imageMap) AddParameter({1, 0, v});
    else if (n == 0) param0 = v;
    else if (n <= 2) param1 = v;
    return true;
  }
  if (const int n = ParameterDigit(id, "TIP"); n >= 0) {
    const std::uint16_t v = data.U2();
    // Kept unsigned in the list, so 0xFFFF stays 65535, whereas the fixed fields hold it as the
    // signed value -1.
    if (!imageMap) AddParameter({0, std::int32_t(v), 0});
    else if (n == 0) frequency = std::int16_t(v);
    else if (n == 1) intParam1 = std::int16_t(v);
    else if (n == 2) intParam2 = std::int16_t(v);
    return true;
  }
  switch (id) {
    case MakeFourCC("TFLG"):
      flags = data.U2();
      // Family 2 loses its X and Y bits and gains Z while the other bits stay: 0x21 becomes 0x24.
      // Rotation and Size then see the Z axis for these types.
      if (family == 2) flags = std::uint16_t((flags & ~(kAxisX | kAxisY)) | kAxisZ);
      return true;
    case MakeFourCC("TSIZ"): data.Vector(size); return true;
    case MakeFourCC("TCTR"): data.Vector(centre); return true;
    case MakeFourCC("TFAL"): data.Vector(falloff); return true;
    case MakeFourCC("TVEL"): data.Vector(velocity); return true;
    case MakeFourCC("TCLR"):
      // The file gives red, green, blue and then the fourth byte, which is stored first.
      color[1] = data.U1();
      color[2] = data.U1();
      color[3] = data.U1();
      color[0] = data.U1();
      return true;
    // A 16-bit fraction of 256: 0x0080 reads as 0.5.
    case MakeFourCC("TVAL"): value = data.U2() / 256.0f; return true;
    case MakeFourCC("TAMP"): amplitude = data.F4(); return true;
    case MakeFourCC("TAAS"): antialiasing = data.F4(); return true;
    case MakeFourCC("TOPC"): opacity = data.F4(); return true;
    case MakeFourCC("TFRQ"): frequency = std::int16_t(data.U2()); return true;
    case MakeFourCC("TSP0"): param0 = data.F4(); return true;
    case MakeFourCC("TSP1"): param1 = data.F4(); return true;
    case MakeFourCC("TSP2"): param2 = data.F4(); return true;
    case MakeFourCC("TIMG"):
      // For a procedural type imageName holds the type name, which an image path would overwrite.
      if (!IsProcedural()) ReadPath(data, imageName, imageFolders);
      return true;
    case MakeFourCC("TALP"): ReadPath(data, alphaImageName, alphaImageFolders); return true;
    case MakeFourCC("TREF"): ReadPath(data, referenceName, referenceFolders); return true;
    case MakeFourCC("TWRP"):
      wrapWidth = std::int16_t(data.U2());
      wrapHeight = std::int16_t(data.U2());
      return true;
    case MakeFourCC("IMSQ"):
      for (std::int16_t& v : sequence) v = std::int16_t(data.U2());
      return true;
    case MakeFourCC("IMCC"):
      for (std::int16_t& v : colorCycle) v = std::int16_t(data.U2());
      return true;
    case MakeFourCC("RSAN"): seamAngle = data.F4(); return true;
    default: return false;
  }
}

// The first parameter carries the strength of the channel and the block's own parameters follow in
// the order they were read. Spaces are dropped from the type name, so "Fractal Noise" gives
// "LW_FractalNoise.shd".
void Fm_LightwaveTexture::ShaderParameters(Bab_Texture& out) const {
  std::string type;
  for (char c : imageName)
    if (c != ' ') type.push_back(c);
  out.imageName = "LW_" + type + ".shd";
  out.shaderParameters.clear();
  Bab_ShaderParameter first;
  if (channel == kColor) {
    ColorValue(first, color);
  } else if (channel == kBump) {
    RealValue(first, amplitude);
  } else {
    // Reflection and transparency are inverted before they become a grey: a value of 0.25 gives
    // 0.75, then 191.25, cut to 191. The clamp holds values outside 0 to 1 within a byte, since
    // converting an out-of-range float to an integer type is undefined.
    const float level = channel == kReflection || channel == kTransparency ? 1 - value : value;
    const auto grey = std::uint8_t(std::clamp(level * 255.0f, 0.0f, 255.0f));
    const std::uint8_t bytes[4] = {0, grey, grey, grey};
    ColorValue(first, bytes);
  }
  out.shaderParameters.push_back(first);
  for (const Parameter& p : parameters) {
    Bab_ShaderParameter s;
    if (p.kind == 1) RealValue(s, p.real);
    else IntegerValue(s, std::int32_t(std::uint16_t(p.integer)));
    out.shaderParameters.push_back(s);
  }
  for (Bab_ShaderParameter& s : out.shaderParameters) {
    s.tag = 1;
    s.flags = 1 << 30;
    s.reserved = 0;
    s.name.clear();
  }
  const std::uint32_t identity[2] = {MakeFourCC("????"), 0};
  SetShaderIdentity(out, identity);
}

// Each projection handled here has an axis that needs no turn: Z for planar and procedural
// textures, Y for cylinders and spheres. When several axis bits are set, X wins. Cubic maps are
// not turned, and an untouched entry keeps the value already in out.
void Fm_LightwaveTexture::Rotation(Bab_Texture& out) const {
  if (projection == kPlanar || projection == kProcedural) {
    if (flags & kAxisX) out.rotation[1] = 90;
    else if (flags & kAxisY) out.rotation[0] = -90;
  } else if (projection == kCylindrical || projection == kSpherical) {
    if (flags & kAxisX) out.rotation[2] = 90;
    else if (flags & kAxisZ) out.rotation[0] = -90;
  }
}

// What the entries of out.size mean depends on the projection, so each case fills them its own
// way; procedurals start at entry 1 and leave entry 0 as it was.
void Fm_LightwaveTexture::Size(const TW_Point3<float>& d, Bab_Texture& out) const {
  // A param0 of 2 gives 180 degrees and one of -4 gives 90, the sign being dropped; zero takes the
  // full turn, which also avoids the division.
  const float w = param0 != 0 ? 360 / std::fabs(param0) : 360;
  const float h = param1 != 0 ? 180 / std::fabs(param1) : 180;
  // X is tested before Y, and a flag word with no axis bit falls to Z.
  const int axis = flags & kAxisX ? 0 : flags & kAxisY ? 1 : 2;
  switch (projection) {
    case kPlanar: {
      // One row per axis, naming the source extent for each output entry: along X the output takes
      // z, y, x, along Y it takes x, z, y, and along Z the order is unchanged.
      static const int kOrder[3][3] = {{2, 1, 0}, {0, 2, 1}, {0, 1, 2}};
      for (int i = 0; i < 3; ++i) out.size[i] = size[kOrder[axis][i]];
      break;
    }
    case kCylindrical: {
      const float e[3] = {d.x, d.y, d.z};
      // The cylinder's length along its axis: a box flat along it (a disc)
      // takes its largest extent, so that the size stays finite.
      float length = e[axis];
      if (length == 0) length = std::max({e[0], e[1], e[2]});
      // Catches a box without extent, and also a negative or NaN length, as the comparison is
      // false for each; the division below then has a divisor of 1.
      if (!(length > 0)) length = 1;
      // The radius is half the diagonal of the box across the axis. For extents 3, 10, 4 along Y,
      // a is 4 and b is 3, so the radius is 2.5; a texture size of 5 over the length of 10 gives
      // 0.5.
      const float a = e[(axis + 1) % 3];
      const float b = e[(axis + 2) % 3];
      out.size[0] = std::sqrt(a * a + b * b) / 2;
      out.size[1] = w;
      out.size[2] = size[axis] / length;
      out.size[3] = length;
      out.axis = axis + 1;
      break;
    }
    case kSpherical: {
      // Half the box diagonal, so that the sphere encloses the box: extents 2, 2, 1 give 1.5.
      const float r = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / 2;
      out.size[0] = r;
      out.size[1] = w;
      out.size[2] = h;
      out.size[3] = 90;
      break;
    }
    case kCubic:
      for (int i = 0; i < 3; ++i) out.size[i] = size[i];
      break;
    default:
      for (int i = 0; i < 3; ++i) out.size[i + 1] = size[i];
      break;
  }
}

// isReflectionImage wins over the procedural test, so such a block is laid as a sphere around the
// box whatever its own projection says. Fields a case does not set keep what out came in with.
void Fm_LightwaveTexture::ToBabTexture(const TW_Point3<float>& boxMin, const TW_Point3<float>& boxMax,
                                       Bab_Texture& out) const {
  if (imageName.empty()) return;
  const bool reflectionImage = isReflectionImage != 0;
  const bool procedural = IsProcedural() && !reflectionImage;
  out.mapClass = reflectionImage ? 2 : 1;
  if (procedural) {
    ShaderParameters(out);
  } else {
    out.imageName = imageName;
    out.imageFolders = imageFolders;
    out.alphaImageName = alphaImageName;
    out.alphaImageFolders = alphaImageFolders;
  }
  static const std::int32_t kProjections[] = {1, 2, 3, 4, 1000};
  // Planar to cubic become 1 to 4, and a reflection image takes 3, the same number as spherical.
  out.projection = procedural ? 1000 : reflectionImage ? 3 : kProjections[std::clamp(projection, 0, 3)];

  if (!alphaImageName.empty()) {
    out.channelCount = 3;
    SetBit(out.mapFlags, 5, true);
    out.alphaImageName = alphaImageName;
  } else {
    out.channelCount = 1;
  }
  static const std::int32_t kChannels[] = {5, 5, 7, 12, 11, 8, 1, 9};
  // Colour and diffuse share channel 5; bit 4 of mapFlags, clear just for colour, tells them
  // apart. Tests further down use these output numbers, where 8 is transparency and 1 is bump.
  out.channel = kChannels[std::clamp(channel, 0, 7)];
  SetBit(out.mapFlags, 4, channel != kColor);

  const TW_Point3<float> d{boxMax.x - boxMin.x, boxMax.y - boxMin.y, boxMax.z - boxMin.z};
  // Added in double, so that the sum of two large float coordinates is not rounded to a float or
  // overflowed before it is halved.
  const double c[3] = {(double(boxMin.x) + boxMax.x) / 2, (double(boxMin.y) + boxMax.y) / 2,
                       (double(boxMin.z) + boxMax.z) / 2};
  for (int i = 0; i < 3; ++i) out.centre[i] = c[i];

  if (reflectionImage) {
    out.opacity = opacity;
    out.rotation[1] = seamAngle * kDegreesPerRadian;
    const float r = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / 2;
    out.size[0] = r;
    out.size[1] = 360;
    out.size[2] = 180;
    out.size[3] = 0;
  } else {
    for (int i = 0; i < 3; ++i) {
      // The texture centre is kept relative to the box centre: a centre at 5 in a box centred on 3
      // gives 2.
      out.centreOffset[i] = centre[i] - c[i];
      out.velocity[i] = velocity[i];
    }
    Rotation(out);
    Size(d, out);
  }
  // Stored as the reciprocal: 4 becomes 0.25, and 0 stays 0 rather than infinity.
  for (int i = 0; i < 3; ++i) out.falloff[i] = falloff[i] != 0 ? 1 / falloff[i] : 0;
  if (!reflectionImage) {
    // Values other than 0, 1 and 2 leave the wrap mode of out unchanged.
    if (wrapWidth >= 0 && wrapWidth <= 2) out.wrapU = wrapWidth;
    if (wrapHeight >= 0 && wrapHeight <= 2) out.wrapV = wrapHeight;
  }

  if (!procedural) {
    const bool negative = (flags & kNegativeImage) != 0;
    // Transparency, channel 8, takes the opposite of the negative bit.
    SetBit(out.flags, 7, out.channel == 8 ? !negative : negative);
    SetBit(out.flags, 1, (flags & 0x80) != 0);
  }
  for (int bit : {11, 6, 5, 12}) SetBit(out.flags, bit, (flags & kPixelBlending) != 0);
  SetBit(out.mapFlags, 8, (flags & kAntialiasing) == 0);
  SetBit(out.mapFlags, 1, (flags & kWorldCoordinates) != 0);

  out.sequenceStart = sequence[0];
  out.sequenceEndOffset = sequence[2];
  out.sequenceLength = sequence[0] + sequence[2];
  out.sequenceRate = 1.0f;
  out.sequenceMode = sequence[1] & 1 ? 0 : 2;

  if (!reflectionImage) {
    out.opacity = opacity;
    out.bumpAmplitude = out.channel == 1 ? 1.0f : amplitude;
  }
}

}  // namespace BabelLib
