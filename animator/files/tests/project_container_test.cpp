/*
 * Whole projects are written with WriteProject into a memory stream, and the resulting bytes are
 * walked chunk by chunk or given back to ReadProjectStream. Handlers registered with
 * ProjectForms_Register stand in for parts of a project, and their counters show whether the
 * container called them. The results land in globals such as Project_State and gProjectTime, so
 * each test starts from a reset. Alerts and progress depths are observed through the feedback
 * object of the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/files/chunk_body.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_reader.h"
#include "animator/files/project_state.h"
#include "animator/files/project_time_form.h"
#include "animator/files/project_writer.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/model_file_element.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/resource_file.h"
#include "base/files/strm_memory_stream.h"
#include "base/tests/resource_test_files.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;

namespace {

// The resource file is opened once for the suite, while the global registry, handlers, project
// state and time are reset for each test. ui_ is a member, so it is still alive when TearDown
// runs.
class ProjectContainerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath()); }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  static inline int resources_ = 0;
  void SetUp() override {
    Element_ResetRegistry();
    ProjectForms_Reset();
    Project_State() = ProjectState();
    Time_ResetDefaults();
  }
  // Several tests register lambdas that capture their own locals by reference. Those locals are
  // gone by now, so the handlers must be dropped before anything can call them again.
  void TearDown() override {
    ProjectForms_Reset();
    Element_ResetRegistry();
    Time_ResetDefaults();
  }
  bool Save(Strm_MemoryStream& s) { return WriteProject(s, FWStr<15>("Scene.prj"), FWStr<15>("notes")); }
  // Rewinds first, so a stream can be read straight after a save and read again later.
  int Read(Strm_MemoryStream& s, bool merge = false) {
    s.SetPosition(0);
    return ReadProjectStream(s, FWStr<15>("Scene.prj"), merge, nullptr);
  }
  FeedbackScope ui_;
};

TEST_F(ProjectContainerTest, AnEmptySceneWritesTheFixedChunksInOrderAndNoElementList) {
  Strm_MemoryStream s;
  ASSERT_TRUE(Save(s));
  // The version chunk comes first: its size is 2 and its value is 0x1194 = 4500.
  const std::uint8_t head[] = {'v', 'r', 's', 'n', 0, 0, 0, 2, 0x11, 0x94};
  ASSERT_GE(s.Size(), sizeof head);
  EXPECT_EQ(std::memcmp(s.Data(), head, sizeof head), 0);

  std::vector<std::string> order;
  for (const TopChunk& c : TopChunks(s)) {
    order.push_back(c.id == "FORM" ? c.formType : c.id);
    // A FORM's size includes its 4-byte type, so 4 means a list without contents.
    if (c.formType == "ulst" || c.formType == "olst") EXPECT_EQ(c.size, 4u) << c.formType;
    if (c.id == "anno") EXPECT_EQ(c.size, 256u);
    if (c.id == "pltf") {
      // The position is that of the chunk id; 8 bytes further, past id and size, the body begins.
      s.SetPosition(c.position + 8);
      EXPECT_EQ(Text(Atlas::Strm_Read32(s)), "WINO");
    }
  }
  const std::vector<std::string> expected = {"vrsn", "magc", "pltf", "sysb", "anno", "FTBL", "wndl", "dial",
                                             "pall", "prfs", "env2", "time", "rndr", "qtop", "qtpv", "shwv",
                                             "gcfx", "rado", "ulst", "olst", "blst"};
  EXPECT_EQ(order, expected);
  // Both depths return to 0 only if each entry pushed during the save was popped again.
  EXPECT_EQ(ui_.feedback.phaseDepth, 0);
  EXPECT_EQ(ui_.feedback.statusDepth, 0);
}

TEST_F(ProjectContainerTest, TheIdentityIsAssignedAtTheFirstSaveAndKeptAfterwards) {
  ASSERT_EQ(Project_State().identity, kProjectNoIdentity);
  Strm_MemoryStream first, second;
  ASSERT_TRUE(Save(first));
  const std::uint32_t identity = Project_State().identity;
  EXPECT_NE(identity, kProjectNoIdentity);
  ASSERT_TRUE(Save(second));
  auto magc = [](Strm_MemoryStream& s) {
    for (const TopChunk& c : TopChunks(s))
      if (c.id == "magc") {
        s.SetPosition(c.position + 8);
        return Atlas::Strm_Read32(s);
      }
    return 0u;
  };
  EXPECT_EQ(magc(first), identity);
  EXPECT_EQ(magc(second), identity);

  // Reading the file brings its identity back.
  Project_State().identity = kProjectNoIdentity;
  EXPECT_EQ(Read(second), kProjectReadComplete);
  EXPECT_EQ(Project_State().identity, identity);
}

TEST_F(ProjectContainerTest, RegisteredWritersFillTheirPlaceAndReadersGetTheirBody) {
  ProjectForms_Register(
      MakeFourCC("rndr"),
      [](Atlas::Strm_Stream& s) {
        FormScope form(s, MakeFourCC("rndr"));
        // The chunk is an 8-byte header and one byte of data. The reader gets these 9 bytes as its
        // size, without the form type, while the size stored in the FORM counts the type and is
        // 13.
        WriteChunk(s, "abcd", {7});
        form.Complete();
      },
      [](Atlas::Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
        EXPECT_EQ(size, 9u);
        EXPECT_EQ(context.version, kProjectFileVersion);
        s.SetPosition(s.GetPosition() + 8);
        EXPECT_EQ(Atlas::Strm_Read8(s), 7);
      });
  int listsWritten = 0;
  // This writer only counts its calls and adds nothing to the file; the null reader leaves the
  // kind without a handler for reading.
  ProjectForms_Register(MakeFourCC("caml"), [&](Atlas::Strm_Stream&) { ++listsWritten; }, nullptr);
  Strm_MemoryStream s;
  ASSERT_TRUE(Save(s));
  EXPECT_EQ(listsWritten, 1);
  std::uint32_t rndrSize = 0;
  for (const TopChunk& c : TopChunks(s))
    if (c.formType == "rndr") rndrSize = c.size;
  EXPECT_EQ(rndrSize, 13u);
  EXPECT_EQ(Read(s), kProjectReadComplete);
}

TEST_F(ProjectContainerTest, ACancelDuringTheWriteAnswersFalseWithEveryEntryPopped) {
  // The write stops partway with forms and progress entries open. ChunkOpenDepth takes no stream,
  // so a chunk left open here would outlast this one.
  CancelAfter cancel(3);
  Strm_MemoryStream s;
  EXPECT_FALSE(Save(s));
  EXPECT_EQ(ui_.feedback.phaseDepth, 0);
  EXPECT_EQ(ui_.feedback.statusDepth, 0);
  EXPECT_EQ(ChunkOpenDepth(), 0);
}

TEST_F(ProjectContainerTest, TheFileTableHoldsEachLocationOnceWithItsLinks) {
  // b repeats a, so three entries go in and two are expected in the table.
  FileTableEntry a, b;
  a.location.SetFromPath("/no/such/folder/robot.fac");
  a.location.SetKind(MakeFourCC("FACT"));
  b = a;
  FileTableEntry c = a;
  c.location.SetFromPath("/no/such/folder/wheel.fac");
  c.location.SetKind(MakeFourCC("FACT"));
  Strm_MemoryStream s;
  WriteFileTable(s, {a, b, c});
  s.SetPosition(0);
  ASSERT_EQ(Text(Atlas::Strm_Read32(s)), "FTBL");
  const std::uint32_t size = Atlas::Strm_Read32(s);
  EXPECT_EQ(size, s.Size() - 8);
  EXPECT_EQ(Atlas::Strm_Read32(s), 1002u);
  ASSERT_EQ(Atlas::Strm_Read32(s), 2u);
  const std::uint32_t first = Atlas::Strm_Read32(s), second = Atlas::Strm_Read32(s);
  // Offsets count from the start of the chunk body: the word 1002, the entry count and two offsets
  // take 4 * 4 = 16 bytes, and the first entry follows at once.
  EXPECT_EQ(first, 16u);
  s.SetPosition(8 + first);
  EXPECT_EQ(Atlas::Strm_Read32(s), second);  // the link to the next entry
  EXPECT_EQ(Atlas::Strm_Read32(s), 0u);      // flags
  EXPECT_EQ(Atlas::Strm_Read32(s), 0u);      // a missing file has size 0
  EXPECT_EQ(Text(Atlas::Strm_Read32(s)), "FACT");
  s.SetPosition(s.GetPosition() + 7);
  const std::uint32_t components = Atlas::Strm_Read32(s);
  std::string last;
  // The path is stored as components, each a 16-bit length and its characters, with the file name
  // last.
  for (std::uint32_t i = 0; i < components; ++i) {
    last.assign(Atlas::Strm_Read16(s), ' ');
    s.Read(last.data(), std::uint32_t(last.size()));
  }
  EXPECT_EQ(last, "robot.fac");
  EXPECT_EQ(Atlas::Strm_Read32(s), 0u);
  // The first entry ends exactly where the second begins, so a wrong length in any field would
  // show here.
  EXPECT_EQ(s.GetPosition(), 8 + second);
  EXPECT_EQ(Atlas::Strm_Read32(s), 0u);  // the last entry links nowhere
}

TEST_F(ProjectContainerTest, VersionsAboveTheCurrentOneWarnOncePerChunkButAreRead) {
  struct Case {
    std::int16_t version;
    std::size_t alerts;
  };
  // 4500 is the current version. 4501 warns, but 32767, the largest 16-bit value, is accepted
  // without an alert.
  for (Case c : {Case{4500, 0}, Case{32767, 0}, Case{4501, 1}, Case{205, 0}}) {
    // The feedback object is shared by all the cases, so alerts from the previous one have to go.
    ui_.feedback.alerts.clear();
    Strm_MemoryStream s;
    WriteVersion(s, c.version);
    // This chunk follows the version, so its 5 arriving in stateBits proves that reading went on
    // after the warning.
    WriteChunk(s, "sysb", {0, 0, 0, 5});
    EXPECT_EQ(Read(s), kProjectReadComplete) << c.version;
    EXPECT_EQ(ui_.feedback.alerts.size(), c.alerts) << c.version;
    EXPECT_EQ(Project_State().version, c.version);
    EXPECT_EQ(Project_State().stateBits, 5u);
  }
}

TEST_F(ProjectContainerTest, AProjectFileIsOneWithAVersionChunkAnywhereAtTheTop) {
  Strm_MemoryStream late;
  WriteChunk(late, "anno", {1, 2, 3});
  {
    FormScope form(late, MakeFourCC("zzzz"));
    form.Complete();
  }
  WriteVersion(late, 4500);
  late.SetPosition(0);
  EXPECT_TRUE(IsProjectStream(late));

  Strm_MemoryStream object;
  {
    FormScope form(object, MakeFourCC("3DFL"));
    WriteVersion(object, 4500);  // inside the FORM it does not count
    form.Complete();
  }
  object.SetPosition(0);
  EXPECT_FALSE(IsProjectStream(object));

  Strm_MemoryStream empty;
  EXPECT_FALSE(IsProjectStream(empty));
}

TEST_F(ProjectContainerTest, AChunkOfOddSizeIsFollowedDirectlyByTheNext) {
  Strm_MemoryStream s;
  // The chunk takes 8 + 1 = 9 bytes and the next id starts at offset 9. A reader that skipped a
  // pad byte, as IFF files usually have, would miss the version.
  WriteChunk(s, "qqqq", {9});
  WriteVersion(s, 333);
  EXPECT_EQ(Read(s), kProjectReadComplete);
  EXPECT_EQ(Project_State().version, 333);
}

TEST_F(ProjectContainerTest, AFileCutInsideAFormFailsWithoutReadingIt) {
  int reads = 0;
  // The render form follows the time form in a saved file, so this counter must stay at 0 when the
  // cut falls in the time form.
  ProjectForms_Register(MakeFourCC("rndr"), nullptr,
                        [&](Atlas::Strm_Stream&, std::uint32_t, const ProjectReadContext&) { ++reads; });
  Strm_MemoryStream whole;
  ASSERT_TRUE(Save(whole));
  std::vector<std::uint8_t> bytes(whole.Data(), whole.Data() + whole.Size());
  std::uint32_t cut = 0;
  for (const TopChunk& c : TopChunks(whole))
    if (c.formType == "time") cut = c.position + 30;  // inside its chunks
  Strm_MemoryStream s;
  s.SetContents(bytes.data(), cut);
  EXPECT_EQ(Read(s), kProjectReadFailed);
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(ui_.feedback.phaseDepth, 0);
}

TEST_F(ProjectContainerTest, TheTimeFormComesBackAndAStartAfterTheEndIsSwapped) {
  gProjectTime.framesPerSecond = 25;
  gProjectTime.frameCount = 120;
  gProjectTime.rangeFirst = 3;
  gProjectTime.rangeLast = 90;
  gProjectTime.rangeMode = 3;
  gProjectTime.currentTime = 1.5;
  gProjectTime.fields = 1;
  // The times are stored in the wrong order on purpose. Reading swaps 4 and 1 and records the swap
  // by setting reverse to 1.
  gProjectTime.startTime = 4;
  gProjectTime.endTime = 1;
  Strm_MemoryStream s;
  WriteTimeForm(s);
  Time_ResetDefaults();
  s.SetPosition(12);
  ReadTimeForm(s, s.Size() - 12, kProjectFileVersion);
  // The reader must use up its whole body, with no byte left for the container to misread as a
  // chunk.
  EXPECT_EQ(s.GetPosition(), s.Size());
  EXPECT_EQ(gProjectTime.framesPerSecond, 25);
  EXPECT_EQ(gProjectTime.frameCount, 120);
  EXPECT_EQ(gProjectTime.rangeFirst, 3);
  EXPECT_EQ(gProjectTime.rangeLast, 90);
  EXPECT_EQ(gProjectTime.rangeMode, 3);
  EXPECT_EQ(gProjectTime.currentTime, 1.5);
  EXPECT_EQ(gProjectTime.fields, 1);
  EXPECT_EQ(gProjectTime.startTime, 1);
  EXPECT_EQ(gProjectTime.endTime, 4);
  EXPECT_EQ(gProjectTime.reverse, 1);
}

TEST_F(ProjectContainerTest, OldTimeFormsWithExtremeFrameNumbersReadWithoutOverflow) {
  // Files before version 113 derive the rate and the range mode from the
  // frame numbers; damaged ones hold numbers at the ends of their range.
  gProjectTime.frameCount = std::numeric_limits<std::int32_t>::min();
  gProjectTime.rangeFirst = -1;
  gProjectTime.rangeLast = std::numeric_limits<std::int32_t>::max();
  gProjectTime.rangeMode = 3;
  gProjectTime.startTime = 0;
  gProjectTime.endTime = 2;
  Strm_MemoryStream s;
  WriteTimeForm(s);
  Time_ResetDefaults();
  s.SetPosition(12);
  // Version 100 selects the old rules, so the stored range mode 3 is replaced by a derived 2.
  ReadTimeForm(s, s.Size() - 12, 100);
  EXPECT_EQ(gProjectTime.rangeMode, 2);
  // The rate is the frame count less one, divided by the 2 seconds between start and end. In
  // 32-bit integers the subtraction would overflow; as doubles it gives -2147483649 / 2 =
  // -1073741824.5.
  EXPECT_EQ(gProjectTime.framesPerSecond, (double(std::numeric_limits<std::int32_t>::min()) - 1) / 2);
}

TEST_F(ProjectContainerTest, AMergeLeavesTheOpenProjectsTimeRenderSettingsAndIdentity) {
  int renderReads = 0, lightReads = 0;
  ProjectForms_Register(MakeFourCC("rndr"), nullptr,
                        [&](Atlas::Strm_Stream&, std::uint32_t, const ProjectReadContext&) { ++renderReads; });
  ProjectForms_Register(MakeFourCC("litl"), nullptr,
                        [&](Atlas::Strm_Stream&, std::uint32_t, const ProjectReadContext& c) {
                          EXPECT_TRUE(c.merge);
                          ++lightReads;
                        });
  gProjectTime.framesPerSecond = 24;
  Strm_MemoryStream s;
  // The save already contains a render form, so there is one for the merge to skip. The light form
  // is then appended at the end of the stream.
  ASSERT_TRUE(Save(s));
  {
    FormScope form(s, MakeFourCC("litl"));
    form.Complete();
  }
  // The file holds 24 frames per second and the open project now has the default 30, so a merge
  // that read the time form would change it.
  Time_ResetDefaults();
  Project_State().identity = 77;
  EXPECT_EQ(Read(s, true), kProjectReadComplete);
  EXPECT_EQ(gProjectTime.framesPerSecond, 30);
  EXPECT_EQ(renderReads, 0);
  EXPECT_EQ(lightReads, 1);
  EXPECT_EQ(Project_State().identity, 77u);
}

TEST_F(ProjectContainerTest, AnOldObjectListWarnsAndItsContentsAreReadAsTopLevel) {
  Strm_MemoryStream s;
  {
    FormScope form(s, MakeFourCC("objl"));
    // Unlike a version inside another FORM, one inside this list counts, because the contents are
    // treated as top-level chunks.
    WriteVersion(s, 120);
    form.Complete();
  }
  EXPECT_EQ(Read(s), kProjectReadComplete);
  EXPECT_EQ(Project_State().version, 120);
  EXPECT_EQ(ui_.feedback.alerts.size(), 1u);
}

TEST_F(ProjectContainerTest, ObjectListsNestedDeepInOneAnotherAreNotFollowed) {
  // Each level costs 12 bytes of file but a reader frame of stack.
  constexpr std::uint32_t kDepth = 200000;
  std::vector<std::uint8_t> bytes;
  auto word = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(std::uint8_t(v >> shift));
  };
  for (std::uint32_t level = 0; level < kDepth; ++level) {
    word(kChunkForm);
    // The size covers the type and all deeper levels: 4 for the innermost and 4 + 12 * 199999 =
    // 2399992 for the outermost. With correct sizes, a reader can step over the nest.
    word(4 + 12 * (kDepth - 1 - level));
    word(MakeFourCC("objl"));
  }
  Strm_MemoryStream s;
  s.SetContents(bytes.data(), std::uint32_t(bytes.size()));
  // The version goes behind the whole nest at the top level, so finding it proves that the reader
  // skipped the nest and carried on.
  s.SetPosition(s.Size());
  WriteVersion(s, 120);
  EXPECT_EQ(Read(s), kProjectReadComplete);
  EXPECT_EQ(Project_State().version, 120);
  EXPECT_EQ(ui_.feedback.alerts.size(), 1u);
}

}  // namespace

namespace {

TEST_F(ProjectContainerTest, CameraLightSetsReadShortAreAReadError) {
  std::uint32_t leave = 0;
  ProjectForms_Register(MakeFourCC("CMLS"), nullptr,
                        [&](Atlas::Strm_Stream& s, std::uint32_t size, const ProjectReadContext&) {
                          // The handler holds leave by reference, so changing it later makes the
                          // same registered reader stop that many bytes short.
                          s.SetPosition(s.GetPosition() + size - leave);
                        });
  Strm_MemoryStream s;
  WriteChunk(s, "vrsn", {0, 1});
  {
    FormScope form(s, MakeFourCC("CMLS"));
    WriteChunk(s, "cmls", {1, 2, 3, 4});
    form.Complete();
  }
  EXPECT_EQ(Read(s), kProjectReadComplete);
  // Two bytes of the form stay unread, which the container must detect from the stream position,
  // as the handler returns nothing.
  leave = 2;
  EXPECT_EQ(Read(s), kProjectReadFailed);
}

TEST_F(ProjectContainerTest, AStreamWithoutAVersionIsNoProject) {
  Strm_MemoryStream empty;
  EXPECT_EQ(Read(empty), kProjectReadFailed);
  Strm_MemoryStream zeros;
  // The zeros read as chunks with id 0 and size 0, none of which is a version.
  zeros.Write(std::vector<std::uint8_t>(64, 0).data(), 64);
  EXPECT_EQ(Read(zeros), kProjectReadFailed);
  Strm_MemoryStream versionOnly;
  WriteChunk(versionOnly, "vrsn", {0, 1});
  EXPECT_EQ(Read(versionOnly), kProjectReadComplete);
}

TEST_F(ProjectContainerTest, TheFirstAnimationWidensARangeOfTheCurrentFrameOnce) {
  gProjectTime.rangeMode = 3;
  gProjectTime.frameCount = 120;
  // The range becomes 1 to 119, which is frameCount - 1, and a bit in the project state remembers
  // that this was done.
  Project_NoteFirstAnimation();
  EXPECT_EQ(gProjectTime.rangeMode, 1);
  EXPECT_EQ(gProjectTime.rangeFirst, 1);
  EXPECT_EQ(gProjectTime.rangeLast, 119);
  EXPECT_EQ(Project_State().stateBits & kStateRangeAdjusted, kStateRangeAdjusted);
  // Setting the mode back shows that the remembered bit, not the mode, prevents a second change.
  gProjectTime.rangeMode = 3;
  Project_NoteFirstAnimation();
  EXPECT_EQ(gProjectTime.rangeMode, 3) << "once per project";
}

}  // namespace

namespace {

TEST_F(ProjectContainerTest, TwoModelFilesNamingOneFileMakeOneTableEntry) {
  // SetUp emptied the registry, so the kind is registered before elements of it are made.
  Element_RegisterKind(kKindModelFile);
  Atlas::FS_Locator robot("/models/robot.fac"), wheel("/models/wheel.fac");
  std::vector<Element*> files;
  for (const Atlas::FS_Locator* l : {&robot, &robot, &wheel}) {
    Element* m = ModelFile_Create();
    ModelFile_SetFileSpec(m, l);
    Element_AddToScene(m);
    files.push_back(m);
  }
  std::vector<FileTableEntry> collected;
  // Collecting keeps the duplicate; the merging into two entries happens when the table is
  // written.
  ProjectForms_CollectFiles(collected);
  EXPECT_EQ(collected.size(), 3u);
  Strm_MemoryStream s;
  WriteFileTable(s);
  // Skips the id, the size and the word 1002 to reach the entry count.
  s.SetPosition(12);
  EXPECT_EQ(Atlas::Strm_Read32(s), 2u);
  for (Element* m : files) {
    // Each element leaves the scene list before it is freed, so the list never holds a pointer to
    // a freed element.
    ElementList_Remove(m);
    ModelFile_Free(m);
  }
}

}  // namespace

namespace {

TEST_F(ProjectContainerTest, ALongAnnotationIsStoredAs255Characters) {
  // The chunk is a length byte and 255 characters. Merely narrowing 300 to a byte would give 44,
  // so the text has to be cut before its length is stored.
  std::string text(300, 'a');
  Strm_MemoryStream s;
  ASSERT_TRUE(WriteProject(s, FWStr<15>("Scene.prj"), FWDynamicString(text.c_str())));
  for (const TopChunk& c : TopChunks(s))
    if (c.id == "anno") EXPECT_EQ(s.Data()[c.position + 8], 255);
}

}  // namespace
