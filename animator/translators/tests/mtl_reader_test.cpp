// The material libraries of OBJ files: which library is read, what each
// statement sets in the materials the file uses, and the textures found
// beside the model.
#include "animator/translators/obj/mtl_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "animator/translators/model_road.h"
#include "animator/translators/obj/fm_obj_importer.h"
#include "animator/translators/tw_translator.h"
#include "base/files/strm_file_stream.h"

using namespace BabelLib;
namespace fs = std::filesystem;

namespace {

// One translator serves all the imports of a test, and later checks see only what the latest
// import left in a material. The import settings are global, so each test must put them back or
// the next one starts with a stale path.
class MtlLibrary : public ::testing::Test {
 protected:
  void TearDown() override {
    ImportSettingsGet() = ImportSettings{};
    std::error_code ignored;
    // A test that never called Scratch leaves the path empty and nothing is removed. The overload
    // with an error code keeps a failed removal from throwing out of TearDown.
    if (!scratch_.empty()) fs::remove_all(scratch_, ignored);
  }

  void Import(const fs::path& obj) {
    // Import receives only a stream and options, so the folder and name of the model reach it
    // through these settings. They must be set before the call.
    ImportSettingsGet().importSourcePath = obj.string();
    ImportSettingsGet().importSourceName = obj.filename().string();
    Atlas::Strm_FileStream stream(Atlas::FS_Locator(obj.c_str()), Atlas::kStrmRead);
    ImportOptions options;
    Fm_OBJImporter().Import(translator_, stream, options);
  }
  fs::path Scratch() {
    // The process id keeps test programs that run at the same time out of each other's folder.
    scratch_ = fs::temp_directory_path() / ("mtl-" + std::to_string(::getpid()));
    fs::create_directories(scratch_);
    return scratch_;
  }
  // The temporary stream closes at the end of the statement, so the file is complete before an
  // import opens it. Binary mode keeps zero bytes and line ends as given.
  static void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  Bab_Material& Material(const char* name) {
    Bab_Material* m = translator_.FindMaterial(name);
    EXPECT_NE(m, nullptr) << name;
    // EXPECT_NE does not leave the function, so a missing material yields this shared blank one
    // and the remaining checks still run.
    static Bab_Material none;
    return m ? *m : none;
  }
  // Null for an index past the end and for a texture of another type, so callers assert on it
  // before they read its fields.
  static const Bab_Texture* Texture(const Bab_Material& m, std::size_t i) {
    return i < m.textures.size() ? dynamic_cast<const Bab_Texture*>(m.textures[i].get()) : nullptr;
  }

