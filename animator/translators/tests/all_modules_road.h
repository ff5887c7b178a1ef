#pragma once
// A scene with every importer registered and a scratch folder of its own:
// files handed to the import road as File > Import Model... hands them.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "animator/files/tests/object_file_test_support.h"
#include "animator/scene/scene_start.h"
#include "animator/translators/model_road.h"
#include "animator/translators/translator_registry.h"
#include "animator/translators/translator_startup.h"

namespace road_test {

namespace fs = std::filesystem;

inline std::string ReadData(const fs::path& relative) {
  std::ifstream in(fs::path(TEST_DATA_DIR) / relative, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class AllModulesRoad : public object_file_test::ObjectFileFixture {
 protected:
  void SetUp() override {
    Scene_Start();
    ObjectFileFixture::SetUp();
    BabelLib::TranslatorStartup();
    BabelLib::RegisterImporters();
    folder_ = fs::temp_directory_path() / ("road-modules-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    BabelLib::ImportSettingsGet() = BabelLib::ImportSettings{};
  }
  void TearDown() override {
    BabelLib::ImportSettingsGet() = BabelLib::ImportSettings{};
    BabelLib::ReleaseImporters();
    BabelLib::TranslatorShutdown();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    ObjectFileFixture::TearDown();
    Scene_Stop();
  }

  int ObjectFiles() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder_)) n += e.path().extension() == ".fac";
    return n;
  }

  // The file through the road: the object file written, or the message
  // shown ("no message" when there was none).
  std::string ImportFile(const fs::path& source) {
    feedback_.alerts.clear();
    Atlas::FS_Locator target((folder_.string() + "/").c_str());
    ::ImportOptions options;
    BabelLib::ImportOptionsInit(options);
    if (BabelLib::ImportModelWithReport(Atlas::FS_Locator(source.c_str()), target, true, options))
      return target.PathString();
    return feedback_.alerts.empty() ? std::string("no message") : feedback_.alerts.back();
  }

  fs::path folder_;
};

}  // namespace road_test
