/*
 * Checks the registry of importer and exporter modules: registering stores a clone, and
 * FindImporter asks the clones' probes which of them takes a stream. The lists hand out pointers
 * that the registry owns, valid until its last holder stops. Starts and stops are counted, so the
 * lifecycle tests use no fixture and must leave the count at zero for the tests after them.
 */
#include "animator/translators/translator_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/tests/failing_allocation.h"
#include "animator/translators/tests/text_mesh_modules.h"
#include "base/files/atlas_modules.h"
#include "base/files/fs_file_types.h"
#include "base/files/strm_memory_stream.h"

using namespace BabelLib;

namespace {

// Each test gets a started, empty registry, and the stop afterwards destroys the clones it
// registered.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { TranslatorStartup(); }
  void TearDown() override { TranslatorShutdown(); }
};

void Fill(Atlas::Strm_MemoryStream& stream, const std::string& text) {
  if (!text.empty()) stream.SetContents(text.data(), static_cast<std::uint32_t>(text.size()));
}

// Another format's importer, whose files start with "FAKE".
class FakeImporter : public TextMesh::Importer {
 public:
  std::uint32_t GetFormatCode() const override { return Atlas::MakeFourCC("FAKE"); }
  bool Probe(Atlas::Strm_Stream& stream) override {
    // The header is at the start of the data, wherever the caller left the stream, so the guard is
    // given position 0.
    Atlas::Strm_PositionGuard guard(stream, 0);
    char header[4] = {};
    // A file under four bytes is refused before the read, so this probe does not run past the end
    // of the data.
    if (stream.GetSize() < 4) return false;
    stream.Read(header, 4);
    return std::memcmp(header, "FAKE", 4) == 0;
  }
  std::unique_ptr<Bab_Importer> Clone() const override { return std::make_unique<FakeImporter>(); }
};

// The code only sets who is asked first; the probe decides. In the misleading case the code FAKE
// puts the fake importer first, it refuses "TXM1", and the search goes on to the text importer at
// position 0. Where two modules share a code, registration order decides: ImporterV2 takes "TXM1"
// when registered first, but refuses nothing on behalf of the other, so "TXM2" still reaches it
// from second place.
TEST_F(RegistryTest, FindImporterTriesTheCodesModulesFirstThenAllInOrder) {
  using Make = std::function<std::unique_ptr<Bab_Importer>()>;
  const Make text = [] { return std::make_unique<TextMesh::Importer>(); };
  const Make textV2 = [] { return std::make_unique<TextMesh::ImporterV2>(); };
  const Make fake = [] { return std::make_unique<FakeImporter>(); };
  struct Case {
    const char* name;
    std::vector<Make> modules;
    std::uint32_t code;
    std::string file;
    int expected;  // position in the registration order, -1 none
  } cases[] = {
      {"code and probe match", {fake, text}, Atlas::MakeFourCC("TXM0"), "TXM1\n", 1},
      {"the code's module refuses, another accepts", {text, fake}, Atlas::MakeFourCC("TXM0"), "FAKE", 1},
      {"a misleading code", {text, fake}, Atlas::MakeFourCC("FAKE"), "TXM1\n", 0},
      {"two modules of one code: the first that accepts", {textV2, text}, Atlas::MakeFourCC("TXM0"), "TXM1\n", 0},
      {"two modules of one code: the first refuses", {text, textV2}, Atlas::MakeFourCC("TXM0"), "TXM2\n", 1},
      {"no module accepts", {text, fake}, Atlas::MakeFourCC("TXM0"), "OBJ\n", -1},
      {"an unknown code", {fake, text}, Atlas::MakeFourCC("????"), "TXM1\n", 1},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A stop and a start balance the fixture's single hold and empty the registry, so each case's
    // positions count from 0.
    TranslatorShutdown();
    TranslatorStartup();
    for (const Make& make : c.modules) TranslatorRegistry::RegisterImporter(*make());
    std::vector<Bab_Importer*> registered;
    TranslatorGetImporterList(registered);
    ASSERT_EQ(registered.size(), c.modules.size());
    Atlas::Strm_MemoryStream stream;
    Fill(stream, c.file);
    // An odd starting position shows two things: the probes must still see the file's first bytes,
    // and the search must leave the position as it was.
    stream.SetPosition(2);
    Bab_Importer* found = TranslatorRegistry::FindImporter(c.code, stream);
    EXPECT_EQ(found, c.expected < 0 ? nullptr : registered[c.expected]);
    EXPECT_EQ(stream.GetPosition(), 2u);
  }
}

