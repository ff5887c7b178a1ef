// Group textures as the z-buffer engine draws them.
#include "animator/groups/tests/texture_pixels.h"

#include "animator/views/TriD/trid_port.h"
#include "animator/views/TriD/trid_texture.h"
#include "animator/views/TriD/trid_zdepth.h"

#include <vector>

namespace {

// The port is built on the image and the engine on the port, so the members must stay in this
// order; they are destroyed in reverse, the engine first.
class GroupTexturePixels : public ::testing::Test {
 protected:
  texture_test::TextureScene scene;
  ImageBuffer image{FWRect(0, 0, 200, 200), 32};
  Engine3D::TriD_OffscreenPort port{&image};
  Engine3D::TriD_ZDepth engine{&port};
};

TEST_F(GroupTexturePixels, AFlatMapShowsItsImageOnTheGroupInEachTexturedMode) {
  texture_test::ExpectFlatMapShowsItsBands(engine, image, scene);
}

TEST_F(GroupTexturePixels, ASphericalMapShowsNoSmearAtItsSeam) {
  texture_test::ExpectSphereSeamIsClean(engine, image, scene);
}

TEST_F(GroupTexturePixels, TheZBufferEngineTakesAsManyMapsAsItsUnits) {
  GroupElement* quad = scene.Quad();
  std::vector<MapRecord*> maps;
  // Ten maps on one group are two more than the engine takes, so the limit is really reached.
  for (int i = 0; i < 10; ++i) maps.push_back(scene.Map(quad, 1));
  GroupTextures set(&engine, 0);
  set.RegisterGroup(quad);
  int held = 0;
  // HasTexture adds 1 or 0, so the sum is the number of maps whose texture the engine kept.
  for (MapRecord* m : maps) held += engine.HasTexture(m->displayTexture.get());
  EXPECT_EQ(held, 8);
}

}  // namespace
