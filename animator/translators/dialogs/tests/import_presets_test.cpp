/*
 * Checks how import presets are written, read, listed, named and loaded at start-up, using real
 * files in the fixture's preset folder. Most tests write a preset text by hand, read it into fresh
 * options and compare both the returned verdict and the values, since a reading can return false
 * and still have set some of them. The failure tests run the writers where they can't succeed and
 * then look for the old contents. Custom folder settings land in the global import settings, not
 * in the options, so a test that reads them resets them itself.
 */
#include "animator/translators/dialogs/import_presets.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <filesystem>

#include "animator/translators/dialogs/tests/import_dialogs_test_support.h"
#include "animator/translators/model_road.h"
#include "animator/translators/translator_registry.h"

namespace fs = std::filesystem;

namespace {

using ImportPresets = ImportDialogsTest;

Atlas::FS_Locator Locator(const fs::path& p) { return Atlas::FS_Locator(p.string().c_str()); }

// A complete preset: with every key present once, reading it returns true. Custom_Path_Name has to
// stay last, because tests below cut the text at that key or move it to the front.
const char* const kAllKeys =
    "Scale=2.5\r\nFlipAxis=1\r\nExchangeAxis=2\r\nCalcNormals=1\r\nSmoothAngle=30.0\r\nInvertNormals=1\r\n"
    "HierarchyMode=1\r\nSeparateMode=3\r\nChk_WeldVertices=0\r\nChk_RemoveNonPlanar=0\r\nChk_RemoveDblSide=0\r\n"
    "Chk_RemoveOrphan=0\r\nChk_FixWind=0\r\nChk_BreakConcaveQuads=0\r\nChk_BreakNonPlanarQuads=0\r\n"
    "Chk_ReportProbs=1\r\nCustom_Path_On=0\r\nCustom_Path_Name=\r\n";

TEST(PresetFloatText, SixDecimalsWithoutTrailingZeros) {
  // At least one decimal is kept, so 1.000000 becomes 1.0 and not 1. Negative zero loses its sign.
  for (const auto& [value, text] : std::vector<std::pair<float, const char*>>{
           {1, "1.0"}, {40, "40.0"}, {0.25f, "0.25"}, {-0.0f, "0.0"}, {-2, "-2.0"}, {0.0001f, "0.0001"}})
    EXPECT_EQ(PresetFloatText(value), text) << value;
}

TEST_F(ImportPresets, AWrittenPresetIsKeyValueLinesInOrderAndReadsBackWhole) {
  MeshImportOptions o;
  o.Scale = 0.25f;
  o.Chk_FixWind = false;
  const fs::path file = PresetFolder() / "Chair Set.txt";
  ASSERT_TRUE(WritePresetFile(Locator(file), o));
  const std::string text = Read(file);
  // 34 characters are two whole lines of 12, line ends included, plus the first 10 of the third,
  // which is enough to fix the order and the CR LF.
  EXPECT_EQ(text.substr(0, 34), "Scale=0.25\r\nFlipAxis=0\r\nExchangeAx");
  EXPECT_NE(text.find("\r\nChk_FixWind=0\r\nChk_BreakConcaveQuads=1\r\n"), std::string::npos);
  // 18 characters for the path switch and 19 for the empty path name: the key is written even when
  // it has no value.
  EXPECT_EQ(text.substr(text.size() - 37), "Custom_Path_On=0\r\nCustom_Path_Name=\r\n");
  MeshImportOptions back;
  EXPECT_TRUE(ReadImportPreset(Locator(file), back));
  EXPECT_EQ(back.Scale, 0.25f);
  EXPECT_FALSE(back.Chk_FixWind);
}

TEST_F(ImportPresets, KeysInAnyOrderAndCaseWithCommentsReadCleanly) {
  std::string text = "; written by hand\n";
  std::string keys = kAllKeys;
  // The cast matters because tolower is undefined for negative char values.
  for (char& c : keys) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The last line first, and Unix line ends.
  text += "custom_path_name=\n" + keys.substr(0, keys.rfind("custom_path_name"));
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  Write(PresetFolder() / "p.txt", text + "; the end\n");
  MeshImportOptions o;
  EXPECT_TRUE(ReadImportPreset(Locator(PresetFolder() / "p.txt"), o));
  EXPECT_EQ(o.Scale, 2.5f);
  EXPECT_EQ(o.SeparateMode, 3);
  EXPECT_FALSE(o.Chk_WeldVertices);
  EXPECT_TRUE(o.Chk_ReportProbs);
}

TEST_F(ImportPresets, IncompleteRepeatedAndUnknownKeys) {
  const std::string all = kAllKeys;
  // Two texts one problem apart: Scale=3 after 36 unknown keys is still read, while after 37 the
  // reading has stopped and Scale keeps its default of 1.
  std::string unknown36, unknown37;
  for (int i = 0; i < 36; ++i) unknown36 += "Unknown" + std::to_string(i) + "=1\r\n";
  unknown37 = unknown36 + "Unknown36=1\r\n";
  const struct {
    const char* name;
    std::string text;
    bool clean;
    float scale;
  } cases[] = {
      {"missing path name", all.substr(0, all.find("Custom_Path_Name")), false, 2.5f},
      {"a key twice, the later wins", all + "Scale=7\r\n", false, 7},
      {"36 unknown keys are read past", unknown36 + "Scale=3\r\n", false, 3},
      {"the 37th problem stops the reading", unknown37 + "Scale=3\r\n", false, 1},
      {"a value that is no number", "Scale=big\r\n", false, 1},
      {"NaN is no number", "Scale=nan\r\n", false, 1},
      {"an infinity is no number", "Scale=-inf\r\n", false, 1},
      {"a value past the float range", "Scale=1e308\r\n", false, 1},
      {"a refused value keeps the earlier one", "Scale=4\r\nScale=NAN(0x1)\r\n", false, 4},
  };
  for (const auto& c : cases) {
    Write(PresetFolder() / "p.txt", c.text);
    MeshImportOptions o;
    EXPECT_EQ(ReadImportPreset(Locator(PresetFolder() / "p.txt"), o), c.clean) << c.name;
    EXPECT_EQ(o.Scale, c.scale) << c.name;
  }
  MeshImportOptions untouched;
  EXPECT_FALSE(ReadImportPreset(Locator(PresetFolder() / "missing.txt"), untouched));
}

TEST_F(ImportPresets, TheCustomFolderIsTakenOnlyWhenItExists) {
  const fs::path there = PresetFolder() / "out";
  fs::create_directories(there);
  for (const auto& [folder, taken] :
       std::vector<std::pair<std::string, bool>>{{there.string(), true}, {"/no/such/folder", false}}) {
    // Without this reset the true left by the first pass would still be there when the missing
    // folder is read. That second reading returns true as well: a missing folder is no fault of
    // the preset.
    BabelLib::ImportSettingsGet() = {};
    std::string text = kAllKeys;
    text.replace(text.find("Custom_Path_On=0"), 16, "Custom_Path_On=1");
    text.replace(text.find("Custom_Path_Name="), 17, "Custom_Path_Name=" + folder);
    Write(PresetFolder() / "p.txt", text);
    MeshImportOptions o;
    EXPECT_TRUE(ReadImportPreset(Locator(PresetFolder() / "p.txt"), o));
    EXPECT_EQ(BabelLib::ImportSettingsGet().customPathOn, taken) << folder;
  }
}

TEST_F(ImportPresets, TheDefaultNameAndTheListOfAFolder) {
  // The key is matched without regard to case, and the spaces around the name are dropped while
  // the one inside it stays.
  Write(PresetFolder() / "default_preset.txt", "  default=Chair Set  \n");
  std::string name;
  EXPECT_TRUE(ReadDefaultPresetName(Locator(PresetFolder()), name));
  EXPECT_EQ(name, "Chair Set");
  ASSERT_TRUE(WriteDefaultPresetName(Locator(PresetFolder()), "Table"));
  // The line ends in LF CR, in that order, and the reader must take it back without a stray CR in
  // the name.
  EXPECT_EQ(Read(PresetFolder() / "default_preset.txt"), "Default = Table\n\r");
  EXPECT_TRUE(ReadDefaultPresetName(Locator(PresetFolder()), name));
  EXPECT_EQ(name, "Table");
  Write(PresetFolder() / "default_preset.txt", "Table");
  EXPECT_FALSE(ReadDefaultPresetName(Locator(PresetFolder()), name));

  for (const char* f : {"A.TXT", "b.txt", "c.dat"}) Write(PresetFolder() / f, "");
  // default_preset.txt is still in the folder from above and must not be listed. The extension
  // matches in either case and is cut off, so A.TXT gives A.
  EXPECT_EQ(ListImportPresets(Locator(PresetFolder())), (std::vector<std::string>{"A", "b"}));
}

TEST(PresetNames, OnlyFileNamesAreNames) {
  for (const char* bad : {"", ".", "..", "../x", "a/b", "default_preset", "DEFAULT_PRESET"})
    EXPECT_FALSE(IsValidPresetName(bad)) << bad;
  // The explicit length keeps the NUL and the b; built from the literal alone, the string would be
  // just a, a valid name.
  EXPECT_FALSE(IsValidPresetName(std::string("a\0b", 3)));
  for (const char* good : {"Chair Set", "x..y", ".hidden"}) EXPECT_TRUE(IsValidPresetName(good)) << good;
}

TEST_F(ImportPresets, AFailedWriteKeepsTheOldPreset) {
  const fs::path file = PresetFolder() / "Keep.txt";
  Write(file, "old contents");
  ExpectWithReadOnlyFolder(PresetFolder(), [&] {
    return !WritePresetFile(Locator(file), MeshImportOptions{}) && Read(file) == "old contents";
  });
  EXPECT_EQ(Read(file), "old contents");
}

// A full disk, as a file size limit in a child: the writes fail and the
// files they would replace stay whole.
TEST_F(ImportPresets, AFullDiskKeepsTheOldPresetAndDefaultName) {
  const fs::path file = PresetFolder() / "Keep.txt";
  Write(file, "old contents");
  Write(PresetFolder() / "default_preset.txt", "Default = Keep\n\r");
  const auto failsAndKeeps = [&] {
    // By default this signal kills the process when a write passes the limit; ignored, the write
    // fails with an error that the code under test can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    // 40 bytes is less than a full preset or the 100-letter name below, so both writes must run
    // out of room. The limit does not affect reading, and the lowered hard limit stays in the
    // child.
    limit.rlim_cur = limit.rlim_max = 40;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    const bool presetFailed = !WritePresetFile(Locator(file), MeshImportOptions{});
    const bool nameFailed = !WriteDefaultPresetName(Locator(PresetFolder()), std::string(100, 'n'));
    std::string name;
    const bool nameKept = ReadDefaultPresetName(Locator(PresetFolder()), name) && name == "Keep";
    return presetFailed && nameFailed && nameKept && Read(file) == "old contents" ? 0 : 1;
  };
  EXPECT_EXIT(_exit(failsAndKeeps()), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Read(file), "old contents");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(PresetFolder())) left.push_back(e.path().filename().string());
  // Directory iteration has no fixed order.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Keep.txt", "default_preset.txt"})) << "no temporary file is left";
}

