// clothrun SCENE OUTPUT-FOLDER: runs a cloth scene text headless through the
// in-process host and writes every frame of every cloth as
// OUTPUT-FOLDER/cloth<i>_<frame>.obj, and of every rigid body as
// body<i>_<frame>.obj (i counts the scene's shapes).  Exit 0 when every frame ran, 1 when
// the run stopped with an error or a file could not be written, 2 for bad
// arguments or a scene it cannot take (one past 1 MiB, or moving nothing:
// no cloth and no rigid body).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "plugins/cloth/baked_frames.h"
#include "plugins/cloth/tests/cloth_scene.h"
#include "plugins/cloth/veltrix_tag.h"

// The baked frame files are not this tool's: it writes OBJ files of its own.
// The link sends the run's calls of WriteObjectFrame here.
extern "C" std::int32_t __wrap__Z16WriteObjectFrameR11CVeltrixTagR7CMeshTWb(CVeltrixTag&, CMeshTW&, bool) {
  return 0;
}

namespace {

constexpr std::int64_t kMaxSceneBytes = 1 << 20;

// Written beside its place and renamed over it, so a failed write never
// leaves a half file under the frame's name.
bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path part = path.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(part, ignored);
      return false;
    }
  }
  std::error_code e;
  std::filesystem::rename(part, path, e);
  return !e;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: clothrun SCENE OUTPUT-FOLDER\n");
    return 2;
  }
  // A directory opens as a file and reads as an empty one.
  std::error_code e;
  std::ifstream in;
  if (!std::filesystem::is_directory(argv[1], e)) in.open(argv[1], std::ios::binary);
  if (!in.is_open()) {
    std::fprintf(stderr, "clothrun: cannot read %s\n", argv[1]);
    return 2;
  }
  // Read no more than a scene can need: a device or a huge file would
  // otherwise be held in memory whole.
  std::string text(std::size_t(kMaxSceneBytes) + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(std::size_t(in.gcount()));
  if (in.bad()) {
    std::fprintf(stderr, "clothrun: cannot read %s\n", argv[1]);
    return 2;
  }
  if (text.size() > std::size_t(kMaxSceneBytes)) {
    std::fprintf(stderr, "clothrun: %s is larger than %d bytes\n", argv[1], int(kMaxSceneBytes));
    return 2;
  }
  ClothScene scene;
  std::string error;
  if (!ParseClothScene(text, scene, error)) {
    std::fprintf(stderr, "clothrun: %s: %s\n", argv[1], error.c_str());
    return 2;
  }
  // An empty or cut-short text would otherwise run nothing and succeed.
  bool moves = !scene.cloths.empty();
  for (const SceneShape& shape : scene.shapes) moves = moves || shape.role == kRoleRigid;
  if (!moves) {
    std::fprintf(stderr, "clothrun: %s names no grid cloth and no rigid body\n", argv[1]);
    return 2;
  }
  const std::filesystem::path folder = argv[2];
  std::filesystem::create_directories(folder, e);
  bool written = true;
  const auto dump = [&](CVeltrixTag& tag, std::int64_t id, const char* kind, std::size_t i, std::int32_t frame) {
    const CMeshTW* entry = LookupClothObject(tag, id);
    if (!entry || !written) return;
    std::ostringstream obj;
    WriteEntryObj(obj, *entry);
    char name[64];
    std::snprintf(name, sizeof name, "%s%zu_%04d.obj", kind, i + 1, int(frame));
    if (!WriteFile(folder / name, obj.str())) {
      std::fprintf(stderr, "clothrun: cannot write %s\n", (folder / name).c_str());
      written = false;
    }
  };
  const std::int32_t state = RunClothScene(scene, [&](std::int32_t frame, CVeltrixTag& tag, std::int32_t runState) {
    if (runState < 0) return;
    for (std::size_t i = 0; i < scene.cloths.size(); ++i) dump(tag, SceneClothId(i), "cloth", i, frame);
    for (std::size_t i = 0; i < scene.shapes.size(); ++i)
      if (scene.shapes[i].role == kRoleRigid) dump(tag, SceneShapeId(i), "body", i, frame);
  });
  if (state < 0) std::fprintf(stderr, "clothrun: the run stopped with state %d\n", int(state));
  return state < 0 || !written ? 1 : 0;
}
