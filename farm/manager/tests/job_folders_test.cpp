// Job folders as the animation program's hand-off publishes them, read the
// way the render manager reads them.
#include <gtest/gtest.h>

#include <filesystem>

#include "animator/handoff/farm_job_files.h"
#include "base/files/fs_file_types.h"
#include "base/files/strm_memory_stream.h"
#include "farm/manager/farm_services.h"
#include "farm/manager/job_folders.h"
#include "farm/manager/job_record.h"
#include "farm_test_support.h"

namespace {

using namespace farm_test;

constexpr Atlas::FourCC kMovie = Atlas::MakeFourCC("MooV");
constexpr Atlas::FourCC kTwdi = Atlas::MakeFourCC("TWDI");

// Joins the stored components with slashes and puts none before the first. The leading slash the
// tests expect of a rooted path therefore comes from an empty first component: "" and "renders"
// give "/renders". The kind is lost here, so tests that care about it ask Kind() as well.
std::string Text(const Atlas::FS_Locator& l) {
  std::string out;
  const std::vector<std::string> components = Atlas::FS_StoredComponents(l);
  for (std::size_t i = 0; i < components.size(); ++i) out += (i ? "/" : "") + components[i];
  return out;
}

// A TWDI file of one 10 x 10 frame without data; `depth` is its depth byte.
Bytes TwdiFile(std::uint8_t depth) {
  // The three statements add 6, 14 and 18 bytes, 38 together, with the depth byte at offset 18. A
  // test that cuts the file to 20 bytes keeps the depth and loses the last 18 bytes, so such a
  // file has to be turned down for its length and not for its depth.
  ByteBuilder b;
  b.U16(1).U32(1);
  b.U32(0).U16(0).U16(0).U16(10).U16(10).U8(depth).U8(0);
  b.U16(0).U16(0).U16(10).U16(10).U8(0).U8(0).U32(0).U16(0).U16(0);
  return b.Get();
}

// Points XDG_DATA_HOME into the scratch folder, so that the hand-off writes and the manager reads
// in a jobs root of this test alone. The variable, the clock and the registered file kinds belong
// to the process, which is why TearDown has to put them back.
class JobFolderTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    // Every test its own jobs root: tests run side by side.
    const char* old = std::getenv("XDG_DATA_HOME");
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    // The text is copied because the setenv below may invalidate the pointer.
    oldData_ = old ? old : "";
    ::setenv("XDG_DATA_HOME", (Scratch() + "data").c_str(), 1);
    RegisterRenderFileKinds();
    Jf_SetClock([] { return std::time_t(1328277909); });
  }
  void TearDown() override {
    Jf_SetClock(nullptr);
    ReleaseRenderFileKinds();
    ::setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
    ScratchTest::TearDown();
  }

  std::string Root() {
    Atlas::FS_Locator root;
    JobsRootFolder(root);
    return Text(root) + "/";
  }

  // Publishes a job through the hand-off with control files for the frames.
  std::string Publish(const std::string& name, const Atlas::FS_Locator& output, const std::vector<int>& frames,
                      bool strips = false) {
    Jf_OutputTarget target;
    target.locator = output;
    std::array<std::uint32_t, 10> words{};
    // Ten different words, 100 to 109: a reader that starts one word late shows up in the first
    // and in the last of them.
    for (std::uint32_t i = 0; i < 10; ++i) words[i] = 100 + i;
    target.SetCompressorWords(words);
    Jf_JobSubmission job(name, 1.0f / 24, target);
    if (strips) job.WriteStripRecord(std::int32_t(frames.size()));
    else job.WriteRecord(std::int32_t(frames.size()), false);
    // The control files are written while the job is still unpublished, at the place the
    // submission itself names. Commit has to follow the record and these files, and Published() is
    // asked after it.
    for (int n : frames) WriteFile(Text(job.ControlFileLocator(n)), "control");
    job.Commit();
    // The manager's functions take a job by its folder name, not by a path, so the last component
    // is all that is handed back.
    return std::filesystem::path(Text(job.Published())).filename().string();
  }

 private:
  std::string oldData_;
};

