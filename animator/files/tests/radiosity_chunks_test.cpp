// The radiosity settings in the project file: every field saved and
// read back with its entries found again once the elements are read, the
// job name field, the 'jupy' float, the export file, the older solver
// record, and damaged bodies that change nothing.
#include "animator/files/radiosity_chunks.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "animator/files/radiosity_settings.h"
#include "animator/files/tests/cut_reads.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

// Every test starts with an empty element list, writes settings to memory and looks at the bytes
// or reads them back. The helpers stay static because they work only on the settings and streams
// handed to them.
class RadiosityChunksTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    // References are stored as a kind and a place in the list, so an element already there would
    // shift the numbers the tests expect.
    ElementList_DeleteAll();
  }
  static std::vector<std::uint8_t> Bytes(Strm_MemoryStream& s) {
    return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
  }
  // The body of the settings' 'rado' FORM.
  static void Body(const RadiositySettings& r, Strm_MemoryStream& body) {
    Strm_MemoryStream s;
    WriteRadiositySettings(s, &r);
    FormBody(s, body);
  }
  // Finds the first chunk with this id, or the first FORM of this type, and returns what follows
  // its 8-byte header. For a FORM such as 'litl' the result therefore still begins with the four
  // letters of its type, which the offsets in the tests count in.
  static std::vector<std::uint8_t> ChunkOf(const RadiositySettings& r, const std::string& id) {
    Strm_MemoryStream body;
    Body(r, body);
    for (const TopChunk& c : TopChunks(body))
      if (c.id == id || c.formType == id)
        return std::vector<std::uint8_t>(body.Data() + c.position + 8, body.Data() + c.position + 8 + c.size);
    // A chunk with an empty body gives the same result as a missing one, so presence is asked with
    // Has().
    return {};
  }
  static bool Has(const RadiositySettings& r, const std::string& id) {
    Strm_MemoryStream body;
    Body(r, body);
    for (const TopChunk& c : TopChunks(body))
      if (c.id == id || c.formType == id) return true;
    return false;
  }
  // The option values all differ, so two fields swapped between writer and reader show up. The
  // reals are multiples of one half, which binary holds exactly, so they can be compared with
  // plain equality.
  static void Fill(RadiositySettings& r, Element* light, Element* group) {
    r.outputFolder = Atlas::FS_Locator("/scenes/hall.rad");
    // The second entry has no element on purpose: it has to come back as a null entry in its place
    // and not be dropped.
    r.lights = {{1, light, 0}, {0, nullptr, 0}};
    r.objects = {{5, 1, 0, group, 0}};
    r.resultName.Set("Hall");
    r.reloadMode = 7;
    r.reloadInterval = 0.25f;
    // A negative id shows that the sign survives the file.
    r.solutionId = 3, r.nextObjectId = -9;
    RadiositySolutionOptions& o = r.options;
    o.method = 10, o.timeLimit = 11, o.visibility = 12, o.quadLevel = 13, o.scheduledIterations = 14;
    o.bestLevels = 15;
    o.oppositeOffset = 0.5, o.colourOpacity = 1.0, o.visibilityError = 1.5, o.patchSubdivisions = 2.0;
    o.elementSubdivisions = 2.5, o.error = 3.0, o.formFactorError = 3.5, o.areaError = 4.0;
    r.enabled = 1;
    r.lightsSolved = 0;
  }
};

TEST_F(RadiosityChunksTest, EveryFieldIsSavedAndOpenedAndItsEntriesFindTheirElements) {
  Element* light = Add(kKindLight);
  Element* group = Add(kKindGroup);
  RadiositySettings r;
  Fill(r, light, group);
  Strm_MemoryStream body;
  Body(r, body);
  RadiositySettings read;
  ReadRadiositySettings(body, &read, body.Size());
  // Must follow the read: until this call the entries hold only the numbers from the file, not
  // pointers.
  ResolveRadiosityEntries(&read);
  EXPECT_STREQ(read.outputFolder.Leaf().CString(), "hall.rad");
  ASSERT_EQ(read.lights.size(), 2u);
  EXPECT_EQ(read.lights[0].element, light);
  EXPECT_EQ(read.lights[0].exported, 1);
  EXPECT_EQ(read.lights[1].element, nullptr);
  EXPECT_EQ(read.lights[1].exported, 0);
  ASSERT_EQ(read.objects.size(), 1u);
  EXPECT_EQ(read.objects[0].element, group);
  EXPECT_EQ(read.objects[0].objectId, 5);
  EXPECT_EQ(read.objects[0].exported, 1);
  EXPECT_EQ(read.objects[0].keepOwnGeometry, 0);
  EXPECT_STREQ(read.resultName.CString(), "Hall");
  EXPECT_EQ(read.reloadMode, 7);
  EXPECT_EQ(read.reloadInterval, 0.25f);
  EXPECT_EQ(read.nextObjectId, -9);
  EXPECT_EQ(read.options.bestLevels, 15);
  EXPECT_EQ(read.options.areaError, 4.0);
  EXPECT_EQ(read.enabled, 1);
  EXPECT_EQ(read.lightsSolved, 0);
  Strm_MemoryStream again;
  Body(read, again);
  // Writing the read settings again covers the saved fields that have no check of their own above,
  // such as solutionId and timeLimit: one lost in reading changes the second body.
  EXPECT_EQ(Bytes(body), Bytes(again));
  Strm_MemoryStream none;
  // Null settings write no bytes at all, not even an empty FORM.
  WriteRadiositySettings(none, nullptr);
  EXPECT_EQ(none.Size(), 0u);
}

