/*
 * Parses the bytes, builds the scene and evaluates every model in each take, also failing a mesh
 * whose first polygon has no corners.
 */
#include "base/fbx/tests/fbx_fuzz_driver.h"

#include <span>

#include "base/fbx/fbx_read.h"
#include "base/fbx/fbx_scene.h"

namespace FbxFuzz {

bool ReadChecked(const std::uint8_t* data, std::size_t size) {
  using namespace Atlas;
  try {
    FbxScene scene(FbxParse(std::span(data, size)));
    for (const std::string& take : scene.TakeNames()) {
      scene.SetCurrentTake(take);
      for (const FbxModel* m : scene.Models()) {
        scene.GlobalTransform(*m, FbxTime::FromSeconds(0.5));
        scene.Evaluate(*m, "Deform|x", {});
        if (m->mesh && m->mesh->PolygonCount() > 0 && m->mesh->PolygonSize(0) == 0) return false;
      }
    }
  } catch (const FbxFormatErrorX&) {
  } catch (...) {
    return false;
  }
  // A file refused with FbxFormatErrorX ends here too and counts as a pass.
  return true;
}

}  // namespace FbxFuzz
