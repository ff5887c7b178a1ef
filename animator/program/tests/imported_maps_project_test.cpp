// An object file's maps brought in through the program's own import
// command: a crop given as fractions, a shader map naming the test shader,
// LightWave-style colour, procedural and reflection textures (the last with
// a separate alpha image) and a map whose image is nowhere.  The import
// completes every map once the file is in and removes the one still
// missing; the project saved and reopened keeps the completed maps.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "animator/files/lightwave_map_blocks.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/files/tests/object_file_test_support.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/shader_values.h"
#include "animator/materials/tests/object_map_forms.h"
#include "animator/palettes/import_questions.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "animator/shell/app_setup.h"
#include "animator/shell/file_command_services.h"
#include "animator/shell/module_guards.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_memory_stream.h"
#include "base/fourcc.h"
#include "framework/image_codec/png_file.h"

#ifdef TEST_SHADER_DIR
namespace {

namespace fs = std::filesystem;
using Atlas::MakeFourCC;
using object_file_test::Bytes;
using namespace object_map_forms;

// The model question: the one file as it is, then Cancel.
class OneObjectFile : public ImportQuestionServices {
 public:
  // Holds no state of its own: the file name lives in the owner, so the answer is used up once
  // even if the program makes a new Question for a later import.
  class Question : public ModelFileQuestion {
   public:
    explicit Question(OneObjectFile& owner) : owner_(owner) {}
    bool Run(std::vector<Atlas::FS_Locator>& files) override {
      // An empty name is the Cancel answer. It covers the import offered by New, before the test
      // has set a file, and the run after the file was handed over.
      if (owner_.file.empty()) return false;
      files = {Atlas::FS_Locator(owner_.file.c_str())};
      // Without this, a caller that keeps asking until Cancel would get the same file again and
      // again.
      owner_.file.clear();
      return true;
    }
    bool TakesObjectFilesAsTheyAre() override { return true; }

   private:
    OneObjectFile& owner_;
  };
  std::unique_ptr<ModelFileQuestion> NewModelFileQuestion() override { return std::make_unique<Question>(*this); }
  bool AskForMergeProject(Atlas::FS_Locator&, bool&) override { return false; }
  MotionQuestionAnswer AskForMotionFile(Atlas::FS_Locator&) override { return kMotionAskCancelled; }
  std::string file;
};

class ImportedMapsProject : public started_program::StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    // The guard is made here, not with the fixture, so that it comes after the base SetUp and
    // before Start().
    translators_.emplace();
    ASSERT_TRUE(Start()->Started());
    // Must be in place before Menu(1), because New asks the model question at once.
    ImportQuestions::Install(&questions_);
    files_.next = (scratch_ / "maps.prj").string();
    Menu(1);  // the import New offers is cancelled: no file yet
    ASSERT_TRUE(Project_State().open);
    models_ = scratch_ / "models";
    fs::create_directories(models_);
    Atlas::FS_Locator shaders;
    Atlas::FS_ResolveFolder(kFolderShaders, shaders);
    ASSERT_FALSE(shaders.IsEmpty());
    shaders_ = shaders.PathString();
    fs::create_directories(shaders_);
    // Overwriting lets the test start even when an earlier run that stopped early left its copies
    // behind.
    for (const char* file : {"probe_template_64.so", "probe_template_64.rsc"})
      fs::copy_file(fs::path(TEST_SHADER_DIR) / file, shaders_ / file, fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    // questions_ is a member of this fixture, so the installed pointer must be taken back before
    // the fixture is destroyed.
    ImportQuestions::Install(nullptr);
    Menu(5);
    if (FWHasApp()) FWDeleteApp();
    translators_.reset();
    // Just the two copied files are removed; the shader folder itself stays.
    for (const char* file : {"probe_template_64.so", "probe_template_64.rsc"}) fs::remove(shaders_ / file);
    StartedProgram::TearDown();
  }

