#pragma once
// What a texture map shows in the interactive displays: its colour, its
// luminance or its alpha as grey, the colour inverted, the alpha replaced
// or inverted; and the texel records through which the texture dialog hands
// one projected, filtered texture to a dialog preview.
#include <cstdint>
#include <memory>

#include "animator/views/TriD/trid_port.h"
#include "base/math/matrix4.h"

namespace Engine3D {
class TriD_Texture;
}

class TexelFilter : public Engine3D::TriD_TexelFilter {
 public:
  TexelFilter() = default;

  // Kind 0: bytes red, green, blue, alpha in memory; 1: alpha, red, green,
  // blue.  Any other kind is returned unchanged.
  std::uint32_t FilterTexel(int kind, std::uint32_t texel) override;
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

// One texture projection of the previewed group.
class DialogDrawTexel {
 public:
  DialogDrawTexel() = default;
  virtual ~DialogDrawTexel() = default;
  DialogDrawTexel(const DialogDrawTexel&) = delete;
  DialogDrawTexel& operator=(const DialogDrawTexel&) = delete;

  virtual void SetOpacity(float value) { opacity = value; }

  // 1 flat, 2 cylinder, 3 sphere, 4 cube, 6-8 environment, 9, 1000 shader,
  // 1001.
  std::int32_t projectionCode = 0;
  // Projection 1000: the spherical layer, else the cubic one.
  bool shaderFlag = false;
  std::uint32_t mask = 0;
  Atlas::Matrix4 matrix;
  double sizes[3] = {0, 0, 0};
  float opacity = 1.0f;
};

// The same with the texture it projects, filtered by a TexelFilter of its own.
class DialogDrawTexel3D : public DialogDrawTexel {
 public:
  DialogDrawTexel3D();
  ~DialogDrawTexel3D() override;

  // Also the texture's opacity.
  void SetOpacity(float value) override;
  Engine3D::TriD_Texture* GetTexture() const { return texture_.get(); }
  // The texture holds an image to show.
  bool HasImage() const;

  bool dialogFlag = false;  // the texture dialog's own

 private:
  std::unique_ptr<Engine3D::TriD_Texture> texture_;
};
