/*
 * Checks that numeric file-system codes raise the right exception classes, that those classes
 * carry fixed names and reasons, and that failures become sentences shown to the user. The report
 * tests replace the user hooks with one that collects the sentences, so nothing reaches the
 * screen. An exception remembers that it was reported, which is why the order of the report calls
 * decides what is shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "base/env_exception.h"
#include "base/files/fs_exceptions.h"
#include "base/fw_exception.h"
#include "base/fw_report.h"
#include "base/fw_string.h"
#include "base/user_hooks.h"

namespace {

using namespace Atlas;

TEST(FSExceptions, ThrowErrorRaisesTheClassOfEachCode) {
  // Indexed by code, so the empty entry at 0 keeps code 1 on the first class name.
  const char* names[] = {"",
                         "FS_Exception",
                         "FS_InvalidPrivilegeX",
                         "FS_InvalidAccessX",
                         "FS_BadPathNameX",
                         "FS_FileNotFoundX",
                         "FS_FileAlreadyOpenX",
                         "FS_NotAFileX",
                         "FS_DuplicateFileX",
                         "FS_ReadErrorX",
                         "FS_WriteErrorX",
                         "FS_EndOfDataX",
                         "FS_DiskFullX",
                         "FS_DirectoryNotFoundX",
                         "FS_DuplicateDirectoryX",
                         "FS_NotADirectoryX",
                         "FS_DirectoryNotEmptyX",
                         "FS_VolumeNotFoundX"};
  for (int code = 1; code <= 17; ++code) {
    try {
      FS_ThrowError(code);
      ADD_FAILURE() << "code " << code << " raised nothing";
    } catch (const FS_Exception& e) {
      // The catch is by reference to the base class, so what() still answers for the class that
      // was thrown.
      EXPECT_STREQ(e.what(), names[code]);
    }
  }
  EXPECT_NO_THROW(FS_ThrowError(0));
  // Codes outside 1 to 17 return quietly, so a caller cannot count on FS_ThrowError to end its
  // path.
  EXPECT_NO_THROW(FS_ThrowError(18));
  EXPECT_NO_THROW(FS_ThrowError(-1));
}

// A caught file-system failure reads as the reason of a failure sentence.
TEST(FSExceptions, EachClassGivesItsReason) {
  const struct {
    int code;
    const char* reason;
  } cases[] = {{1, "an I/O error occurred"}, {5, "the file was not found"}, {12, "the disk was full"},
               {16, "the directory was not empty"}};
  for (const auto& c : cases) {
    try {
      FS_ThrowError(c.code);
    } catch (const FS_Exception& e) {
      EXPECT_STREQ(e.Reason(), c.reason) << c.code;
    }
  }
  // This class is not among those the codes 1 to 17 raise, so it is built directly.
  EXPECT_STREQ(FS_FileNotOpenX().Reason(), "the file was not open");
}

TEST(FSExceptions, FamilyRootsCatchTheirMembers) {
  EXPECT_THROW(throw FS_FileNotOpenX(), Env_ExceptionX);
  EXPECT_THROW(throw User_KeyCancelX(), Env_ExceptionX);
  EXPECT_STREQ(User_KeyCancelX().what(), "User_KeyCancelX");
  EXPECT_STREQ(Env_InitX().what(), "Env_InitX");
  EXPECT_STREQ(Strm_FormatErrorX().what(), "Strm_FormatErrorX");
}

TEST(FWExceptions, StreamExceptionsCarryTheirMessages) {
  try {
    throw FWWriteAccessException();
  } catch (const FWStreamException& e) {
    EXPECT_STREQ(e.GetMessage(), "there was an attempt to write to a read-only stream");
    EXPECT_FALSE(e.IsReported());
  }
  EXPECT_STREQ(FWGetSizeFailedException().GetMessage(), "an error occurred during a \"GetStreamSize\" operation");
  EXPECT_STREQ(FWDiskFullException().GetMessage(), "The disk is full");
}

class Reports : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook captures this, so TearDown has to put the saved hooks back before the fixture is
    // destroyed.
    UserHooks hooks;
    hooks.presentFailure = [this](const FWString& s) { shown_.emplace_back(s.Data(), s.Length()); };
    saved_ = User_SetHooks(hooks);
  }
  void TearDown() override { User_SetHooks(saved_); }
  UserHooks saved_;
  std::vector<std::string> shown_;
};

TEST_F(Reports, SentencesAreComposedAndShownOnce) {
  FWReportFailure("the disk is full", "save the project");
  FWReadFailedException e;
  FWReportExceptionFailure(e, "open \"100%.prj\"");
  EXPECT_TRUE(e.IsReported());
  // e was marked by the call before, so this report and the next add nothing. With the plain
  // failure and the first report of the other exception, three sentences are left. The percent
  // sign in the action must come through as plain text.
  FWReportExceptionFailure(e, "open it again");
  FWReportException(e);
  FWOpenFailedException other;
  FWReportException(other);
  FWReportException(other);
  ASSERT_EQ(shown_.size(), 3u);
  EXPECT_EQ(shown_[0], "Could not save the project because the disk is full.");
  EXPECT_EQ(shown_[1], "Could not open \"100%.prj\" because an error occurred reading from a stream.");
  EXPECT_EQ(shown_[2], "Sorry, an error occurred opening a stream.");
  EXPECT_TRUE(other.IsReported());
}

TEST_F(Reports, LongSentencesAreCutAt255Characters) {
  // The full sentence would be 10 + 300 + 13 = 323 characters; it is still shown, cut to 255.
  std::string action(300, 'a');
  FWReportFailure("why", action.c_str());
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].size(), 255u);
}

}  // namespace
