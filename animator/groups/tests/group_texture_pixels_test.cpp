// Group textures as the z-buffer engine draws them.
#include "animator/groups/tests/texture_pixels.h"

#include "animator/views/TriD/trid_port.h"
#include "animator/views/TriD/trid_zdepth.h"

namespace {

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

}  // namespace