// A probe that lets a short file's end of data out must not end the search.
TEST_F(RegistryTest, AProbeThatRaisesAnswersNo) {
  // The temporary dies at the end of this statement; the registry keeps its own clone.
  TranslatorRegistry::RegisterImporter(TextMesh::RaisingProbeImporter());
  TranslatorRegistry::RegisterImporter(TextMesh::Importer());
  Atlas::Strm_MemoryStream empty;
  // Null here means that the raising probe counted as a refusal and that the text importer refused
  // the empty stream too.
  EXPECT_EQ(TranslatorRegistry::FindImporter(Atlas::MakeFourCC("RAIS"), empty), nullptr);
  TranslatorRegistry::RegisterImporter(TextMesh::AnyFileImporter());
  std::vector<Bab_Importer*> registered;
  TranslatorGetImporterList(registered);
  // The code puts the raising importer first, and the search then carries on to the third module.
  EXPECT_EQ(TranslatorRegistry::FindImporter(Atlas::MakeFourCC("RAIS"), empty), registered[2]);
  Atlas::Strm_MemoryStream shortFile;
  Fill(shortFile, "RA");
  shortFile.SetPosition(1);
  EXPECT_EQ(TranslatorRegistry::FindImporter(Atlas::MakeFourCC("RAIS"), shortFile), registered[2]);
  // The position is put back even when a probe left by an exception.
  EXPECT_EQ(shortFile.GetPosition(), 1u);
}

TEST_F(RegistryTest, ModulesAreClonesWithDefaultOptions) {
  TextMesh::Importer mine;
  // Each value set here differs from the default checked below, so an option carried over into the
  // clone would show.
  mine.meshImportOptions.Scale = 2.5f;
  mine.meshImportOptions.SmoothAngle = 10;
  mine.meshImportOptions.Chk_FixWind = false;
  mine.meshImportOptions.Chk_ReportProbs = true;
  mine.meshImportOptions.artFlatness = 0.9f;
  TranslatorRegistry::RegisterImporter(mine);
  TranslatorRegistry::RegisterExporter(TextMesh::Exporter());
  std::vector<Bab_Importer*> importers;
  TranslatorGetImporterList(importers);
  ASSERT_EQ(importers.size(), 1u);
  EXPECT_NE(importers[0], &mine);
  const MeshImportOptions& o = importers[0]->meshImportOptions;
  EXPECT_EQ(o.Scale, 1.0f);
  EXPECT_EQ(o.SmoothAngle, 40.0f);
  EXPECT_TRUE(o.Chk_WeldVertices && o.Chk_RemoveNonPlanar && o.Chk_RemoveDblSide && o.Chk_RemoveOrphan &&
              o.Chk_FixWind && o.Chk_BreakConcaveQuads && o.Chk_BreakNonPlanarQuads);
  EXPECT_FALSE(o.Chk_ReportProbs);
  EXPECT_EQ(o.artFlatness, 0.5f);
  EXPECT_STREQ(importers[0]->GetDescription(), "Text mesh files");
  std::vector<Bab_Exporter*> exporters;
  TranslatorGetExporterList(exporters);
  ASSERT_EQ(exporters.size(), 1u);
  EXPECT_EQ(exporters[0]->GetMaxPolygonVertices(), 0u);

  // The list starts with other values to show that GetFileTypes replaces the contents rather than
  // adding to them.
  std::vector<std::uint32_t> types = {1, 2, 3};
  importers[0]->GetFileTypes(types);
  EXPECT_EQ(types, std::vector<std::uint32_t>{TextMesh::kFormatCode});
}