// The settings come before the element lists: the entries stay numbers until
// the elements are read, and an index past them reads as none.
TEST_F(RadiosityChunksTest, EntriesReadBeforeTheirElementsResolveLater) {
  Element* light = Add(kKindLight);
  Element* second = Add(kKindLight);
  RadiositySettings r;
  // Listed against the order of creation, so the first entry is saved with place 2 and the second
  // with place 1. Entries resolved by their own position in the list would come out swapped.
  r.lights = {{1, second, 0}, {1, light, 0}};
  Strm_MemoryStream body;
  Body(r, body);
  // The pointers in r are stale from here on; only the saved bytes are used.
  ElementList_DeleteAll();
  RadiositySettings read;
  ReadRadiositySettings(body, &read, body.Size());
  // The new lights take places 1 and 2, so the entry saved with 2 finds the later one although
  // neither existed when the body was read.
  Element* first = Add(kKindLight);
  Element* later = Add(kKindLight);
  ResolveRadiosityEntries(&read);
  EXPECT_EQ(read.lights[0].element, later);
  EXPECT_EQ(read.lights[1].element, first);
  ElementList_DeleteAll();
  // The first read left the stream at its end, so the same body has to be rewound for a second
  // one.
  body.SetPosition(0);
  ReadRadiositySettings(body, &read, body.Size());
  // Now there is one light only: place 2 lies past the end and has to give null, not the nearest
  // light.
  Add(kKindLight);
  ResolveRadiosityEntries(&read);
  EXPECT_EQ(read.lights[0].element, nullptr) << "its light was deleted";
}

TEST_F(RadiosityChunksTest, TheJobNameFillsItsFieldAndTheCountIsAFloat) {
  RadiositySettings r;
  r.resultName.Set("");
  // The field has a fixed size of 256 bytes, so an empty name is a zero length byte followed by
  // 255 zero bytes.
  EXPECT_EQ(ChunkOf(r, "jnam"), std::vector<std::uint8_t>(256, 0)) << "an empty name";
  // 255 characters are the most a length byte can state, and with that byte they fill the field
  // exactly: 1 + 255 = 256. No room is left for a terminator, so the reader has to go by the
  // length.
  r.resultName.Set(std::string(255, 'j').c_str());
  const std::vector<std::uint8_t> full = ChunkOf(r, "jnam");
  ASSERT_EQ(full.size(), 256u);
  EXPECT_EQ(full[0], 255);
  EXPECT_EQ(full[255], 'j');
  r.reloadMode = 7;
  // 7 is 1.75 times 2 to the power 2, which is 0x40E00000 as a 32-bit float, stored with its high
  // byte first.
  EXPECT_EQ(ChunkOf(r, "jupy"), (std::vector<std::uint8_t>{0x40, 0xE0, 0, 0}));
  Strm_MemoryStream body;
  Body(r, body);
  RadiositySettings read;
  ReadRadiositySettings(body, &read, body.Size());
  EXPECT_EQ(read.reloadMode, 7);
  EXPECT_EQ(std::string(read.resultName.CString()), std::string(255, 'j'));
}

// The settings outlive the scene (a new project, a deleted light): an entry
// whose element has gone is saved as no element, never read through.
TEST_F(RadiosityChunksTest, EntriesOfElementsGoneFromTheSceneSaveAsNoElement) {
  Element* kept = Add(kKindLight);
  Element* gone = Add(kKindLight);
  Element* group = Add(kKindGroup);
  RadiositySettings r;
  r.lights = {{1, gone, 0}, {1, kept, 0}};
  r.objects = {{5, 1, 0, group, 0}};
  // r is not told of the deletions and keeps both old addresses. The writer can only look them up
  // among the elements still listed.
  ElementList_Remove(gone);
  Element_Delete(gone);
  ElementList_Remove(group);
  Element_Delete(group);
  // A reference is two big-endian words, kind and place; no element is zero in both.
  const std::vector<std::uint8_t> none = {0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<std::uint8_t> lights = ChunkOf(r, "litl");
  // The FORM's type, then per entry its header, version and reference.
  ASSERT_EQ(lights.size(), 4u + 2u * 24u);
  // The first reference starts at 4 (FORM type) + 8 (entry header) + 4 (version) = 16. Entries are
  // 24 bytes apart, so the second one starts at 40.
  EXPECT_EQ(std::vector<std::uint8_t>(lights.begin() + 16, lights.begin() + 24), none) << "the deleted light";
  EXPECT_EQ(std::vector<std::uint8_t>(lights.begin() + 40, lights.begin() + 48),
            (std::vector<std::uint8_t>{0, 0, 0, std::uint8_t(kKindLight), 0, 0, 0, 1}))
      << "the light still there keeps its place";
  const std::vector<std::uint8_t> objects = ChunkOf(r, "objl");
  ASSERT_EQ(objects.size(), 4u + 32u);
  // An object entry has one more word ahead of its reference than a light entry, hence 20 and not
  // 16.
  EXPECT_EQ(std::vector<std::uint8_t>(objects.begin() + 20, objects.begin() + 28), none) << "the deleted group";
}

// 'jupy' holds a whole count as a float: one no count can be (not finite, or
// past the count's range) is damage, and the settings stay as they were.
TEST_F(RadiosityChunksTest, ACountFloatNoCountCanBeIsRefused) {
  // 3e9 lies above 2147483647, the largest signed 32-bit number, and -3e9 below the smallest. C++
  // leaves the conversion of a float to an integer that cannot hold it undefined, so the range has
  // to be tested before converting.
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3e9f,
                          -3e9f}) {
    Strm_MemoryStream s;
    Strm_MemoryStream value;
    Atlas::Strm_WriteFloat(value, bad);
    WriteChunk(s, "jupy", std::vector<std::uint8_t>(value.Data(), value.Data() + value.Size()));
    s.SetPosition(0);
    RadiositySettings read;
    read.reloadMode = 4;
    EXPECT_THROW(ReadRadiositySettings(s, &read, s.Size()), Atlas::Strm_FormatErrorX) << bad;
    EXPECT_EQ(read.reloadMode, 4) << bad;
  }
}

