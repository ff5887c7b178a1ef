// The workspace chunks of a project read from damaged bytes: every cut of a
// written body, sizes past the data and names no field holds.  A read either
// takes the body or raises a read error with nothing changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "animator/files/layout_state_chunks.h"
#include "animator/files/project_preferences.h"
#include "base/field_chart.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"
#include "base/fw_string.h"
#include "base/platform_text.h"

using Atlas::Strm_MemoryStream;

namespace {

// Stands in for the scene side of the preferences. It counts the calls to apply them and carries
// one time marker, so the written body has a marker block that can be cut.
class Owners : public ProjectPreferenceServices {
 public:
  void GatherPreferences(ProjectPreferences&) override {}
  void ApplyPreferences(const ProjectPreferences&) override { ++applied; }
  bool KeepOwnColours() override { return false; }
  // A count of 1 and one value, eight bytes in all.
  void WriteTimeMarkers(Atlas::Strm_Stream& s) override {
    Atlas::Strm_Write32(s, 1);
    Atlas::Strm_Write32(s, 250);
  }
  void ReadTimeMarkers(Atlas::Strm_Stream& s, std::uint32_t size) override {
    // As the marker list does: its count proved against the bytes.
    const std::uint32_t count = Atlas::Strm_Read32(s);
    // The product is taken in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits
    // and pass. With the block written above, 1 * 4 against 8 - 4 is accepted.
    if (std::uint64_t(count) * 4 > size - 4) throw Atlas::Strm_FormatErrorX();
    for (std::uint32_t i = 0; i < count; ++i) Atlas::Strm_Read32(s);
  }
  int applied = 0;
};

std::string LabelName(int n) {
  FWDynamicString name;
  Label_GetName(n, name);
  return name.CString();
}

std::vector<std::uint8_t> Bytes(Strm_MemoryStream& m) { return {m.Data(), m.Data() + m.Size()}; }

// Reads the first `held` bytes of `body` as a body of `claimed` bytes; true
// when it raised a read error.
template <typename ReadFn>
bool ReadsAsError(const std::vector<std::uint8_t>& body, std::uint32_t held, std::uint32_t claimed, ReadFn read) {
  // Exactly the bytes held, on the heap, so that a read past them is caught.
  std::vector<std::uint8_t> cut(body.begin(), body.begin() + held);
  // The stream has `held` bytes while the reader is told `claimed`, so the two can disagree as in
  // a damaged file.
  Strm_MemoryStream in(cut.data(), std::uint32_t(cut.size()));
  try {
    read(in, claimed);
  } catch (const Atlas::FS_Exception&) {
    // Only the file exceptions count as a read error. Anything else leaves the function and fails
    // the test.
    return true;
  }
  return false;
}

// Preferences, field chart and label names are shared by the whole process, so they are set before
// each test, and the preferences and chart are reset after it.
class WorkspaceDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    ProjectPreferences_Current() = ProjectPreferences();
    FieldChart_Reset();
    for (int n = 0; n < kLabelCount; ++n) Label_SetName(n, FWDynamicString(("Label " + std::to_string(n)).c_str()));
    ProjectPreferenceOwners::Install(&owners);
  }
  void TearDown() override {
    // Removed here because the installed object is a member that dies with the fixture.
    ProjectPreferenceOwners::Install(nullptr);
    ProjectPreferences_Current() = ProjectPreferences();
    FieldChart_Reset();
  }
  Owners owners;
};

// Tries every cut length with three claimed sizes: the true one, one 64 bytes too large and one
// close to the 32-bit limit, where adding 16 already wraps to 0. A cut that ends between chunks
// may read well, but only with the true size.
TEST_F(WorkspaceDamage, APreferencesBodyCutAnywhereOrOverstatedChangesNothingOrReadsWhole) {
  // Both values differ from what the loop sets before each read, 10 lines and the name "Before",
  // so a body applied in part is noticed.
  ProjectPreferences_Current().gridA.lines = 77;
  Label_SetName(0, FWDynamicString("Kept name"));
  Strm_MemoryStream written;
  WriteProjectPreferences(written);
  const std::vector<std::uint8_t> body = Bytes(written);
  auto read = [](Atlas::Strm_Stream& s, std::uint32_t size) { ReadProjectPreferences(s, size, 4500); };
  for (std::uint32_t held = 0; held <= body.size(); ++held) {
    SCOPED_TRACE(held);
    for (std::uint32_t claimed : {held, held + 64, 0xFFFFFFF0u}) {
      // Put back on each pass, since a read that succeeded has changed the state.
      ProjectPreferences_Current() = ProjectPreferences();
      Label_SetName(0, FWDynamicString("Before"));
      owners.applied = 0;
      if (ReadsAsError(body, held, claimed, read)) {
        EXPECT_EQ(ProjectPreferences_Current().gridA.lines, 10);
        EXPECT_EQ(LabelName(0), "Before");
        EXPECT_EQ(owners.applied, 0);
      } else {
        EXPECT_EQ(claimed, held);
      }
    }
  }
  ProjectPreferences_Current() = ProjectPreferences();
  // Shows that the uncut body does carry the new values, without which the checks above would
  // prove little.
  EXPECT_FALSE(ReadsAsError(body, std::uint32_t(body.size()), std::uint32_t(body.size()), read));
  EXPECT_EQ(ProjectPreferences_Current().gridA.lines, 77);
  EXPECT_EQ(LabelName(0), "Kept name");
}