TEST_F(ImportPresets, StartUpLoadsEachImportersDefaultPreset) {
  BabelLib::TranslatorRegistryStartup();
  // The importer must be registered and both files written before the load, which goes through the
  // registered importers. The options are then read from the registry's own list, not from this
  // temporary.
  BabelLib::TranslatorRegistry::RegisterImporter(NullImporter());
  Write(PresetFolder() / "Chair Set.txt", kAllKeys);
  Write(PresetFolder() / "default_preset.txt", "Default = Chair Set\n\r");
  EXPECT_TRUE(ImportPresetsLoadAll());
  std::vector<BabelLib::Bab_Importer*> importers;
  BabelLib::TranslatorGetImporterList(importers);
  ASSERT_EQ(importers.size(), 1u);
  EXPECT_EQ(importers[0]->meshImportOptions.Scale, 2.5f);
  EXPECT_EQ(importers[0]->meshImportOptions.SmoothAngle, 30.0f);
  BabelLib::TranslatorRegistryShutdown();
  // The folder sits in the user's settings.
  EXPECT_NE(PresetFolder().string().find("TW Presets/Import/obj"), std::string::npos);
  EXPECT_EQ(PresetFolder().string().find(getenv("XDG_CONFIG_HOME")), 0u);
}

}  // namespace
