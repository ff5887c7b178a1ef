// The importers the program starts with: their order, which decides the
// importer search, and the file types their extensions give.
#include "animator/translators/translator_startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/translators/fm_fact_exporter.h"
#include "animator/translators/translator_registry.h"
#include "animator/translators/tw_translator.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_memory_stream.h"

using namespace BabelLib;

namespace {

class TranslatorStartupList : public ::testing::Test {
 protected:
  void SetUp() override {
    TranslatorStartup();
    RegisterImporters();
    RegisterExporters();
  }
  void TearDown() override {
    TranslatorShutdown();
    ReleaseImporters();
  }
};

TEST_F(TranslatorStartupList, TheImportersInTheirOrderWithTheirFileTypes) {
  std::vector<Bab_Importer*> importers;
  TranslatorGetImporterList(importers);
  std::vector<std::string> extensions;
  for (Bab_Importer* i : importers) {
    extensions.push_back(i->GetExtensions());
    EXPECT_EQ(Atlas::FS_Locator(("/tmp/model." + extensions.back()).c_str()).FileType(), i->GetFormatCode());
  }
  EXPECT_EQ(extensions, (std::vector<std::string>{"fac", "3ds", "lwo", "dxf", "obj", "ai", "goZ"}));
  EXPECT_EQ(Atlas::FS_Locator("/tmp/head.goZ").FileType(), Atlas::MakeFourCC("TEXT"));
  EXPECT_EQ(Atlas::FS_Locator("/tmp/logo.ai").FileType(), Atlas::MakeFourCC("TEXT"));
  std::vector<Bab_Exporter*> exporters;
  TranslatorGetExporterList(exporters);
  std::vector<std::string> exported;
  for (Bab_Exporter* e : exporters) exported.push_back(e->GetExtensions());
  EXPECT_EQ(exported, (std::vector<std::string>{"lwo", "obj", "dxf"}));
  // The registry outlives the library's stop while the list holds it.
  TranslatorShutdown();
  TranslatorGetImporterList(importers);
  EXPECT_EQ(importers.size(), 7u);
  TranslatorStartup();
}

// The data decides, not the name: a FACT file named ".obj" goes to the FACT
// importer, and an empty file to none (no probe lets the end of the data out).
TEST_F(TranslatorStartupList, TheProbesReadTheData) {
  TW_Translator cube;
  cube.SelectGroup(0);
  cube.SetPoint(0, 0, 0, 0);
  cube.SetPoint(1, 1, 0, 0);
  cube.SetPoint(2, 0, 1, 0);
  cube.AddPolygon(0, {0, 1, 2}, Bab_ARGB{255, 255, 255, 255});
  Atlas::Strm_MemoryStream fact;
  Fm_FactExporter().Export(cube, fact);
  fact.SetPosition(0);
  Bab_Importer* found = TranslatorRegistry::FindImporter(Atlas::FS_Locator("/tmp/chair.obj").FileType(), fact);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->GetExtensions(), "fac");

  char none = 0;
  Atlas::Strm_MemoryStream empty(&none, 0);
  for (const char* name : {"/tmp/empty.obj", "/tmp/empty.dxf", "/tmp/empty.3ds"}) {
    Bab_Importer* importer = nullptr;
    EXPECT_NO_THROW(importer = TranslatorRegistry::FindImporter(Atlas::FS_Locator(name).FileType(), empty));
    EXPECT_EQ(importer, nullptr) << name;
    for (Bab_Importer* i : [] {
           std::vector<Bab_Importer*> all;
           TranslatorGetImporterList(all);
           return all;
         }())
      EXPECT_FALSE(i->Probe(empty)) << i->GetExtensions();
  }
}

}  // namespace