TEST_F(RadiosityChunksTest, AnEmptyOutputFolderWritesNoFormAndReadingKeepsTheOldOne) {
  RadiositySettings r;
  EXPECT_FALSE(Has(r, "file"));
  EXPECT_FALSE(Has(r, "litl")) << "no lights";
  EXPECT_FALSE(Has(r, "objl")) << "no objects";
  Strm_MemoryStream body;
  Body(r, body);
  RadiositySettings read;
  // With no 'file' FORM in the body nothing replaces this folder, so reading into used settings
  // cannot clear it.
  read.outputFolder = Atlas::FS_Locator("/scenes/kept.rad");
  ReadRadiositySettings(body, &read, body.Size());
  EXPECT_STREQ(read.outputFolder.Leaf().CString(), "kept.rad");
}

TEST_F(RadiosityChunksTest, AnOlderSolverRecordKeepsTheFifthRealForTheFourth) {
  Strm_MemoryStream s;
  std::vector<std::uint8_t> v1 = Be32(1);
  Strm_MemoryStream values;
  const auto i = [&](std::uint32_t n) { Atlas::Strm_Write32(values, n); };
  const auto d = [&](double x) { Atlas::Strm_WriteDouble(values, x); };
  // The record has no field names, so the order of these calls is its layout: six 4-byte words and
  // seven 8-byte reals, 80 bytes after the version word. The current options have eight reals; 99
  // stands in the fourth place.
  i(1), d(1), d(2), i(2), i(3), d(3), i(4), d(99), d(6), d(7), d(8), i(5), i(6);
  v1.insert(v1.end(), values.Data(), values.Data() + values.Size());
  WriteChunk(s, "seaa", v1);
  RadiositySettings read;
  // Set before the read because an older record fills patchSubdivisions from the value
  // elementSubdivisions already has, here 55, and discards the stored 99.
  read.options.elementSubdivisions = 55;
  s.SetPosition(0);
  ReadRadiositySettings(s, &read, s.Size());
  EXPECT_EQ(read.options.patchSubdivisions, 55) << "the dropped value is not kept";
  EXPECT_EQ(read.options.error, 6);
  // This 6 is the closing word i(6); the one checked above for error is the real d(6).
  EXPECT_EQ(read.options.bestLevels, 6);
  // Another version: only its version word is read.
  Strm_MemoryStream other;
  // The body ends right after the version word, so a reader that went on to the fields would run
  // out of bytes. The values of the earlier read have to stand.
  WriteChunk(other, "seaa", Be32(3));
  other.SetPosition(0);
  ReadRadiositySettings(other, &read, other.Size());
  EXPECT_EQ(read.options.error, 6);
}

TEST_F(RadiosityChunksTest, ABodyCutAtEveryByteReadsOrChangesNothing) {
  Element* light = Add(kKindLight);
  Element* group = Add(kKindGroup);
  RadiositySettings r;
  Fill(r, light, group);
  Strm_MemoryStream body;
  Body(r, body);
  RadiositySettings read;
  ReadEveryCut(
      body,
      [&](Strm_MemoryStream& cut, std::uint32_t n) {
        // The same settings serve for every cut, so the name is set again each time; otherwise a
        // cut that did read would leave its own name for the next check.
        read.resultName.Set("untouched");
        try {
          ReadRadiositySettings(cut, &read, n);
        } catch (...) {
          // The check has to sit in the handler, while the failed read's target can still be seen,
          // and the exception is then passed on to the caller.
          EXPECT_STREQ(read.resultName.CString(), "untouched") << "cut at " << n;
          throw;
        }
      },
      [] {});
}

}  // namespace
