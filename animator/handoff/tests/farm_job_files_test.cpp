// Farm jobs: the job record by its bytes, the job folder and its publication,
// names that cannot be folder names, and what failures leave behind.
#include <gtest/gtest.h>

#include "animator/handoff/control_file_writer.h"
#include "animator/handoff/farm_job_files.h"
#include "base/files/strm_memory_stream.h"
#include "writer_test_support.h"

namespace {

using namespace handoff_test;

std::vector<std::uint8_t> RecordBytes(const Jf_JobRecord& record) {
  Atlas::Strm_MemoryStream s;
  Jf_WriteJobRecord(record, s);
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

// Takes ints so that character and number literals can stand in one list. Each is cut to its low
// byte.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(std::uint8_t(v));
  return out;
}

Jf_JobRecord ShotRecord(Atlas::FourCC type, bool movie, bool strips) {
  Jf_JobRecord r;
  r.name = "Shot";
  r.count = 3;
  r.frameDuration = float(1.0 / 30);
  r.output = Loc("/home/ana/Shot.mov", type);
  r.isMovie = movie;
  r.isStrips = strips;
  // The words are 01010101, 02020202 and so on up to 0A0A0A0A. A word out of place shows at once,
  // while the byte order within a word makes no difference.
  for (std::uint32_t i = 0; i < 10; ++i) r.compressor[i] = 0x01010101u * (i + 1);
  return r;
}

// The tail after the output type: the path, and isStrips for movies.
const std::vector<std::uint8_t> kPath = Bytes({0, 0, 0, 4, 0, 0, 0, 4, 'h', 'o', 'm', 'e', 0, 3, 'a', 'n', 'a', 0, 8,
                                               'S', 'h', 'o', 't', '.', 'm', 'o', 'v'});

// Two separate conditions shape the record. The 40 compressor bytes depend on the output type and
// come with the movie type alone, while the closing isStrips byte depends on isMovie. The strips
// case tells them apart: isMovie is on with an image type, so it has the closing byte but no
// compressor.
TEST(JobRecord, BytesByKindOfJob) {
  const std::vector<std::uint8_t> head = Bytes({0x4B, 0x45, 0x53, 0x54, 0x54, 0x45, 0x4D, 0x50, 0, 0, 0, 5, 0, 4,
                                                0x53, 0x68, 0x6F, 0x74, 0, 0, 0, 3, 0x3D, 0x08, 0x88, 0x89});
  std::vector<std::uint8_t> compressor;
  for (int i = 1; i <= 10; ++i)
    for (int k = 0; k < 4; ++k) compressor.push_back(std::uint8_t(i));
  const auto join = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const struct {
    const char* what;
    Jf_JobRecord record;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {"movie", ShotRecord(Atlas::MakeFourCC("MooV"), true, false),
       join({head, Bytes({1, 'M', 'o', 'o', 'V'}), compressor, kPath, Bytes({0})})},
      {"images", ShotRecord(Atlas::MakeFourCC("PNGf"), false, false),
       join({head, Bytes({0, 'P', 'N', 'G', 'f'}), kPath})},
      {"strips of an image: stitched, no compressor, isStrips", ShotRecord(Atlas::MakeFourCC("TWDI"), true, true),
       join({head, Bytes({1, 'T', 'W', 'D', 'I'}), kPath, Bytes({1})})},
  };
  for (const auto& c : cases) EXPECT_EQ(RecordBytes(c.record), c.expected) << c.what;

  // With isMovie off nothing follows the path, so the record's last four bytes are the path's
  // component count.
  Jf_JobRecord empty = ShotRecord(Atlas::MakeFourCC("TWDI"), false, false);
  empty.output = Atlas::FS_Locator();
  const std::vector<std::uint8_t> bytes = RecordBytes(empty);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 4, bytes.end()), Bytes({0, 0, 0, 0})) << "no components";
}

TEST(JobRecord, ControlFileNamesHaveSevenDigits) {
  // Padded with zeros to seven digits, and without the .ccn ending that the files in a job folder
  // carry.
  EXPECT_EQ(Jf_ControlFileName(1), "CameraTemp0000001");
  EXPECT_EQ(Jf_ControlFileName(0), "CameraTemp0000000");
  EXPECT_EQ(Jf_ControlFileName(1234567), "CameraTemp1234567");
}

