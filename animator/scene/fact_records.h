#pragma once
// The fixed FACT records as the program holds them in memory.  Their bytes
// (big-endian, field by field) are written by the transfer functions of
// fact_record_services.h; defaults are those every reader starts from.
#include <cstdint>
#include <vector>

#include "base/color.h"
#include "base/math/matrix4.h"

// The object header: 'GINF' in object files; the control file's 'GIMN' is
// its short form (matrix 1 as doubles, the box, the flag word, the name and
// the two file numbers).
struct GroupInfoRecord {
  std::int32_t coordinateCount = 0;
  std::int32_t polygonCount = 0;
  std::int32_t reserved8 = 0;
  float box[6] = {};  // minimum x, y, z, maximum x, y, z
  std::uint32_t flags = 0x40000000;
  std::uint8_t name[32] = {};  // counted string
  std::int32_t modeWord = 0;
  std::int16_t modeValue = 0;
  Atlas::Matrix4 matrix1, matrix2, matrix3, matrix4;
  std::int32_t fileNumber1 = 0;
  std::int32_t fileNumber2 = 0;
  std::int32_t reserved854 = 0;
};

// The material attributes ('GATR', 260 bytes): slots by stored offset.
struct MaterialAttributes {
  std::uint16_t flags1 = 0x2200;                          // 0
  Atlas::ColorARGB colour1{255, 255, 255, 255};           // 2
  Atlas::ColorARGB colour2{255, 255, 255, 255};           // 6
  Atlas::ColorARGB colour3{255, 255, 255, 255};           // 10
  float real14 = 200;                                     // 14
  Atlas::ColorARGB colour18{255, 0, 0, 0};                // 18
  float real22 = 1;                                       // 22
  Atlas::ColorARGB colour26{255, 0, 0, 0};                // 26
  Atlas::ColorARGB colour30{0, 0, 0, 0};                  // 30
  float real34 = 0;                                       // 34
  float real38 = 0;                                       // 38
  Atlas::ColorARGB colour42{0, 0, 0, 255};                // 42
  Atlas::ColorARGB colour46{255, 255, 255, 255};          // 46
  float reals50[7] = {1, 1, 1, 1, 1, 1, 1};               // 50
  std::uint16_t flags2 = 0;                               // 78
  Atlas::ColorARGB colour80{255, 0, 0, 0};                // 80
  float real84 = 1;                                       // 84
  Atlas::ColorARGB colour88{0, 0, 0, 0};                  // 88
  float reals92[9] = {0, 0, 0, 0, 0, 0, 1, 0, 0};         // 92
  std::int32_t word128 = 0;                               // 128
  std::int32_t word132 = 8;                               // 132
  float real136 = 5;                                      // 136
  std::int32_t word140 = 0;                               // 140
  std::int32_t word144 = 8;                               // 144
  float reals148[6] = {5, 0, 1, 1, 1, 0};                 // 148
  Atlas::ColorARGB colour172{255, 255, 255, 255};         // 172
  float reals176[5] = {1, 1, 1, 0, 10};                   // 176
  Atlas::ColorARGB colour196{255, 128, 128, 128};         // 196
  float reals200[3] = {1, 100, 10};                       // 200
  std::int32_t word212 = 0;                               // 212
  float reals216[8] = {1, 15, 0.5f, 1, 1, 1, 1, 1};       // 216
  std::uint32_t flags3 = 0;                               // 248
  float real252 = 1;                                      // 252
  float real256 = 0.2f;                                   // 256
};

// The outline record ('GOUT', 28 bytes): a flag word and three pairs of
// colour and width.
struct UnitColorRecord {
  std::uint32_t flags = 0;
  struct Pair {
    Atlas::ColorARGB colour{255, 0, 0, 0};
    float width = 1;
  } pairs[3];
};

// The blur record ('GBLR', 204 bytes): flags (bit 31 blur on, 28 object
// blur, 30 a threshold), the threshold, the layer count, the matrix.
struct MatrixRecord {
  std::uint32_t flags = 0;
  float threshold = 0;
  std::int32_t layers = 0;
  Atlas::Matrix4 matrix;
};

// The texture map record ('TMAP' in object files; the control file's 'TMMN'
// and 'RMMN' are its short form).  Slots by stored offset.
struct MapRecordBody {
  std::uint16_t flags = 0;        // 0
  std::uint16_t mode = 0;         // 2
  std::uint8_t name4[32] = {};    // 4
  std::uint16_t projection = 0;   // 36
  std::uint8_t name38[32] = {};   // 38
  Atlas::Matrix4 matrix;          // 70
  std::uint8_t name262[32] = {};  // 262
  std::int16_t rect[4] = {};      // 294: top, left, bottom, right
  double centre[3] = {};          // 302
  double scale[3] = {};           // 338
  std::int32_t fileIndex = 0;     // 374: the image's entry in the control file's table
  std::uint8_t name378[32] = {};  // 378
  double value = 0;               // 410
  Atlas::Matrix4 matrix2;         // 422
  std::int32_t frameIndex = 1;    // 614
  float real618 = 1;              // 618
  float minBlur = 0;              // 622
  std::uint16_t blurSamples = 0;  // 626
  double vectors628[10][3] = {};  // 628
};

