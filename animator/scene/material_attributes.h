#pragma once
// The material attribute record: the flat form of a surface's optics that
// model files, plug-ins and the render hand-off exchange, and from which the
// software rasteriser takes its material.  Members follow the plug-in layout
// (the offset of each is noted); nothing copies the structure's memory.
#include <cstdint>

#include "base/color.h"

struct MaterialAttributes {
  std::uint16_t flags = 0x2200;                         // 0: bit 7 the colour replaces the drawing colour
  Atlas::ColorARGB colour{255, 255, 255, 255};          // 4
  Atlas::ColorARGB diffuse{255, 255, 255, 255};         // 8: red, green, blue the diffuse factors
  Atlas::ColorARGB specular{255, 255, 255, 255};        // 12: alpha the highlight threshold
  float shininess = 200.0f;                             // 16
  Atlas::ColorARGB transparency{255, 0, 0, 0};          // 20
  float refractionIndex = 1.0f;                         // 24
  Atlas::ColorARGB reflection{255, 0, 0, 0};            // 28
  Atlas::ColorARGB luminance{0, 0, 0, 0};               // 32: alpha self-illumination, red, green, blue emission
  float value36 = 0.0f;                                 // 36
  float translucencyEdge = 0.0f;                        // 40
  std::int32_t translucencyEdgeColour = 255;            // 44: the colour at 20 read as one word
  Atlas::ColorARGB filter{255, 255, 255, 255};          // 48
  float diffuseExponent = 1.0f;                         // 52
  float specularIntensity = 1.0f;                       // 56
  float values60[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};   // 60-76
  std::uint16_t flags2 = 0;                             // 80: bit 2 tinted highlight, bit 6 tinted emission
  Atlas::ColorARGB translucency{255, 0, 0, 0};          // 84
  float edgeAmount = 1.0f;                              // 88
  Atlas::ColorARGB glow{0, 0, 0, 0};                    // 92
  float values96[5] = {};                               // 96-112
  float edgeExponent = 0.0f;                            // 116
  float value120 = 1.0f;                                // 120
  float values124[2] = {};                              // 124, 128
  std::int32_t value132 = 0;                            // 132
  std::int32_t value136 = 8;                            // 136
  float value140 = 5.0f;                                // 140
  std::int32_t value144 = 0;                            // 144
  std::int32_t value148 = 8;                            // 148
  float value152 = 5.0f;                                // 152
  float value156 = 0.0f;                                // 156
  float values160[3] = {1.0f, 1.0f, 1.0f};              // 160-168
  float value172 = 0.0f;                                // 172
  Atlas::ColorARGB colour176{255, 255, 255, 255};       // 176
  float values180[3] = {1.0f, 1.0f, 1.0f};              // 180-188
  float value192 = 0.0f;                                // 192
  float value196 = 10.0f;                               // 196
  Atlas::ColorARGB colour200{255, 128, 128, 128};       // 200
  float value204 = 1.0f;                                // 204
  float value208 = 100.0f;                              // 208
  float value212 = 10.0f;                               // 212
  std::int32_t value216 = 0;                            // 216
  float value220 = 1.0f;                                // 220
  float value224 = 15.0f;                               // 224
  float value228 = 0.5f;                                // 228
  float values232[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};  // 232-248
  std::int32_t flags3 = 0;                              // 252
  float value256 = 1.0f;                                // 256
  float value260 = 0.2f;                                // 260
};

// Gives every member its default.
void InitMaterialAttributes(MaterialAttributes* record);