class FarmJobTest : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    // Published folders are named after the job and the time, so a fixed clock makes the name
    // predictable: 2012-02-03 14:05:09 gives the ending 20120203140509. It also lets a test bring
    // about two jobs in the same second.
    Jf_SetClock([] { return LocalTime(2012, 2, 3, 14, 5, 9); });
  }
  // Files and folders alike, sorted because a directory iterator gives them in no particular
  // order.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FarmJobTest, AJobIsPublishedWhole) {
  ASSERT_TRUE(RenderFarm("Shot")) << (failures.empty() ? "" : failures[0]);
  EXPECT_EQ(JobFolders(), std::vector<std::string>{"Shot20120203140509"});
  const std::string job = JobsRoot() + "Shot20120203140509/";
  EXPECT_EQ(Names(job), (std::vector<std::string>{"Control Files", "Kestrova_temp.rtm", "Output"}));
  // The output folder is made with the job but starts empty, since nothing has been rendered yet.
  EXPECT_TRUE(Names(job + "Output").empty());
  EXPECT_EQ(Names(job + "Control Files"),
            (std::vector<std::string>{"CameraTemp0000001.ccn", "CameraTemp0000002.ccn", "CameraTemp0000003.ccn"}));
  const std::vector<std::uint8_t> record = ReadFile(job + "Kestrova_temp.rtm");
  ASSERT_GE(record.size(), 26u);
  EXPECT_EQ(std::vector<std::uint8_t>(record.begin(), record.begin() + 18),
            Bytes({0x4B, 0x45, 0x53, 0x54, 0x54, 0x45, 0x4D, 0x50, 0, 0, 0, 5, 0, 4, 0x53, 0x68, 0x6F, 0x74}));
  // The name is the one part of variable length before these fields. With the 4 letters of "Shot"
  // the count is at byte 18, the frame duration at 22, the movie flag at 26 and the type at 27; a
  // longer name moves them all up by the extra letters.
  EXPECT_EQ(Word(record, 18), 3u);
  EXPECT_EQ(Word(record, 22), 0x3D088889u);
  EXPECT_EQ(record[26], 0) << "an image job";
  EXPECT_EQ(Word(record, 27), Atlas::MakeFourCC("TWDI"));

  // Each file is a whole control file of one frame, the project first in its table.
  for (int frame = 1; frame <= 3; ++frame) {
    const DecodedControlFile f =
        DecodeControlFile(job + "Control Files/CameraTemp000000" + std::to_string(frame) + ".ccn");
    EXPECT_EQ(f.Codes(), (std::vector<std::string>{"INIT", "MAIN", "QUIT"}));
    // File names count from 1 but the frame in INIT counts from 0, so CameraTemp0000001 holds
    // frame 0. The word after it is the number of frames, 1 in every file.
    EXPECT_EQ(f.Of("INIT")[0]->words[0], frame - 1);
    EXPECT_EQ(f.Of("INIT")[0]->words[1], 1);
    EXPECT_EQ(f.frameIndexEntries, 1u);
    ASSERT_FALSE(f.table.empty());
    EXPECT_EQ(f.table[0].usage, kUsageProject);
    EXPECT_EQ(f.table[0].path, Scratch() + "Shot.prj");
  }
}

TEST_F(FarmJobTest, AMovieOnTheFarmIsRecordedForStitching) {
  ChangeDefault([](ImageOutputSpec& s) {
    s.formatCode = kOutputMovie;
    s.name = "Shot.mov";
  });
  ASSERT_TRUE(RenderFarm("Movie"));
  const std::vector<std::uint8_t> record = ReadFile(JobsRoot() + "Movie20120203140509/Kestrova_temp.rtm");
  ASSERT_GE(record.size(), 28u);
  // "Movie" has one letter more than "Shot", so the flag is at 27 instead of 26 and the type at
  // 28. The compressor starts right after the type's four bytes, at 32.
  EXPECT_EQ(record[27], 1) << "isMovie";
  EXPECT_EQ(Word(record, 28), Atlas::MakeFourCC("MooV"));
  EXPECT_EQ(Word(record, 32), Atlas::MakeFourCC("rle ")) << "the compressor words follow";
  EXPECT_EQ(record.back(), 0) << "isStrips";
}

