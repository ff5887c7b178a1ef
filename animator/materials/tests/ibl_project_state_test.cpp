// What image-based lighting keeps in a project's 'env2' body, and bodies
// that do not hold what they claim.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "animator/files/project_forms.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ibl_project_state.h"
#include "animator/scene/ibl_light_set.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

namespace {

// Copies the whole content, wherever the stream's position stands, so a stream that has just been
// read can still be compared in full.
std::vector<std::uint8_t> Bytes(Atlas::Strm_MemoryStream& s) { return {s.Data(), s.Data() + s.GetSize()}; }

// The state and the remembered header are shared by the whole program and handed out by reference.
// The fixture keeps copies and puts them back, so no test sees another's values.
class IBLProjectStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_ = IBLState();
    keptHeader_ = RememberedIBLHeader();
    // With no IBL light set in the scene, the writer stores position 0, which the expected bytes
    // rely on.
    SetIBLLightSet(nullptr);
  }
  void TearDown() override {
    IBLState() = kept_;
    RememberedIBLHeader() = keptHeader_;
  }
  IBLProjectState kept_;
  CFileIBL keptHeader_;
};

TEST_F(IBLProjectStateTest, TheBodyIsVersionPositionByteWordAndTheHeaderAndReadsBack) {
  IBLState().showEmptyCategories = 7;  // any non-zero byte is written as 1
  IBLState().reserved = 0x01020304;
  RememberedIBLHeader().FindEntry("Header", "Author")->SetText("Ada");
  Atlas::Strm_MemoryStream body;
  WriteIBLProjectState(body);

  Atlas::Strm_MemoryStream header;
  RememberedIBLHeader().WriteState(header);
  // Numbers are stored with the high byte first: four bytes of version 1, four of position 0, one
  // byte for the flag, then the word 0x01020304 as 1, 2, 3, 4. The header follows directly after
  // these 13 bytes.
  std::vector<std::uint8_t> expected = {0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 2, 3, 4};
  const std::vector<std::uint8_t> headerBytes = Bytes(header);
  expected.insert(expected.end(), headerBytes.begin(), headerBytes.end());
  EXPECT_EQ(Bytes(body), expected) << "no IBL light set stores position 0";

  // State and author are changed before reading, so the values expected below can come only from
  // the body.
  IBLState() = IBLProjectState();
  RememberedIBLHeader().FindEntry("Header", "Author")->SetText("Bo");
  // Writing left the position at the end; without going back to the start the read would find no
  // data.
  body.SetPosition(0);
  ReadIBLProjectState(body);
  EXPECT_EQ(IBLState().showEmptyCategories, 1);
  EXPECT_EQ(IBLState().reserved, 0x01020304);
  // The position is optional, and a stored 0 counts as a value, unlike the empty state checked in
  // the tests below.
  EXPECT_EQ(IBLState().storedLightSetPosition, 0);
  EXPECT_EQ(RememberedIBLHeader().FindEntry("Header", "Author")->Text(), "Ada");

  Atlas::Strm_MemoryStream again;
  WriteIBLProjectState(again);
  EXPECT_EQ(Bytes(again), Bytes(body)) << "read and written again, the same bytes";
}

TEST_F(IBLProjectStateTest, AHeaderClaimingMoreThanTheBodyHoldsFailsTheReadAndChangesNothing) {
  IBLState().reserved = 5;
  RememberedIBLHeader().FindEntry("Header", "Author")->SetText("Ada");
  // Version, position 2, the byte, the word, then one section whose name
  // claims 2^31 bytes.
  const std::vector<std::uint8_t> bytes = {0, 0, 0, 1, 0, 0, 0, 2, 1, 0, 0, 0, 9,
                                           0, 0, 0, 1, 0x80, 0, 0, 0, 'H', 'e'};
  Atlas::Strm_MemoryStream body;
  body.Write(bytes.data(), std::uint32_t(bytes.size()));
  body.SetPosition(0);
  // The claimed length is 0x80000000, but only two bytes follow, so the read must end in the
  // end-of-data exception.
  EXPECT_THROW(ReadIBLProjectState(body), Atlas::FS_EndOfDataX);
  // The word 9 and position 2 come before the broken header and can be read without trouble. They
  // must still not arrive, so nothing may be assigned until the whole body has been read.
  EXPECT_EQ(IBLState().reserved, 5);
  EXPECT_FALSE(IBLState().storedLightSetPosition.has_value());
  EXPECT_EQ(RememberedIBLHeader().FindEntry("Header", "Author")->Text(), "Ada");
}

TEST_F(IBLProjectStateTest, AnEmptyGroupKeepsTheStateAndABodyCutAnywhereChangesNothing) {
  IBLState().reserved = 5;
  IBLState().showEmptyCategories = 0;
  RememberedIBLHeader().FindEntry("Header", "Author")->SetText("Ada");
  IBLProjectState_Register();
  const ProjectFormReader* reader = ProjectForms_Reader(Atlas::MakeFourCC("env2"));
  // An ASSERT, because the reader is dereferenced just below.
  ASSERT_NE(reader, nullptr);
  Atlas::Strm_MemoryStream empty;
  EXPECT_NO_THROW((*reader)(empty, 0, ProjectReadContext{})) << "earlier versions wrote the group empty";
  EXPECT_EQ(IBLState().reserved, 5);
  EXPECT_FALSE(IBLState().storedLightSetPosition.has_value());

  // The body is written with 9, 1 and Bo, and the state is then set to 5, 0 and Ada. All three
  // differ, so a partly applied read shows in whichever field it reached.
  IBLState().reserved = 9;
  IBLState().showEmptyCategories = 1;
  RememberedIBLHeader().FindEntry("Header", "Author")->SetText("Bo");
  Atlas::Strm_MemoryStream whole;
  WriteIBLProjectState(whole);
  const std::vector<std::uint8_t> bytes = Bytes(whole);
  IBLState().reserved = 5;
  IBLState().showEmptyCategories = 0;
  RememberedIBLHeader().FindEntry("Header", "Author")->SetText("Ada");
  // The cuts run from one byte to one short of the whole. Length 0 is the accepted empty group
  // above, and the full length would read successfully.
  for (std::size_t n = 1; n < bytes.size(); ++n) {
    Atlas::Strm_MemoryStream cut;
    cut.Write(bytes.data(), std::uint32_t(n));
    cut.SetPosition(0);
    EXPECT_THROW(ReadIBLProjectState(cut), Atlas::FS_EndOfDataX) << n;
    EXPECT_EQ(IBLState().reserved, 5) << n;
    EXPECT_EQ(IBLState().showEmptyCategories, 0) << n;
    EXPECT_EQ(RememberedIBLHeader().FindEntry("Header", "Author")->Text(), "Ada") << n;
  }
  // The registration is program-wide too, and the fixture does not undo it.
  ProjectForms_Unregister(Atlas::MakeFourCC("env2"));
}

}  // namespace