TEST_F(JobFolderTest, APublishedJobIsListedAndItsRecordReadsBack) {
  Atlas::FS_Locator output = Loc("/renders/shot/Shot.mov", kMovie);
  const std::string job = Publish("Shot", output, {1, 2, 3}, true);
  // The old entry shows that ListJobs replaces the contents of the list instead of adding to them.
  std::vector<std::string> jobs{"stale"};
  ListJobs(jobs);
  ASSERT_EQ(jobs, std::vector<std::string>{job});
  EXPECT_EQ(JobNameOf(job), "Shot");
  // The stamp is the 14 characters that end the folder's name. JobNameOf has to give back the
  // submitted name without them.
  EXPECT_EQ(JobStampOf(job).size(), 14u);

  Jf_JobRecord record;
  ReadJobOfFolder(job, record);
  EXPECT_EQ(record.name, "Shot");
  // The count is the one handed to WriteStripRecord in Publish, here the size of {1, 2, 3}. The
  // movie flag below goes with the output's kind, the strips flag with the kind of record that was
  // written.
  EXPECT_EQ(record.count, 3);
  EXPECT_FLOAT_EQ(record.frameDuration, 1.0f / 24);
  EXPECT_TRUE(record.isMovie);
  EXPECT_TRUE(record.isStrips);
  EXPECT_TRUE(JobIsSubFrame(job));
  EXPECT_EQ(record.output.Kind(), kMovie);
  EXPECT_EQ(record.output.At(0), Atlas::FS_Locator::kRoot);
  EXPECT_EQ(Text(record.output), "/renders/shot/Shot.mov");
  EXPECT_EQ(record.compressor[0], 100u);
  EXPECT_EQ(record.compressor[9], 109u);

  // Frames come from the control files; the job is deleted whole.
  Jf_FrameList frames;
  // With type 0 nothing is verified, and as no output file exists yet, all three frames come back
  // as not done.
  ListFrames(job, 0, frames);
  EXPECT_EQ(frames, (Jf_FrameList{{1, false}, {2, false}, {3, false}}));
  WriteFile(Root() + job + "/Output/ExtraOut/a_0.psd", "x");
  // Two files in two sibling folders, but one extra output is expected: a folder beside the right
  // one must not add to the list.
  WriteFile(Root() + job + "/Output/ExtraLoc/b.psd", "x");
  std::vector<Atlas::FS_Locator> extras;
  ListExtraOutputs(job, extras);
  ASSERT_EQ(extras.size(), 1u);
  DeleteJob(job);
  EXPECT_FALSE(std::filesystem::exists(Root() + job));
  ListJobs(jobs);
  EXPECT_TRUE(jobs.empty());
}

TEST_F(JobFolderTest, FramesAreSortedAndDoneWhenTheirOutputExists) {
  // Published out of order on purpose. A directory is read in no promised order, so the ascending
  // result has to come from sorting.
  const std::string job = Publish("Frames", Loc("/out/f.img", kTwdi), {10, 2, 7});
  // The content is no valid image. Frame 2 still counts as done, because with type 0 the existence
  // of its output file is enough.
  WriteFile(Root() + job + "/Output/Frame0000002", "anything");
  Jf_FrameList frames;
  // Starts at a value no count can have, so a ListFrames that forgets to set it is noticed.
  std::int32_t done = -1;
  ListFrames(job, 0, frames, &done);
  EXPECT_EQ(frames, (Jf_FrameList{{2, true}, {7, false}, {10, false}}));
  EXPECT_EQ(done, 1);

  Atlas::FS_Locator control;
  ControlFileOf(job, 7, control);
  EXPECT_EQ(Text(control), Root() + job + "/Control Files/CameraTemp0000007.ccn");
  EXPECT_EQ(control.Kind(), kFileTypeControl);
  // Publish wrote this file where the hand-off's ControlFileLocator said. Finding it under the
  // name ControlFileOf builds proves that both sides agree on the seven digits and the extension.
  EXPECT_TRUE(std::filesystem::exists(Text(control)));
}

TEST_F(JobFolderTest, NamesOfJobsAndFrames) {
  const std::string root = Root();
  // A folder is listed when its last 14 characters are digits and it holds a record. Row two lacks
  // the record, row three has 13 digits, row four has an x inside the stamp. The last row is a
  // bare stamp with no name before it and is still a job.
  const struct {
    std::string folder;
    bool withRecord;
    bool listed;
  } folders[] = {
      {"Shot 120120203140509", true, true},   {"Shot 220120203140509", false, false},
      {"2012020314050", true, false},         {"Shot20120203x40509", true, false},
      {"20120203140509", true, true},
  };
  for (const auto& f : folders) {
    std::filesystem::create_directories(root + f.folder);
    // One letter is no readable record, so listing a job must not depend on parsing it.
    if (f.withRecord) WriteFile(root + f.folder + "/Kestrova_temp.rtm", "r");
  }
  WriteFile(root + "Loose20120203140509", "a file, not a folder");
  std::vector<std::string> jobs;
  ListJobs(jobs);
  // The result is in text order, not in the order of creation: digits sort before the letter S.
  EXPECT_EQ(jobs, (std::vector<std::string>{"20120203140509", "Shot 120120203140509"}));

  const std::string job = "Shot 120120203140509";
  // A control file needs the exact prefix, exactly seven digits and at most one extension. The
  // names left out differ in one point each: lower case, two digits, eight digits, a letter among
  // the digits, two extensions.
  for (const char* name : {"CameraTemp0000012", "CameraTemp0000012.ccn", "cameratemp0000013", "CameraTemp14",
                           "CameraTemp00000123", "CameraTemp00000x5.ccn", "CameraTemp0000016.a.b"})
    WriteFile(root + job + "/Control Files/" + name, "c");
  Jf_FrameList frames;
  ListFrames(job, 0, frames);
  // Frame 12 appears twice because duplicates are kept, one entry for each matching file.
  EXPECT_EQ(frames, (Jf_FrameList{{12, false}, {12, false}})) << "only the two names of frame 12 count";
}

