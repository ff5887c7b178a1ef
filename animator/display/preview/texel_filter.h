#pragma once
// The texel records through which the texture dialog hands one projected,
// filtered texture (TexelFilter) to a dialog preview.
#include <cstdint>
#include <memory>

#include "animator/views/TriD/trid_texel_filter.h"
#include "base/math/matrix4.h"

namespace Engine3D {
class TriD_Texture;
}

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