// A shader attachment: a 64-byte head (sixteen floats), two floats, a word,
// the data file's index, then the shader's parameter bytes.
struct ShaderRecord {
  float head[16] = {};
  float real64 = 1;
  float real68 = 1;
  std::int32_t value72 = 0;
  std::int32_t fileIndex = 0;
  std::vector<std::uint8_t> data;
};
constexpr std::uint32_t kShaderRecordHeadSize = 84;

// One entry of a shader's parameter list ('SHA2').
struct ShaderParameterEntry {
  std::uint32_t code = 0;
  std::vector<std::uint8_t> payload;
};

// The texture map extension ('TMEI', 'RMEI', 'BMEI', 174 bytes).
struct MapExtraRecord {
  std::int32_t word0 = 0;
  std::int16_t rect[4] = {};
  double vectors[3][3] = {};
  std::int16_t half116 = 0;
  std::int32_t word118 = 0;
  double reals[4] = {};
};

// The camera information ('CINF', 134 bytes).
struct CameraInfoRecord {
  std::uint32_t flags1 = 0;  // bit 31 hidden
  std::uint32_t flags2 = 0;  // bits 0, 1 from the mode word; 2, 3 the display options
  std::uint8_t name[32] = {};
  std::int32_t reserved = 0;
  std::int16_t reservedHalf = 0;
  float parameter = 0;  // channel 2000 at the written time
  float roll = 0;
  double position[3] = {};
  double rotation[3] = {};
  std::int32_t fileNumber1 = 0;
  std::int32_t fileNumber2 = 0;
};

// The camera's render settings ('CATR', 148 bytes): the output size and
// settings A-S, which pass through to the output settings unchanged.
struct CameraRenderRecord {
  std::uint8_t name[32] = {};
  std::int32_t width = 640;
  std::int32_t height = 480;
  float pixelAspect = 1;
  std::int32_t settingA = 0;
  std::int16_t settingB = 0;
  std::int16_t settingC = 8;
  std::int16_t settingD = 0;
  std::int16_t settingE = 0;
  std::uint8_t unused56[16] = {};
  double double72 = 0;
  double unused80 = 0;
  std::uint8_t bytes88[12] = {};
  std::int16_t filmPreset = 0;
  float settingsPQRS[4] = {0, 0, 0.5f, 0};
  std::int16_t settingF = 4;
  std::int32_t settingG = 1;
  std::int32_t settingH = 0;
  std::int16_t settingI = 0;
  std::int16_t settingJ = 255;
  float settingK = 0;
  std::int16_t settingL = 0;
  std::int16_t settingM = 0;
  std::int16_t settingN = 1;
};

// The light information ('LINF', 132 bytes).  `flags1` holds the switches
// (bit 31 hidden), `flags2` the display switches, `modeValue` the type,
// `rotation` the target point or what the rotation mode keeps in its place.
constexpr std::uint32_t kLightInfoGlowOn = 1u << 0, kLightInfoFogOn = 1u << 1, kLightInfoShadowsOn = 1u << 2;
struct LightInfoRecord {
  std::uint32_t flags1 = 0;
  std::uint32_t flags2 = 0;
  std::uint8_t name[32] = {};
  std::int32_t reserved = 0;
  std::int16_t reservedHalf = 0;
  std::int16_t modeValue = 0;
  double position[3] = {};
  double rotation[3] = {};
  std::int32_t fileNumber1 = 0;
  std::int32_t fileNumber2 = 0;
  float roll = 0;
};

// The light attributes ('LATR', 76 bytes): the colour of channel 2050 and
// the values of channels 2030, 2020, 2040, 2000, 2010 and 2170.
struct LightAttributesRecord {
  Atlas::ColorARGB colour;
  double values[6] = {};
};

// A light's glow ('LGLW') or fog ('LFOG'), 56 bytes each: the two colours,
// the first value, the inner and outer radius and the second value.
struct LightGlowFogRecord {
  Atlas::ColorARGB colour1;
  Atlas::ColorARGB colour2;
  double values[4] = {0, 0, 0, 1};
};

// The light shadow ('LSHD', 48 bytes).
struct LightShadowRecord {
  std::int16_t modeValue = 0;
  std::int32_t words[2] = {};
  std::int16_t halves[2] = {1, 1};  // channels 4010 and 4020
  float reals[5] = {1, 0, 0, 0, 0};  // 1.0, channels 4040 to 4070
  std::int16_t reserved = 0;
  std::int16_t half4080 = 0;
  float real4000 = 1;
  Atlas::ColorARGB colour{255, 0, 0, 0};  // channel 4030, opaque black
};

// The smoke information ('SINF', 128 bytes).
struct SmokeSettingsRecord {
  std::uint32_t flags1 = 0;
  std::uint32_t flags2 = 0;
  std::uint8_t name[32] = {};
  std::int32_t word40 = 0;
  std::int16_t half44 = 0;
  double settings[9] = {1, 1, 1, 0, 0, 0, 1, 1, 1};  // box size, texture offsets, texture scales
  std::int32_t fileNumber1 = 0;
  std::int32_t fileNumber2 = 0;
};

// The smoke attributes ('SATR', 56 bytes) and state ('SSTT', 16 bytes).
struct SmokeAttributeRecord {
  double values[7] = {0, 0, 1, 1, 0, 0, 0};
};
struct SmokeParticleRecord {
  std::int32_t values[4] = {8, 200, 5, 0};
};

// The display mesh ranges of a project's 'dply' FORM (up to 52 bytes).
struct MeshRangesRecord {
  std::int32_t word0 = 0;
  std::int32_t triples[4][3] = {};
};