TEST_F(FarmJobTest, OneFrameInStripsIsOneFilePerStrip) {
  // A single frame, so that the four files and the count of 4 below can come only from the strips.
  SetRange(2, 2);
  ChangeDefault([](ImageOutputSpec& s) {
    s.stripCount = 4;
    s.height = 48;
  });
  ASSERT_TRUE(RenderFarm("Strips"));
  const std::string job = JobsRoot() + "Strips20120203140509/";
  const std::vector<std::uint8_t> record = ReadFile(job + "Kestrova_temp.rtm");
  // Two letters more than "Shot" put the count at byte 20, the flag at 28 and the type at 29.
  EXPECT_EQ(Word(record, 20), 4u) << "the strip count";
  EXPECT_EQ(record[28], 1) << "stitched";
  EXPECT_EQ(Word(record, 29), Atlas::MakeFourCC("TWDI"));
  EXPECT_EQ(record.back(), 1) << "isStrips";
  // Strip files are numbered from 0, unlike the files of whole frames.
  for (int s = 0; s < 4; ++s) {
    const DecodedControlFile f = DecodeControlFile(job + "Control Files/CameraTemp000000" + std::to_string(s) + ".ccn");
    const auto mains = f.Of("MAIN");
    ASSERT_EQ(mains.size(), 1u) << s;
    EXPECT_EQ(mains[0]->scene.width, 64);
    EXPECT_EQ(mains[0]->scene.height, 12);
    // The shift runs from the middle of the frame, row 24, to the middle of the strip. Strips of
    // 48 / 4 = 12 rows have their middles at 6, 18, 30 and 42, which gives 18, 6, -6 and -18.
    EXPECT_DOUBLE_EQ(mains[0]->scene.shiftY, 24 - (12 * s + 6)) << s;
    EXPECT_DOUBLE_EQ(mains[0]->scene.shiftX, 0);
  }
}

// The right eye's files follow the left eye's and never take their place.
TEST_F(FarmJobTest, AStereoJobInTwoPassesKeepsBothEyesFiles) {
  Stereo(3);
  // A name that already has a frame number shows where the eye's letter goes: before the number,
  // as in ShotL_0001.img.
  ChangeDefault([](ImageOutputSpec& s) { s.name = "Shot_0001.img"; });
  ASSERT_TRUE(RenderFarm("Eyes"));
  const std::string job = JobsRoot() + "Eyes20120203140509/";
  // Three frames for two eyes make 6 files. Number 4 is left out between the eyes, so the highest
  // file number is 7 and cannot be taken for the count.
  EXPECT_EQ(Word(ReadFile(job + "Kestrova_temp.rtm"), 18), 6u);
  EXPECT_EQ(Names(job + "Control Files"),
            (std::vector<std::string>{"CameraTemp0000001.ccn", "CameraTemp0000002.ccn", "CameraTemp0000003.ccn",
                                      "CameraTemp0000005.ccn", "CameraTemp0000006.ccn", "CameraTemp0000007.ccn"}));
  // The name of the image that a control file renders to: word 6 of INIT leads to the path, and
  // what follows its last slash is kept.
  const auto output = [&](const char* file) {
    const DecodedControlFile f = DecodeControlFile(job + "Control Files/" + file);
    const std::string path = f.Path(f.Of("INIT")[0]->words[6]);
    return path.substr(path.rfind('/') + 1);
  };
  // Files 2 and 6 are the second frame of the left and of the right eye. Both are numbered 0001
  // since image numbers start at 0, and only the letter keeps one from overwriting the other.
  EXPECT_EQ(output("CameraTemp0000002.ccn"), "ShotL_0001.img");
  EXPECT_EQ(output("CameraTemp0000006.ccn"), "ShotR_0001.img");
}

TEST_F(FarmJobTest, MoreStripsThanRowsGiveOneStripPerRow) {
  SetRange(1, 1);
  ChangeDefault([](ImageOutputSpec& s) {
    s.stripCount = 10;
    s.height = 3;
  });
  ASSERT_TRUE(RenderFarm("Thin"));
  const std::string job = JobsRoot() + "Thin20120203140509/";
  // Ten strips of a frame 3 rows high would leave some without a row, so the count drops to 3 and
  // each strip is one row high.
  EXPECT_EQ(Word(ReadFile(job + "Kestrova_temp.rtm"), 18), 3u);
  EXPECT_EQ(Names(job + "Control Files").size(), 3u);
  for (int s = 0; s < 3; ++s)
    EXPECT_EQ(DecodeControlFile(job + "Control Files/CameraTemp000000" + std::to_string(s) + ".ccn")
                  .Of("MAIN")[0]
                  ->scene.height,
              1);
}

// A link where the temporary folder would be is removed itself; the files it
// points at stay.
TEST_F(FarmJobTest, ALinkInPlaceOfTheTemporaryFolderIsNotFollowed) {
  // The target has a Control Files folder like a real job, so a clean-up that went through the
  // link would find files to delete at both levels.
  std::filesystem::create_directories(Scratch() + "victim/Control Files");
  std::ofstream(Scratch() + "victim/precious") << "keep";
  std::ofstream(Scratch() + "victim/Control Files/precious") << "keep";
  std::filesystem::create_directories(JobsRoot());
  // Temp_ and the job's name is the folder in which a job is put together before it is published.
  std::filesystem::create_directory_symlink(Scratch() + "victim", JobsRoot() + "Temp_Shot");
  ASSERT_TRUE(RenderFarm("Shot")) << (failures.empty() ? "" : failures[0]);
  EXPECT_TRUE(std::filesystem::exists(Scratch() + "victim/precious"));
  EXPECT_TRUE(std::filesystem::exists(Scratch() + "victim/Control Files/precious"));
  EXPECT_EQ(JobFolders(), std::vector<std::string>{"Shot20120203140509"});
}

