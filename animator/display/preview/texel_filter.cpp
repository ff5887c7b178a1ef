/*
 * Pairs a texel record with a texture of its own, fitted with a TexelFilter when made, and hands
 * each new opacity to that texture before refreshing its variant key.
 */
#include "animator/display/preview/texel_filter.h"

#include "animator/views/TriD/trid_texture.h"

DialogDrawTexel3D::DialogDrawTexel3D() : texture_(std::make_unique<Engine3D::TriD_Texture>()) {
  texture_->SetTexelFilter(std::make_unique<TexelFilter>());
}

DialogDrawTexel3D::~DialogDrawTexel3D() = default;

void DialogDrawTexel3D::SetOpacity(float value) {
  DialogDrawTexel::SetOpacity(value);
  if (!texture_) return;
  texture_->alphaScale = value;
  // Engines prepare the texels of the new opacity.
  texture_->UpdateVariantKey();
}

bool DialogDrawTexel3D::HasImage() const { return texture_ && texture_->HasImage(); }
