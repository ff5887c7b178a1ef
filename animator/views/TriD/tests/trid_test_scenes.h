#pragma once
// The reference scenes every display engine draws into a 160 x 120 port for
// its golden pictures, through the engine interface only.
#include <memory>
#include <vector>

#include "animator/views/TriD/trid_engine.h"
#include "animator/views/TriD/trid_texture.h"
#include "framework/draw/image_buffer.h"

namespace trid_test {

enum class TestScene {
  kCubeUnlitOrthographic,    // shading mode 0, orthographic
  kSphereThreeLights,        // mode 2: directional, point and spot with falloff; perspective with shifts
  kTexturesLinesPoints,      // repeat and mirrored wrap in combine modes 1 to 3, wide outlines, points
  kImagesAndFog,             // background and foreground images, image records, linear fog
};

// What a scene needs to outlive its drawing.
struct TestSceneResources {
  std::vector<std::unique_ptr<Engine3D::TriD_LightRecord>> lights;
  std::vector<std::unique_ptr<Engine3D::TriD_Texture>> textures;
  std::vector<std::unique_ptr<ImageBuffer>> images;
};

// One whole frame, BeginScene to EndScene.
void DrawTestScene(Engine3D::TriD_Engine& engine, TestScene scene, TestSceneResources& resources);

}  // namespace trid_test
