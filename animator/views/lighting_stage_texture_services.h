#pragma once
// What the views ask of a lighting stage before a shaded frame: the texture
// its globe is drawn with, its image loaded into it when it holds none yet.
#include "base/service_slot.h"

struct Element;
namespace Engine3D {
class TriD_Texture;
}

class LightingStageTextureServices {
 public:
  virtual ~LightingStageTextureServices() = default;
  // Null when the stage has no texture or image source, or the texture still
  // holds no image.
  virtual Engine3D::TriD_Texture* LightingStage_PrepareTexture(Element* stage) = 0;
};

using LightingStageTextures = ServiceSlot<LightingStageTextureServices>;
