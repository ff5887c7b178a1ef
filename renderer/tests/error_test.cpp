/*
 * Drives the error reporter through its report calls and reads back the one record they leave:
 * kind, tag, code and a length-prefixed text. A recorded report raises the abort flag and keeps
 * later ones out until UEInitialize clears both, so a test that wants a second message resets in
 * between. File records come from UFGetPathFile and are handed back through UFReleaseFile once
 * their description has been compared.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <string>

#include "renderer/services/errors/UError.h"
#include "renderer_fixture.h"

namespace {

using ErrorTest = RendererTest;
const ModuleTag kCtrl = Atlas::MakeFourCC("CTRL");

TEST_F(ErrorTest, FirstReportOfAJobIsRecordedAndLaterOnesChangeNothing) {
  UEInternalError(kCtrl, 12, 7, nullptr);
  EXPECT_TRUE(UEAborted());
  EXPECT_EQ(ErrorId(), "CTRL 12");
  EXPECT_EQ(ErrorText(), "An internal error has been detected.  Library: CTRL  Error ID: 12  Error value: 7");
  UESystemError(Atlas::MakeFourCC("ANIO"), 9, 2, nullptr);
  EXPECT_EQ(ErrorId(), "CTRL 12");
  EXPECT_EQ(Error().kind, kUEInternal);
  UEInitialize();
  EXPECT_FALSE(UEAborted());
  EXPECT_EQ(Error().kind, 0);
  EXPECT_EQ(ErrorText(), "");
}

TEST_F(ErrorTest, QuietReportSetsTheAbortFlagAndRecordsNothing) {
  UESetQuiet(true);
  UEInternalError(kCtrl, 3, 1, nullptr);
  EXPECT_TRUE(UEAborted());
  EXPECT_EQ(Error().kind, 0);
  EXPECT_EQ(ErrorText(), "");
  // A trial restores both flags; the next real failure is recorded.
  UESetQuiet(false);
  // Lowered separately, since the quiet report above left the abort flag raised.
  UESetAborted(false);
  // The size needs more than 32 bits; cut to 32, it would print other digits.
  UEMemoryError(kCtrl, 4, 1234567890123LL, nullptr);
  EXPECT_EQ(Error().kind, kUEMemory);
  EXPECT_EQ(ErrorText(),
            "This application ran out of memory.  Library: CTRL  Error ID: 4  Allocation size: 1234567890123");
  EXPECT_TRUE(FreeMemoryInfoUpdated());
}

TEST_F(ErrorTest, TagZeroGivesTheFixedUserTexts) {
  UEInternalError(0, 1, 7, nullptr);
  EXPECT_EQ(ErrorText(),
            "This version of Radeda is not compatible with the version of the control file.  Please re-install "
            "Radeda.  Error ID: 1  Error value: 7");
  // These codes have no text of their own under tag zero, unlike code 1 above. The old contents of
  // the buffer must be replaced, not added to.
  for (int code : {0, 16, -1}) {
    PString text;
    PStrCToP("discarded", text);
    UEDescribeError(text, 0, code);
    EXPECT_EQ(std::string(CS(text)), "An unknown internal error has been reported.  Error ID: " + std::to_string(code));
  }
}

TEST_F(ErrorTest, ReporterLinesAndFileDescriptions) {
  UFFileRec* file = nullptr;
  UFGetPathFile("/data/scene.obj", &file);
  UEPluginError(Atlas::MakeFourCC("HOST"), 2, -5, PS("bad selector"), file);
  EXPECT_EQ(Error().kind, kUEPlugin);
  EXPECT_EQ(ErrorText(),
            "A plug-in or shader error has been detected.  Library: HOST  Error ID: 2  Error number: -5  Error "
            "description: bad selector  Plug-in: /data/scene.obj");
  UEInitialize();
  // A custom message is the given text followed directly by the path, with no library or ID, hence
  // the trailing space.
  UECustomError(kCtrl, 8, PS("Cannot read "), file);
  EXPECT_EQ(ErrorText(), "Cannot read /data/scene.obj");
  EXPECT_EQ(Error().kind, kUEInternal);
  UFReleaseFile(file);
}

TEST_F(ErrorTest, MessagesAreCutAt255Characters) {
  std::string path = "/" + std::string(280, 'p');
  UFFileRec* file = nullptr;
  UFGetPathFile(path.c_str(), &file);
  UESystemError(kCtrl, 1, 2, file);
  // Byte 0 holds the length, and one byte counts to 255 at most; the path alone has 281
  // characters.
  EXPECT_EQ(Error().text[0], 255);
  UFReleaseFile(file);
}

TEST_F(ErrorTest, LongPathIsDescribedByItsStartAndItsLastComponent) {
  std::string path = "/" + std::string(289, 'd') + "/" + "ninechars";
  ASSERT_EQ(path.size(), 300u);
  UFFileRec* file = nullptr;
  UFGetPathFile(path.c_str(), &file);
  std::string described = CS(UFDescribe(file));
  // 243 characters of the start, 3 dots and 9 of the last component make 255.
  EXPECT_EQ(described, path.substr(0, 243) + "..." + "ninechars");
  EXPECT_EQ(described.size(), 255u);
  UFReleaseFile(file);
}

TEST_F(ErrorTest, DescribeIntoACallersBuffer) {
  UFFileRec* file = nullptr;
  UFGetPathFile("/abcdefghijklmnopqrs", &file);  // 20 characters
  char buffer[8] = "xxxxxxx";
  std::uint32_t capacity = 0;
  // With 0 the call just reports the room needed, 20 characters and the terminator, and leaves the
  // buffer alone.
  UFDescribeC(file, 0, buffer, &capacity);
  EXPECT_EQ(capacity, 21u);
  EXPECT_STREQ(buffer, "xxxxxxx");
  // The capacity goes in as the buffer's room and comes back as the room needed: 5 holds four
  // characters and the terminator, yet 21 is returned.
  capacity = 5;
  UFDescribeC(file, 1, buffer, &capacity);
  EXPECT_STREQ(buffer, "/abc");
  EXPECT_EQ(capacity, 21u);
  capacity = 5;
  UFDescribeC(nullptr, 1, buffer, &capacity);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(capacity, 1u);
  UFReleaseFile(file);
}

TEST_F(ErrorTest, ConcurrentReportsRecordExactlyOneWholeReport) {
  for (int round = 0; round < 20; ++round) {
    UEInitialize();
#pragma omp parallel num_threads(8)
    {
      int n = omp_get_thread_num();
      // Code and value both carry the thread number, so a text mixed from two reports would not
      // match its own code.
      UEInternalError(Atlas::MakeFourCC("THRD"), 100 + n, n, nullptr);
    }
    UEErrorRecord e = Error();
    ASSERT_TRUE(UEAborted());
    ASSERT_GE(e.code, 100);
    std::string value = std::to_string(e.code - 100);
    EXPECT_EQ(std::string(CS(e.text)), "An internal error has been detected.  Library: THRD  Error ID: " +
                                           std::to_string(e.code) + "  Error value: " + value);
  }
}

}  // namespace