TEST(TranslatorLifecycle, StartsAndStopsByCount) {
  // No start has been made yet, so registering has no registry to go to and throws.
  EXPECT_THROW(TranslatorRegistry::RegisterImporter(TextMesh::AnyFileImporter()), std::logic_error);
  TranslatorShutdown();  // never started: nothing, and the next start still starts
  TranslatorRegistryShutdown();
  TranslatorStartup();
  TranslatorStartup();
  TranslatorRegistry::RegisterImporter(TextMesh::AnyFileImporter());
  TranslatorRegistry::RegisterExporter(TextMesh::CountedExporter());
  // The temporaries passed in are already destroyed, so the one alive is the registry's clone.
  EXPECT_EQ(TextMesh::AnyFileImporter::alive, 1);
  EXPECT_EQ(TextMesh::CountedExporter::alive, 1);
  // This is the first of two stops for two starts, so the importer stays listed.
  TranslatorShutdown();
  std::vector<Bab_Importer*> importers;
  TranslatorGetImporterList(importers);
  EXPECT_EQ(importers.size(), 1u);
  TranslatorShutdown();
  EXPECT_EQ(TextMesh::AnyFileImporter::alive, 0);
  EXPECT_EQ(TextMesh::CountedExporter::alive, 0);
  // The vector still holds a pointer to a destroyed clone; asking a stopped registry must clear
  // it.
  TranslatorGetImporterList(importers);
  EXPECT_TRUE(importers.empty());
  // A stop too many must not take the count below zero, or the start that follows would not bring
  // the registry up.
  TranslatorShutdown();
  TranslatorStartup();
  TranslatorRegistry::RegisterImporter(TextMesh::AnyFileImporter());
  TranslatorGetImporterList(importers);
  EXPECT_EQ(importers.size(), 1u);
  TranslatorShutdown();
}

// The registration holds the registry too: it outlives the library's stop
// until both let go.
TEST(TranslatorLifecycle, TheRegistryLivesUntilItsLastHolderStops) {
  TranslatorStartup();
  TranslatorRegistryStartup();
  TranslatorRegistry::RegisterImporter(TextMesh::AnyFileImporter());
  TranslatorShutdown();
  EXPECT_EQ(TextMesh::AnyFileImporter::alive, 1);
  TranslatorRegistryShutdown();
  EXPECT_EQ(TextMesh::AnyFileImporter::alive, 0);
}

// Whether the base modules were let go shows in the file types: the file
// system module's last stop clears them.
TEST(TranslatorLifecycle, AFailedStartUndoesItsSteps) {
  // The test holds the base modules itself. If the failed start kept a hold of its own, the
  // AtlasShutdown below would not be the last stop and "txm" would still have a type after the
  // restart.
  AtlasStartup();
  {
    FailingAllocation failure(0);  // the registry's own allocation
    EXPECT_THROW(TranslatorStartup(), std::bad_alloc);
  }
  Atlas::FS_RegisterFileType(Atlas::MakeFourCC("TXM0"), "txm", Atlas::MakeFourCC("????"));
  AtlasShutdown();
  AtlasStartup();
  EXPECT_EQ(Atlas::FS_TypeForExtension("txm"), 0u);
  // The counts were taken back: the next start starts.
  TranslatorStartup();
  EXPECT_NO_THROW(TranslatorRegistry::RegisterImporter(TextMesh::Importer()));
  TranslatorShutdown();
  AtlasShutdown();
}

TEST(TranslatorExceptions, MessagesAreTheExceptionsOwn) {
  char text[] = "Unable to read file";
  Bab_FormatErrorX error(text);
  // Changing the buffer after construction shows that the exception copied the text.
  text[0] = 'X';
  EXPECT_STREQ(error.Text(), "Unable to read file");
  Bab_FormatCantSupportX original("The DXF format supports only 3 and 4 sided polygons");
  Bab_FormatCantSupportX copy(original);
  EXPECT_STREQ(copy.Text(), "The DXF format supports only 3 and 4 sided polygons");
  EXPECT_STREQ(Bab_FormatErrorX(nullptr).Text(), "");
  EXPECT_STREQ(Bab_FormatCantSupportX(nullptr).Text(), "");
  try {
    throw Bab_FormatErrorX("bad");
  } catch (const Bab_ExceptionX& e) {
    // Through the base class, what() gives the class name; the message is read with Text().
    EXPECT_STREQ(e.what(), "Bab_FormatErrorX");
  }
}

}  // namespace