  void Png(const std::string& name, int width, int height) {
    // Four bytes a pixel without row padding, which is why the stride passed below is width * 4.
    const std::vector<std::uint8_t> pixels(std::size_t(width * height * 4), 0x60);
    std::string message;
    ASSERT_TRUE(FWWritePngBGRA(models_ / name, pixels.data(), width, height, width * 4, message)) << message;
  }
  // The fixture's object file beside its images; the images the maps name
  // were elsewhere on the machine that wrote it.
  fs::path WriteFixture() {
    // The sizes matter: the 200 by 100 of wood.png turns the crop fractions into pixels, and the
    // 100 by 50 of lw.png is what the planar check expects. The skin and its alpha image have
    // equal sizes.
    Png("wood.png", 200, 100);
    Png("lw.png", 100, 50);
    Png("skin.png", 16, 8);
    Png("skin_a.png", 16, 8);
    object_file_test::GroupSpec group;
    // The box is the three minimums followed by the three maximums: -2, -2, -2, 2, 2, 2.
    for (int k = 0; k < 3; ++k) group.box[k] = -2, group.box[k + 3] = 2;
    // Forms are appended in call order, and ExpectCompleted finds the maps by that position, so a
    // new map added between these calls shifts its indices.
    auto add = [&](const Bytes& form) {
      group.translatorChunks.insert(group.translatorChunks.end(), form.begin(), form.end());
    };
    // The fractions run left, right, top, bottom, unlike FWRect, which takes left, top, right,
    // bottom.
    const Bytes crop = Doubles({0.25, 0.75, 0.0, 0.5});
    add(MapForm(1, "/elsewhere/wood.png", MakeFourCC("crop"), crop));
    add(MapForm(kProjectionShaderMap, "/elsewhere/probe_template_64.so", MakeFourCC("shad"), Bytes(4, 0)));
    add(LightWaveForm(MakeFourCC("LWMC"), PlanarOnTheYAxis(), "C:\\Textures\\lw.png", MakeFourCC("LWNT")));
    // A procedural transparency naming the test shader, its "Scale" 1.5.
    LightWaveSurfaceBlock surface;
    surface.value = 0.25f;
    const LightWaveProceduralBlock procedural = OneRealParameter(1.5f);
    // The shader is named without folder or extension here, yet must resolve to the same .so file
    // as the shader map above.
    add(LightWaveForm(MakeFourCC("LWMT"), surface, "probe_template_64", MakeFourCC("LWNT"), {}, &procedural));
    add(LightWaveForm(MakeFourCC("LWMR"), LightWaveSurfaceBlock(), "C:\\Textures\\skin.png", MakeFourCC("LWNR"),
                      "C:\\Textures\\skin_a.png"));
    // Same form and crop as the first map, so the missing image is what sets it apart. Being last,
    // its removal leaves the other positions as they were.
    add(MapForm(1, "/elsewhere/gone.png", MakeFourCC("crop"), crop));
    const fs::path file = models_ / "fixture.fac";
    const Bytes bytes = object_file_test::ObjectFile({group});
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the path is returned.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
  }

