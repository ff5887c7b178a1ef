// The renderer entry: job record checks, preferences, budget and tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "base/byte_order.h"
#include "control_file_builder.h"
#include "job_record_fixture.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer_fixture.h"

namespace {

// Puts a preferences file into the renderer's home for tests built on a job record. The record is
// a plain byte block: tests set its fields by offset in little-endian order and read the outcome
// back with Field.
class CameraMainTest : public JobRecordTest {
 protected:
  void WritePreferences(const std::string& text) {
    // The stream does not create missing folders; without this step the write would fail silently
    // and the test would run on defaults.
    std::filesystem::create_directories(Home() + "TW Resources");
    std::ofstream(Home() + "TW Resources/CameraPreferences.txt") << text;
  }
};

TEST_F(CameraMainTest, ARecordOfAnotherVersionIsRefused) {
  Atlas::StoreLE32(record_.data() + kHRVersion, 2);
  EXPECT_EQ(CameraMain(record_.data()), 0);
  EXPECT_EQ(Field(kHRErrorNumber), 3);
  EXPECT_EQ(static_cast<std::uint32_t>(Field(kHRErrorModule)), Atlas::MakeFourCC("CMRA"));
  EXPECT_EQ(Field(kHRErrorKind), -1);
  // The error text starts with its length byte, so the string is built from text + 1 with text[0]
  // characters rather than up to a terminator.
  const unsigned char* text = record_.data() + kHRErrorText;
  EXPECT_NE(std::string(reinterpret_cast<const char*>(text + 1), text[0]).find("Error value: 2"), std::string::npos);
}

// A result of 0 alone does not tell a refused record from a job with nothing to do: the refusal
// also records error 3, while here the error number stays 0.
TEST_F(CameraMainTest, WithoutAControlFileTheResultIs0AndNothingIsRecorded) {
  EXPECT_EQ(CameraMain(record_.data()), 0);
  EXPECT_EQ(Field(kHRErrorNumber), 0);
  EXPECT_EQ(Field(kHRAbortRequest), 0);
  // A named control file that is missing does not fall back to the default one.
  ControlJobFile file;
  file.commands.Text("QUIT");
  WriteBytes(Home() + "Radeda.ccn", file.Bytes());
  SetPath(kHRControlFileBuffer, Scratch() + "missing.ccn");
  EXPECT_EQ(CameraMain(record_.data()), 0);
  EXPECT_TRUE(Exists(Home() + "Radeda.ccn"));
  SetPath(kHRControlFileBuffer, "");
  // Now the default file is run and removed. That removal is what makes the earlier Exists check
  // meaningful: a file still present was not run.
  EXPECT_EQ(CameraMain(record_.data()), 1);
  EXPECT_FALSE(Exists(Home() + "Radeda.ccn"));
}

TEST_F(CameraMainTest, AMissingControlFileIsNotTakenFromTheRendererFolder) {
  // Another job's file of the same name beside the renderer.
  ControlJobFile file;
  file.commands.Text("QUIT");
  const std::vector<std::uint8_t> namesake = file.Bytes();
  WriteBytes(Home() + "job.ccn", namesake);
  SetPath(kHRControlFileBuffer, Scratch() + "jobs/job.ccn");
  EXPECT_EQ(CameraMain(record_.data()), 0);
  // Comparing the bytes catches a namesake that was rewritten as well as one that was run and
  // deleted.
  EXPECT_EQ(ReadBytes(Home() + "job.ccn"), namesake);
}

// The result is 1 even for a damaged file, so the failure shows only in the error fields. The
// lengths cover both extremes: 0xFFFFFFFF would wrap if added to a position in 32 bits, and 1000
// exceeds the ten bytes that follow.
TEST_F(CameraMainTest, AControlFileThatEndsBadlyIsKept) {
  struct Case {
    const char* name;
    void (*add)(ByteWriter&);
    std::int32_t code;
  } cases[] = {
      {"no QUIT", [](ByteWriter& w) { AddMessage(w, "and then nothing"); }, 54},
      {"message past the end", [](ByteWriter& w) { w.Text("MESG").BE32(0xFFFFFFFF).Text("QUIT"); }, 55},
      {"message cut short", [](ByteWriter& w) { w.Text("MESG").BE32(1000).Text("ten bytes."); }, 55},
  };
  for (const Case& c : cases) {
    ControlJobFile file;
    c.add(file.commands);
    WriteBytes(Home() + "Radeda.ccn", file.Bytes());
    // The record is shared by the cases. Without this reset the 55 left by the second case could
    // let the third pass without reporting anything.
    Atlas::StoreLE32(record_.data() + kHRErrorNumber, 0);
    EXPECT_EQ(CameraMain(record_.data()), 1) << c.name;
    EXPECT_EQ(Field(kHRErrorNumber), c.code) << c.name;
    EXPECT_EQ(static_cast<std::uint32_t>(Field(kHRErrorModule)), Atlas::MakeFourCC("CTRL")) << c.name;
    EXPECT_TRUE(Exists(Home() + "Radeda.ccn")) << c.name;
  }
}

// The clamps depend on the value: RTBSP 2 rises to 3 but -1 is kept, and BLOCKSIZE 0 gives the
// default, 100 rises to 1024 and -5 is kept. A key counts only at the start of a line, and the
// last of repeated keys wins.
TEST_F(CameraMainTest, PreferencesAreReadCaseBlindWithTheirClamps) {
  struct Case {
    const char* text;
    std::int32_t recursion, bsp, block;
    bool shadow;
  } cases[] = {
      {"", 10, 10, 1048576, true},
      {"rtshadow 0\n", 10, 10, 1048576, false},
      {"RTRECURSION 0\nRTBSP 2\nBLOCKSIZE 0\n", 1, 3, 1048576, true},
      {"BLOCKSIZE 100\n", 10, 10, 1024, true},
      {"BLOCKSIZE -5\nRTBSP -1\n", 10, -1, -5, true},
      {"UNKNOWN 5 RTBSP 9\nRTBSP 7\n", 10, 7, 1048576, true},
      {"RTBSP 4\nRTBSP 5\n", 10, 5, 1048576, true},
  };
  for (const Case& c : cases) {
    WritePreferences(c.text);
    // Each call must start again from the defaults: the third case leaves a recursion of 1, yet
    // the fourth, which does not name it, expects 10.
    GetCameraPreferences(64u << 20);
    const CameraPreferences& p = RendererPreferences();
    EXPECT_EQ(p.rtRecursion, c.recursion) << c.text;
    EXPECT_EQ(p.rtBSP, c.bsp) << c.text;
    EXPECT_EQ(p.blockSize, c.block) << c.text;
    EXPECT_EQ(p.rtShadow, c.shadow) << c.text;
    EXPECT_FALSE(UEAborted()) << c.text << ErrorId();
  }
}

// The budget is set even when the file is skipped, and skipping is no error: rtBSP keeps its
// default 10 instead of the 7 in the file.
TEST_F(CameraMainTest, ASmallBudgetLeavesThePreferencesUnread) {
  WritePreferences("RTBSP 7\n");
  GetCameraPreferences(400000);
  std::uint64_t budget = 0, charged = 0, requested = 0, count = 0;
  GetMemoryStats(&budget, &charged, &requested, &count);
  EXPECT_EQ(budget, 400000u);
  EXPECT_EQ(RendererPreferences().rtBSP, 10);
  EXPECT_FALSE(UEAborted());
  EXPECT_EQ(ErrorId(), "none");
}

TEST_F(CameraMainTest, TheHostSideCapsTheBudget) {
  // 3 GiB is 3221225472 bytes, above the expected cap of 2044723200, so the limit asked for cannot
  // pass through unchanged.
  Atlas::StoreLE64(record_.data() + kHRMemoryLimit, 3ull << 30);
  EXPECT_TRUE(InitCameraHost(record_.data(), nullptr));
  std::uint64_t budget = 0, charged = 0, requested = 0, count = 0;
  GetMemoryStats(&budget, &charged, &requested, &count);
  EXPECT_EQ(budget, 2044723200u);
}

// Levels 1 to 254 occur once and 255 twice, which makes 256 entries. The first row shows the
// nesting: its second four values are the first four plus 8.
TEST_F(CameraMainTest, TheDitherMatrixHoldsEveryLevelOnce) {
  FillDitherMatrix();
  const std::uint32_t row0[8] = {1, 129, 33, 161, 9, 137, 41, 169};
  const std::uint32_t row1[4] = {193, 65, 225, 97};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(DitherMatrix[0][c], row0[c]);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(DitherMatrix[1][c], row1[c]);
  int count255 = 0;
  std::vector<int> seen(257, 0);
  for (auto& row : DitherMatrix)
    for (std::uint32_t v : row) {
      // This must be an ASSERT because v indexes seen on the next line; a larger value would write
      // outside the vector.
      ASSERT_LE(v, 255u);
      ++seen[v];
      count255 += v == 255;
    }
  EXPECT_EQ(count255, 2);
  for (int v = 1; v < 255; ++v) EXPECT_EQ(seen[v], 1) << v;
}

TEST_F(CameraMainTest, TheRandomTableIsTheSameInEveryJob) {
  ControlJobFile file;
  file.commands.Text("QUIT");
  WriteBytes(Home() + "Radeda.ccn", file.Bytes());
  ASSERT_EQ(CameraMain(record_.data()), 1);
  // The table is global and the second job may fill it again, so the first job's values are copied
  // out for the comparison.
  std::vector<float> first(RandomFractionTable, RandomFractionTable + 256);
  // A job that succeeds deletes its control file, so the second run needs it written again.
  WriteBytes(Home() + "Radeda.ccn", file.Bytes());
  ASSERT_EQ(CameraMain(record_.data()), 1);
  EXPECT_EQ(std::vector<float>(RandomFractionTable, RandomFractionTable + 256), first);
  for (float f : first) {
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 1.0f);
  }
  EXPECT_FLOAT_EQ(ByteToUnitTable[255], 1.0f);
}

}  // namespace
