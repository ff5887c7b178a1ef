#pragma once
// What a texture map shows in the interactive displays: its colour, its
// luminance or its alpha as grey, the colour inverted, the alpha replaced
// or inverted.  Each map's display texture has one of its own.
#include <cstdint>

#include "animator/views/TriD/trid_port.h"

class TexelFilter : public Engine3D::TriD_TexelFilter {
 public:
  TexelFilter() = default;

  // Kind 0: bytes red, green, blue, alpha in memory; 1: alpha, red, green,
  // blue.  Any other kind is returned unchanged.
  std::uint32_t Filter(int kind, std::uint32_t texel) override;
  // The settings word as the one setting (key 0), so textures of other
  // settings are prepared apart.
  Engine3D::TriD_FilterSettings GetSettings() override;

  // Bits 0-6 alpha mode, 7 invert alpha, 8-14 colour mode, 15 invert colour.
  std::uint32_t GetSettingsWord() const;
  void SetSettings(std::uint32_t word);

  // Colour mode: 0 alpha as grey, 1 colour, other luminance as grey.
  std::int32_t colourMode = 1;
  bool invertColour = false;
  // Alpha mode: 0 opaque, 1 kept (inverted with the flag), other kept.
  std::int32_t alphaMode = 1;
  bool invertAlpha = false;
};