  static std::vector<MapRecord*> GroupMaps() {
    std::vector<MapRecord*> out;
    Element* group = Element_FirstOfKind(kKindGroup);
    EXPECT_NE(group, nullptr);
    // EXPECT does not leave the function, so a missing group returns an empty list here and fails
    // the caller's size check.
    if (!group) return out;
    EXPECT_EQ(Element_NextOfKind(group), nullptr) << "the fixture's one group";
    for (Atlas::ObjectNode* n = Element_GetTextureMaps(group); n; n = n->next)
      out.push_back(static_cast<MapRecord*>(n));
    return out;
  }
  static std::string Leaf(const MapRecord* m) {
    return fs::path(m->imageFile.Locator().PathString()).filename().string();
  }
  // What the completion made of each map, in list order.  The project's
  // reader makes a reflection map of type 12 a texture of that type.
  void ExpectCompleted(const std::vector<MapRecord*>& maps, bool reopened) {
    // The fatal check protects the fixed indices 0 to 4 used below.
    ASSERT_EQ(maps.size(), 5u) << "the map whose image is nowhere is removed";
    for (const MapRecord* m : maps) EXPECT_EQ(m->importAdjust, nullptr) << Leaf(m);

    const MapRecord* crop = maps[0];
    EXPECT_EQ(crop->imageFile.Locator().PathString(), (models_ / "wood.png").string());
    // From 200 by 100 pixels: left 0.25 * 200 = 50, right 0.75 * 200 = 150, top 0, bottom 0.5 *
    // 100 = 50.
    EXPECT_EQ(crop->cropRect, FWRect(50, 0, 150, 50));

    const MapRecord* shader = maps[1];
    EXPECT_EQ(shader->projection, kProjectionShaderMap);
    EXPECT_EQ(shader->imageFile.Locator().PathString(), (shaders_ / "probe_template_64.so").string());
    ASSERT_NE(shader->params.shaderValues, nullptr) << "the shader's values loaded";
    EXPECT_EQ(shader->params.shaderValues->values.size(), 3u);

    const MapRecord* colour = maps[2];
    EXPECT_EQ(colour->imageFile.Locator().PathString(), (models_ / "lw.png").string());
    ExpectPlanarOnTheYAxisOf100By50(*colour);

    const MapRecord* procedural = maps[3];
    EXPECT_EQ(procedural->projection, kProjectionShaderMap);
    EXPECT_EQ(procedural->mapType, 8);
    EXPECT_EQ(procedural->imageFile.Locator().PathString(), (shaders_ / "probe_template_64.so").string());
    ASSERT_NE(procedural->params.shaderValues, nullptr);
    ASSERT_FALSE(procedural->params.shaderValues->values.empty());
    float scale = 0;
    // The value slot holds the bits of a float, so they are copied and not converted as a number.
    std::memcpy(&scale, &procedural->params.shaderValues->values[0].value, 4);
    EXPECT_EQ(scale, 1.5f) << "the procedural's pair as the shader's \"Scale\"";

    const MapRecord* reflection = maps[4];
    EXPECT_EQ(reflection->role, reopened ? 1 : 2);
    EXPECT_EQ(reflection->mapType, 12);
    EXPECT_EQ(reflection->imageFile.Kind(), MakeFourCC("TWDI")) << "merged with its alpha image";
    EXPECT_EQ(fs::path(reflection->imageFile.Locator().PathString()).parent_path(), models_);
    // The alpha now lives in the merged image, so the map must no longer name a separate alpha
    // file.
    EXPECT_EQ(reflection->alphaFile.GetMode(), VideoImage::Vid_FileLocator::kEmpty);
  }

  // Optional, so that SetUp and TearDown decide its lifetime: it ends after the application is
  // deleted.
  std::optional<TranslatorModuleGuard> translators_;
  OneObjectFile questions_;
  fs::path models_, shaders_;
};

TEST_F(ImportedMapsProject, TheImportCommandCompletesTheMapsAndTheReopenedProjectKeepsThem) {
  // Set just before the command, since the question hands the name out once.
  questions_.file = WriteFixture().string();
  FileCommands::Get()->ModelImport_RunCommand();
  // An alert does not stop the import by itself, so any that was raised is turned into a failure
  // with its text.
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_EQ(Element_CountOfKind(kKindModelFile), 1);
  ExpectCompleted(GroupMaps(), false);
  const std::string merged = GroupMaps().at(4)->imageFile.Locator().PathString();
  std::vector<std::string> twdi;
  for (const auto& entry : fs::directory_iterator(models_))
    if (entry.path().extension() == ".twdi") twdi.push_back(entry.path().string());
  // Comparing whole lists fails on no merged file, on a second one, and on one the map does not
  // name.
  EXPECT_EQ(twdi, std::vector<std::string>{merged}) << "one merged image";

  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << (feedback_.alerts.empty() ? "" : feedback_.alerts.back().second);
  // Closing first makes the checks after Menu(2) look at maps read from the saved file, not at
  // those still in memory.
  Menu(5);
  ASSERT_FALSE(Project_State().open);
  files_.next = (scratch_ / "maps.prj").string();
  Menu(2);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  // The same checks hold after reopening, apart from the reflection map's role, which goes from 2
  // to 1.
  ExpectCompleted(GroupMaps(), true);
  EXPECT_EQ(GroupMaps().at(4)->imageFile.Locator().PathString(), merged) << "the merged image the project names";
}

}  // namespace
#endif