  TW_Translator translator_;
  fs::path scratch_;
};

// The library the "mtllib" statement names, not only "<name>.mtl".
TEST_F(MtlLibrary, TheNamedLibraryFillsTheUsedMaterials) {
  const fs::path data = fs::path(TEST_DATA_DIR) / "obj";
  Import(data / "box.obj");
  ASSERT_EQ(translator_.GetMaterialCount(), 3);
  EXPECT_EQ(translator_.FindMaterial("unused"), nullptr);

  const Bab_Material& wood = Material("wood");
  // The first member is alpha: Ka gives 1 there and Kd gives 0, as in the other tests of this
  // fixture.
  EXPECT_EQ(wood.ambientColor, (Bab_ColorARGB{1, 0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(wood.diffuseColor, (Bab_ColorARGB{0, 0.8f, 0.6f, 0.4f}));
  // The field holds one minus the opacity, so 0.75 here means an opacity of 0.25.
  EXPECT_FLOAT_EQ(wood.dissolve, 0.75f);
  const Bab_Texture* map = Texture(wood, 0);
  ASSERT_NE(map, nullptr) << "-s with three numbers and -clamp with a word";
  EXPECT_EQ(map->imageName, "wood.tga");
  EXPECT_EQ(map->imageFolders, Atlas::FS_StoredComponents(Atlas::FS_Locator(data.c_str())));
  EXPECT_EQ(map->channel, 5);
  EXPECT_EQ(map->projection, 1);
  EXPECT_EQ(map->mapClass, 1);
  EXPECT_EQ(map->wrapU, 3);
  EXPECT_EQ(map->mapFlags, 1u << 31);

  const Bab_Material& glass = Material("glass");
  EXPECT_EQ(glass.diffuseColor, Bab_Material().diffuseColor) << "Kd with two numbers changes nothing";
  EXPECT_FLOAT_EQ(glass.dissolve, 0.75f) << "Tr gives the opacity as d does";
  EXPECT_FLOAT_EQ(glass.refractionIndex, 1.5f);
  EXPECT_TRUE(glass.textures.empty()) << "-s with one number, and (sequence), add nothing";

  const Bab_Material& plain = Material("plain");
  EXPECT_EQ(plain.diffuseColor, (Bab_ColorARGB{0, 0, 0, 1}));
  // 1.5 becomes 1, and 1 - 1 gives 0.
  EXPECT_FLOAT_EQ(plain.dissolve, 0.0f) << "d 1.5 is clamped to 1";
  const Bab_Texture* bump = Texture(plain, 0);
  ASSERT_NE(bump, nullptr);
  EXPECT_EQ(bump->channel, 1);
  EXPECT_EQ(bump->imageName, "bumps.tga") << "found in its folder whatever its case";
  EXPECT_EQ(bump->imageFolders.back(), "tex");
}

TEST_F(MtlLibrary, WhichLibraryIsRead) {
  const fs::path folder = Scratch();
  // The model has no "mtllib" of its own, so cube.mtl can be found only through the name cube.obj.
  const std::string model = "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\n";
  Write(folder / "cube.obj", model);
  Write(folder / "cube.mtl", "newmtl red\nKd 1 0 0\nd -1\n");
  Import(folder / "cube.obj");
  EXPECT_EQ(Material("red").diffuseColor, (Bab_ColorARGB{0, 1, 0, 0})) << "the same-name library";
  // -1 is clamped to 0, and 1 - 0 gives 1.
  EXPECT_FLOAT_EQ(Material("red").dissolve, 1.0f);

  // Several names on one line, in order, looked up whatever their case; the
  // same-name library is not read when one of them opened.
  Write(folder / "two.obj", "mtllib missing.mtl FIRST.MTL second.mtl\n" + model);
  // Each of the three libraries sets a different color, so the checks below can tell which ones
  // were read: Ks stays at its default, while Kd comes from the first and Ka from the second.
  Write(folder / "two.mtl", "newmtl red\nKs 0 0 0\n");
  Write(folder / "first.mtl", "newmtl red\nKd 0 1 0\n");
  Write(folder / "second.mtl", "newmtl red\nKa 0 0 1\n");
  Import(folder / "two.obj");
  EXPECT_EQ(Material("red").diffuseColor, (Bab_ColorARGB{0, 0, 1, 0}));
  EXPECT_EQ(Material("red").ambientColor, (Bab_ColorARGB{1, 0, 0, 1}));
  EXPECT_EQ(Material("red").specularColor, Bab_Material().specularColor);

  // The same-name library when the named one is missing.
  Write(folder / "gone.obj", "mtllib nowhere.mtl\n" + model);
  Write(folder / "gone.mtl", "newmtl red\nKd 0 0 1\n");
  Import(folder / "gone.obj");
  EXPECT_EQ(Material("red").diffuseColor, (Bab_ColorARGB{0, 0, 0, 1}));
}

// An unused block right before a used one does not swallow its "newmtl"
// line; damage in a library keeps what was read and fails nothing.
TEST_F(MtlLibrary, BlocksAndDamage) {
  const fs::path folder = Scratch();
  // "red" gets no face because "blue" replaces it at once, yet it counts as used and is filled.
  Write(folder / "m.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nusemtl blue\nf 1 2 3\n");
  // The last line has text after a backslash, which the tokenizer refuses with an error. The Kd
  // read before it must stay.
  Write(folder / "m.mtl", "newmtl other\nnewmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\nd 0.5 \\ x\n");
  Import(folder / "m.obj");
  EXPECT_EQ(Material("red").diffuseColor, (Bab_ColorARGB{0, 1, 0, 0}));
  EXPECT_EQ(Material("blue").diffuseColor, (Bab_ColorARGB{0, 0, 0, 1}));

  // An array and not a pointer, so that sizeof counts past the zero byte in the middle; the 1
  // taken off below is the closing zero of the literal.
  const char damaged[] = "newmtl red\nKd 1 0 0\n\0\xff\\\\ 1e999999 -\nmap_Kd -o\nnewmtl";
  Write(folder / "m.mtl", std::string(damaged, sizeof damaged - 1));
  Import(folder / "m.obj");
  EXPECT_EQ(Material("red").diffuseColor, (Bab_ColorARGB{0, 1, 0, 0}));
  // The damaged library names only "red"; the second material comes from the model's own "usemtl
  // blue".
  EXPECT_EQ(translator_.GetMaterialCount(), 2);
}

}  // namespace
