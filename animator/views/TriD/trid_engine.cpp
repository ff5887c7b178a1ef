/*
 * Keeps what engines of either kind share: the scene ambient colour, the count of live engines,
 * and the links to a port and to prepared textures. Either end of a link can go first, so each is
 * undone from both sides.
 */
#include "animator/views/TriD/trid_engine.h"

#include <vector>

#include "animator/views/TriD/trid_port.h"
#include "animator/views/TriD/trid_texture.h"

namespace Engine3D {

namespace {

Fcolor gSceneAmbient{0.0f, 0.0f, 0.0f, 1.0f};
int gLiveEngines = 0;

}  // namespace

void SetSceneAmbient(const Fcolor& colour) { gSceneAmbient = colour; }

const Fcolor& GetSceneAmbient() { return gSceneAmbient; }

TriD_Engine::TriD_Engine(TriD_EnginePort* port) : basePort_(port) {
  if (port) port->SetEngine(this);
  ++gLiveEngines;
}

TriD_Engine::~TriD_Engine() {
  ReleaseAllTextures();
  // A later engine may have taken over the port, and its registration must survive this
  // destructor.
  if (basePort_ && basePort_->GetEngine() == this) basePort_->SetEngine(nullptr);
  --gLiveEngines;
}

void TriD_Engine::ForgetPort(TriD_EnginePort* port) {
  if (!port || port != basePort_) return;
  basePort_ = nullptr;
  PortGone();
}

int TriD_Engine::LiveEngineCount() { return gLiveEngines; }

void TriD_Engine::ReleaseAllTextures() {
  // The set is copied and emptied first, so a texture that calls back while being told finds
  // nothing left to release and cannot disturb the loop.
  const std::vector<TriD_Texture*> textures(textures_.begin(), textures_.end());
  textures_.clear();
  for (TriD_Texture* texture : textures) texture->EngineGone(this);
}

void TriD_Engine::CopyTexturesFrom(TriD_Engine& other) {
  const std::vector<TriD_Texture*> textures(other.textures_.begin(), other.textures_.end());
  for (TriD_Texture* texture : textures) CreateTexture(texture);
}

}  // namespace Engine3D
