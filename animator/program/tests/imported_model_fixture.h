#pragma once
// A rendered scene with the translators started before the program's
// services, as in the program, and every importer registered (the
// exporters too when a test asks): model files come in through the import
// road as File > Import Model... takes them.
#include <filesystem>

#include "animator/translators/import_options.h"
#include "animator/translators/model_road.h"
#include "animator/translators/translator_registry.h"
#include "animator/translators/translator_startup.h"
#include "rendered_scene_fixture.h"

namespace rendered_scene {

class ImportedModelTest : public RenderedSceneTest {
 protected:
  explicit ImportedModelTest(bool exporters = false) : exporters_(exporters) {}
  void SetUp() override {
    BabelLib::TranslatorStartup();
    RenderedSceneTest::SetUp();
    BabelLib::RegisterImporters();
    if (exporters_) BabelLib::RegisterExporters();
    BabelLib::ImportSettingsGet() = BabelLib::ImportSettings{};
  }
  void TearDown() override {
    RenderedSceneTest::TearDown();
    BabelLib::ReleaseImporters();
    BabelLib::TranslatorShutdown();
  }
  // No alpha channel: the background is painted.
  void AdjustOutput(ImageOutputSpec& output) override { output.qualityLevel = 7; }

  // The file through the import road without its options dialog and
  // report: the object file written into the scratch folder, or empty with
  // a failure naming the alert.
  Atlas::FS_Locator ImportThroughRoad(const std::filesystem::path& source) {
    Atlas::FS_Locator target((folder_.string() + "/").c_str());
    ImportOptions options;
    BabelLib::ImportOptionsInit(options);
    options.skipOptionsDialog = true;
    options.skipReport = true;
    if (!BabelLib::ImportModelWithReport(Atlas::FS_Locator(source.c_str()), target, true, options)) {
      ADD_FAILURE() << source << ": " << LastAlert();
      return Atlas::FS_Locator();
    }
    return target;
  }

 private:
  bool exporters_;
};

}  // namespace rendered_scene