TEST_F(JobFolderTest, OutputFilesTakeTheJobsTypeExceptMoviesAndUnknownTypes) {
  Atlas::FS_RegisterFileType(Atlas::MakeFourCC("PNGf"), "png", 0);
  // A movie cannot be the type of a single frame, so it turns into kTwdi, as does the unregistered
  // ZZZZ. Type 0 stays 0, and the type registered above is passed through. The file name carries
  // no extension in any of these cases.
  const struct {
    std::uint32_t type;
    std::uint32_t kind;
  } cases[] = {
      {kMovie, kTwdi}, {Atlas::MakeFourCC("ZZZZ"), kTwdi}, {0, 0}, {Atlas::MakeFourCC("PNGf"), Atlas::MakeFourCC("PNGf")},
  };
  for (const auto& c : cases) {
    Atlas::FS_Locator out;
    OutputFileOf("Job20120203140509", 42, c.type, out);
    EXPECT_EQ(out.Kind(), c.kind) << Atlas::FourCCText(c.type);
    EXPECT_EQ(Text(out), Root() + "Job20120203140509/Output/Frame0000042");
  }
  // The type registry outlives the test, so the entry made above is taken out again.
  Atlas::FS_UnregisterFileType(Atlas::MakeFourCC("PNGf"));
}

// Counts what the verification does with its window.
class WindowDouble : public FarmStatusWindowServices {
 public:
  // The code under test owns and destroys the window, so what it did is written to the owner,
  // which is still there when the test looks.
  class Window : public FarmStatusWindow {
   public:
    explicit Window(WindowDouble& owner) : owner_(owner) {}
    ~Window() override { ++owner_.closed; }
    void AddProcess(const std::string& label, std::int32_t maximum) override {
      owner_.label = label;
      owner_.maximum = maximum;
    }
    // Stands for the time one file takes. The clock moves only here, which makes the moment of
    // showing exact.
    void Advance() override {
      ++owner_.advanced;
      FrozenClock::AdvanceTicks(owner_.ticksPerFile);
    }
    void Show() override { owner_.shownAfter.push_back(owner_.advanced); }

   private:
    WindowDouble& owner_;
  };
  std::unique_ptr<FarmStatusWindow> Create(const std::string& t) override {
    ++opened;
    title = t;
    return std::make_unique<Window>(*this);
  }
  int opened = 0, closed = 0, advanced = 0;
  std::uint32_t ticksPerFile = 0;
  std::int32_t maximum = -1;
  std::string title, label;
  std::vector<int> shownAfter;
};

TEST_F(JobFolderTest, VerificationChecksEachFrameAndShowsItsWindowOnlyAfterThirtyTicks) {
  FrozenClock clock;
  WindowDouble windows;
  FarmStatusWindows::Install(&windows);
  const std::string job = Publish("Check", Loc("/out/f.img", kTwdi), {1, 2, 3, 4});
  const std::string out = Root() + job + "/Output/";
  WriteFile(out + "Frame0000001", TwdiFile(24));
  WriteFile(out + "Frame0000002", TwdiFile(32));
  Bytes cut = TwdiFile(24);
  // 20 of 38 bytes: the depth of 24 is still readable, but the rest of the header is gone.
  cut.resize(20);
  WriteFile(out + "Frame0000003", cut);
  WriteFile(out + "Frame0000004", TwdiFile(8));

  // The clock stands at 10, 20, 30 and 40 ticks after the four files. At exactly 30 the window
  // stays hidden, so its first showing comes after the fourth.
  windows.ticksPerFile = 10;
  Jf_FrameList frames;
  std::int32_t done = 0;
  ListFrames(job, kTwdi, frames, &done);
  EXPECT_EQ(frames, (Jf_FrameList{{1, true}, {2, false}, {3, false}, {4, true}}));
  EXPECT_EQ(done, 2);
  EXPECT_EQ(windows.opened, 1);
  EXPECT_EQ(windows.title, "Verifying Output Files");
  EXPECT_EQ(windows.label, "Check");
  EXPECT_EQ(windows.maximum, 4);
  EXPECT_EQ(windows.advanced, 4);
  EXPECT_EQ(windows.closed, 1);
  EXPECT_EQ(windows.shownAfter, std::vector<int>{4}) << "30 ticks pass only after the fourth file";

  // Without verification the frames' contents are not looked at.
  ListFrames(job, 0, frames, &done);
  // Frames 2 and 3, refused above, count as done here because their files exist. No second window
  // is opened for this pass.
  EXPECT_EQ(done, 4);
  EXPECT_EQ(windows.opened, 1);
  // The double lives on this test's stack and must not stay installed after it.
  FarmStatusWindows::Install(nullptr);
}