TEST_F(FarmJobTest, NamesThatAreNotOneFileNameAreRefusedBeforeAnythingIsWritten) {
  // A neighbouring folder with a file in it: the loop can then show that a refused name neither
  // adds a folder nor touches one that is there.
  std::filesystem::create_directories(JobsRoot() + "keep");
  std::ofstream(JobsRoot() + "keep/file") << "x";
  for (const char* name : {"", "a/b", ".", "..", "../keep"}) {
    failures.clear();
    EXPECT_FALSE(RenderFarm(name)) << name;
    EXPECT_EQ(failures.size(), 1u) << name;
    EXPECT_EQ(JobFolders(), std::vector<std::string>{"keep"}) << name;
  }
  EXPECT_TRUE(std::filesystem::exists(JobsRoot() + "keep/file"));
  // The refusal must not fall back on writing the local control file either.
  EXPECT_FALSE(std::filesystem::exists(ControlPath()));
}

TEST_F(FarmJobTest, AStaleTemporaryFolderDoesNotStopTheNextJob) {
  std::filesystem::create_directories(JobsRoot() + "Temp_Shot/Control Files");
  std::ofstream(JobsRoot() + "Temp_Shot/Kestrova_temp.rtm") << "left by a crash";
  // Number 9 is one that a job of three frames does not write. If the old folder were used again,
  // this file would survive into the new job and make four.
  std::ofstream(JobsRoot() + "Temp_Shot/Control Files/CameraTemp0000009.ccn") << "old";
  ASSERT_TRUE(RenderFarm("Shot")) << (failures.empty() ? "" : failures[0]);
  EXPECT_EQ(JobFolders(), std::vector<std::string>{"Shot20120203140509"});
  EXPECT_EQ(Names(JobsRoot() + "Shot20120203140509/Control Files").size(), 3u) << "nothing of the old job";
}

TEST_F(FarmJobTest, FailuresLeaveNoTemporaryFolder) {
  // Stops the job after it has begun. The user asked for this, so it returns false without a
  // failure message, unlike the error tried next.
  cancel.cancelAt = 3;
  EXPECT_FALSE(RenderFarm("Shot"));
  EXPECT_TRUE(JobFolders().empty()) << "cancelled";
  EXPECT_TRUE(failures.empty());

  // 0 switches the cancelling off, so the next job ends through the evaluation's exception alone.
  cancel.cancelAt = 0;
  evaluation.throwAt = 2;
  EXPECT_FALSE(RenderFarm("Shot"));
  EXPECT_TRUE(JobFolders().empty()) << "failed part-way";
  EXPECT_EQ(failures.size(), 1u);

  // A job of the same name and second never merges into the published one.
  evaluation.throwAt = -1;
  ASSERT_TRUE(RenderFarm("Shot"));
  failures.clear();
  // The clock stands still, so the second job would get the name of the first. It is refused with
  // one message, and the published folder keeps its three files.
  EXPECT_FALSE(RenderFarm("Shot"));
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_EQ(JobFolders(), std::vector<std::string>{"Shot20120203140509"});
  EXPECT_EQ(Names(JobsRoot() + "Shot20120203140509/Control Files").size(), 3u);
}

TEST_F(FarmJobTest, AMovieOutputBecomesFramesOnlyInThePlainLayout) {
  const struct {
    std::int32_t layout;
    std::int16_t kind;
  } cases[] = {{0, kOutputFarmMovie}, {1, kOutputMovie}};
  // On the farm, layout 0 turns the movie into kOutputFarmMovie and layout 1 leaves it a movie.
  for (const auto& c : cases) {
    ImageOutputSpec spec;
    spec.formatCode = kOutputMovie;
    spec.layoutMode = c.layout;
    AdjustOutputKind(spec, kRenderFarm);
    EXPECT_EQ(spec.formatCode, c.kind) << c.layout;
    // Set again because the farm call may have changed it; otherwise the local check would start
    // from the wrong kind.
    spec.formatCode = kOutputMovie;
    AdjustOutputKind(spec, kRenderLocal);
    EXPECT_EQ(spec.formatCode, kOutputMovie) << "a local render keeps the movie";
  }
}

}  // namespace
