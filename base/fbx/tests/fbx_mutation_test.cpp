// Fixtures with bytes changed at random (a fixed seed): every one is read
// into a scene or refused with FbxFormatErrorX; nothing else escapes, and
// the sanitizers see no fault.
#include <gtest/gtest.h>

#include <random>

#include "base/fbx/fbx_read.h"
#include "base/fbx/fbx_scene.h"
#include "base/fbx/tests/fbx_fuzz_driver.h"
#include "base/fbx/tests/support/fbx_fixtures.h"

namespace Atlas {
namespace {

using namespace FbxTest;

TEST(FbxMutations, DamagedFilesAreReadOrRefusedNeverCrashed) {
  std::mt19937 random(20270101);
  for (const FileForm& f : EveryForm()) {
    for (SceneSpec (*make)() : {SkinnedScene, BlendShapeScene, CameraScene}) {
      const std::vector<std::uint8_t> good = WriteFile(make(), f);
      int read = 0, refused = 0;
      for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> bytes = good;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < changes; ++k) {
          const std::size_t at = random() % bytes.size();
          switch (random() % 3) {
            case 0: bytes[at] = static_cast<std::uint8_t>(random()); break;
            case 1: bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
            default: bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at)); break;
          }
        }
        ASSERT_TRUE(FbxFuzz::ReadChecked(bytes.data(), bytes.size())) << FormName(f) << " round " << round;
        try {
          FbxParse(bytes);
          ++read;
        } catch (const FbxFormatErrorX&) {
          ++refused;
        }
      }
      // Most damage is noticed; some lands in values and reads.
      EXPECT_GT(refused, 0) << FormName(f);
      EXPECT_EQ(read + refused, 400) << FormName(f);
    }
  }
}

}  // namespace
}  // namespace Atlas