// A record's bytes up to the name, then `rest`.
Bytes Record(std::uint32_t version, const std::string& name, const std::function<void(ByteBuilder&)>& rest,
             const char* magic = "KESTTEMP") {
  // The layout is magic, 32-bit version, 16-bit name length, name. The length is taken from the
  // name itself, so an empty name gives a well-formed record with length 0.
  ByteBuilder b;
  b.Text(magic).U32(version).U16(std::uint32_t(name.size())).Text(name);
  rest(b);
  return b.Get();
}

void ImageRest(ByteBuilder& b, std::uint32_t components) {
  b.U32(5).U32(0x3D2AAAAB).U8(0).U32(kTwdi).U32(components);
  for (std::uint32_t i = 0; i < components; ++i) b.U16(1).Text("d");
}

// True only for an E or a class derived from it. Another exception leaves the function and fails
// the test, so a wrong error type cannot pass for the right one.
template <class E>
bool Raises(Bytes bytes) {
  Atlas::Strm_MemoryStream s(bytes.data(), std::uint32_t(bytes.size()));
  Jf_JobRecord record;
  try {
    Jf_ReadJobRecord(record, s);
  } catch (const E&) {
    return true;
  }
  return false;
}

TEST(JobRecord, VersionsCountsAndDamage) {
  // Version 4 without the stitch flag ends after the flag.
  {
    Bytes v4 = Record(4, "Shot", [](ByteBuilder& b) { b.U32(3).U32(0x3D2AAAAB).U8(0); });
    Atlas::Strm_MemoryStream s(v4.data(), std::uint32_t(v4.size()));
    Jf_JobRecord record;
    // Old values a version 4 record has no fields for. Reading must clear them, or a reused record
    // would mix two jobs.
    record.output = Loc("/stale");
    record.isStrips = true;
    Jf_ReadJobRecord(record, s);
    EXPECT_EQ(s.GetPosition(), v4.size());
    EXPECT_TRUE(record.output.IsEmpty());
    EXPECT_FALSE(record.isStrips);
    EXPECT_EQ(record.count, 3);
  }
  {
    // 1000 components are the most a record may have; the table below starts with 1001.
    Bytes v5 = Record(5, "Shot", [](ByteBuilder& b) { ImageRest(b, 1000); });
    Atlas::Strm_MemoryStream s(v5.data(), std::uint32_t(v5.size()));
    Jf_JobRecord record;
    Jf_ReadJobRecord(record, s);
    EXPECT_EQ(record.output.Count(), 1000u);
    EXPECT_EQ(record.output.Kind(), kTwdi);
  }
  const struct {
    const char* what;
    Bytes bytes;
  } formatErrors[] = {
      {"1001 components", Record(5, "Shot", [](ByteBuilder& b) { ImageRest(b, 1001); })},
      {"version 3", Record(3, "Shot", [](ByteBuilder& b) { ImageRest(b, 1); })},
      {"version 6", Record(6, "Shot", [](ByteBuilder& b) { ImageRest(b, 1); })},
      {"an empty name", Record(5, "", [](ByteBuilder& b) { ImageRest(b, 1); })},
      {"a wrong magic", Record(5, "Shot", [](ByteBuilder& b) { ImageRest(b, 1); }, "KESTTEMQ")},
  };
  for (const auto& c : formatErrors) EXPECT_TRUE(Raises<Jf_FormatErrorX>(c.bytes)) << c.what;

  // Cut short anywhere: the stream's read error, never a format error.
  const Bytes whole = Record(5, "Shot", [](ByteBuilder& b) { ImageRest(b, 2); });
  // The loop ends before the full size, so each of these records lacks at least its last byte,
  // from the empty one up to one byte short.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
    EXPECT_TRUE(Raises<Atlas::FS_Exception>(cut)) << n;
  }
  // A component length past the end allocates nothing for it.
  const Bytes huge = Record(5, "Shot", [](ByteBuilder& b) {
    b.U32(5).U32(0).U8(0).U32(kTwdi).U32(1).U16(0xFFFF).Text("d");
  });
  EXPECT_TRUE(Raises<Atlas::FS_Exception>(huge));
}

}  // namespace