TEST_F(WorkspaceDamage, LongAndBrokenLabelNamesReadAsTextTheFieldHolds) {
  // The field holds 31 bytes. The last case fills 30 with letters, so only the first of the three
  // bytes of the next character fits, and the name must end before it.
  const struct {
    const char* name;
    std::string stored;
  } cases[] = {
      {"300 characters", std::string(300, 'n')},
      {"300 two-byte characters", [] {
         std::string s;
         for (int i = 0; i < 300; ++i) s += "\xC3\xA9";
         return s;
       }()},
      {"bytes of no UTF-8", "\xFF\xFE\xE9t\xE9"},
      {"a character cut by the field", std::string(30, 'a') + "\xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Strm_MemoryStream body;
    {
    ChunkScope labels(body, Atlas::MakeFourCC("labn"));
    // The word is the last label's index, one less than the number of names that follow.
    Atlas::Strm_Write32(body, kLabelCount - 1);
    for (int n = 0; n < kLabelCount; ++n) {
      // The field written by hand: the length byte may claim more than it holds.
      const std::uint32_t length = std::uint32_t(std::min<std::size_t>(c.stored.size(), 255));
      Atlas::Strm_Write8(body, std::uint8_t(length));
      for (std::uint32_t i = 0; i < 31; ++i) Atlas::Strm_Write8(body, i < c.stored.size() ? c.stored[i] : 0);
    }
    labels.Complete();
    }
    std::vector<std::uint8_t> bytes = Bytes(body);
    Strm_MemoryStream in(bytes.data(), std::uint32_t(bytes.size()));
    ReadProjectPreferences(in, std::uint32_t(bytes.size()), 4500);
    const std::string name = LabelName(0);
    EXPECT_LE(name.size(), 31u);
    // Converting to UTF-16 and back changes a name with a broken or half character, so equality
    // proves it whole.
    EXPECT_EQ(FWUtf16ToUtf8(FWUtf8ToUtf16(name)), name) << "not whole UTF-8";
    // Saved and read again, the name stays as it was.
    Strm_MemoryStream first;
    WriteProjectPreferences(first);
    std::vector<std::uint8_t> again = Bytes(first);
    Strm_MemoryStream in2(again.data(), std::uint32_t(again.size()));
    ReadProjectPreferences(in2, std::uint32_t(again.size()), 4500);
    EXPECT_EQ(LabelName(0), name);
    Strm_MemoryStream second;
    WriteProjectPreferences(second);
    // The second save must match the first byte for byte, so the repair of a name happens once and
    // then holds.
    EXPECT_EQ(Bytes(second), again);
  }
}

// Serves as the window's own state and as the base of the saved one. The rows lie side by side,
// row 3 having 200 to 300, and only row 3 is real.
LayoutStateRecord SixRows() {
  LayoutStateRecord s;
  s.subViews = {18, 18, 3, 1};
  s.columnValue = 62;
  s.version = 201;
  for (std::int16_t id = 1; id <= 6; ++id) {
    LayoutStateRow row;
    row.id = id;
    row.flag = true;
    row.rect = FWRect(100 * (id - 1), 20, 100 * id, 300);
    row.model.real = id == 3;
    row.model.b = 100, row.model.extent = 10;
    s.rows.push_back(row);
  }
  return s;
}

// The saved state differs from the window's in its sub views and in row 3, so a state taken over
// in part shows. A failed read must leave 18, 0 and 201 as they were.
TEST(LayoutStateDamage, AStateCutAnywhereOrOverstatedLeavesTheWindowsOwn) {
  LayoutStateRecord saved = SixRows();
  saved.subViews = {5, 6, 7, 8};
  saved.rows[2].model.a = 42;
  Strm_MemoryStream written;
  WriteLayoutState(written, saved);
  // Past 'FORM', its size and 'pjww'.
  const std::vector<std::uint8_t> form = Bytes(written);
  // Skips three words of 4 bytes, so the reader gets the body alone.
  const std::vector<std::uint8_t> body(form.begin() + 12, form.end());
  for (std::uint32_t held = 0; held <= body.size(); ++held) {
    SCOPED_TRACE(held);
    for (std::uint32_t claimed : {held, held + 64, 0xFFFFFFF0u}) {
      // A fresh state on each pass, as the reader writes into it.
      LayoutStateRecord state = SixRows();
      const bool failed = ReadsAsError(body, held, claimed, [&](Atlas::Strm_Stream& s, std::uint32_t size) {
        ReadLayoutState(s, state, size, 4500);
      });
      if (failed) {
        EXPECT_EQ(state.subViews[0], 18);
        EXPECT_EQ(state.rows[2].model.a, 0);
        EXPECT_EQ(state.version, 201);
      } else {
        EXPECT_EQ(claimed, held);
      }
    }
  }
}

}  // namespace
