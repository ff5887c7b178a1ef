// The read-back of a solution: the state machine over authored solution
// files, what each record takes, the swap that happens whole or not at all,
// damaged and changing files, and the dialog's Load with its alert and cancel.
#include "animator/interchange/radiosity/radiosity_reader.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <random>

#include "animator/display/mesh/display_mesh.h"
#include "animator/files/object_file_format.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/interchange/radiosity/radiosity_lists.h"
#include "animator/interchange/radiosity/tests/radiosity_test_support.h"
#include "animator/interchange/radiosity/tests/solution_authoring.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "base/env_exception.h"
#include "base/pixel_utils.h"

namespace fs = std::filesystem;
using radiosity_test::AuthoredGroup;
using radiosity_test::AuthoredSolution;
using radiosity_test::Square;

namespace {

// The cancel key, pressed after a number of polls.
class CancelAfter : public BusyCursorServices {
 public:
  // Pushes and pops are counted against each other, so a depth of 0 after a load shows that each
  // busy cursor was taken down again, also when a cancel or an error ended the load.
  void User_PushCursorAnimated(std::int16_t, std::int32_t) override { ++depth; }
  void AnimateBusyCursor() override {}
  void User_PopCursor() override { --depth; }
  void User_CheckCancel() override {
    // The count falls by one per poll and the poll that finds 0 throws. With polls at 6, six calls
    // pass and the seventh throws, leaving -1, which means no further cancel. Starting at -1 never
    // throws.
    if (polls >= 0 && polls-- == 0) throw User_KeyCancelX();
  }
  int polls = -1;
  int depth = 0;
};

// A file-size limit for the scope, with the signal it raises ignored (as the
// program does) so that a write past it fails instead.
class FileSizeLimit {
 public:
  // The signal is ignored before the limit is lowered, because its default action ends the
  // process. With it ignored, a write past the limit returns an error the code can handle.
  explicit FileSizeLimit(rlim_t bytes) : signal_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    // Only the soft limit is lowered, so the destructor can raise it again without special rights.
    // The soft limit may not exceed the hard one, hence the minimum; RLIM_INFINITY therefore ends
    // up as the hard limit.
    limit.rlim_cur = std::min(bytes, saved_.rlim_max);
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undoes the constructor in reverse: the limit goes first, and the old signal handling returns
  // only once writes are no longer restricted.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, signal_);
  }

 private:
  rlimit saved_{};
  void (*signal_)(int);
};

// Steps the solution reader over files authored by each test and looks at what it leaves in the
// settings. Write puts a solution at resultFile, WaitForNewSolution makes the reader watch that
// file, and RadiosityReadStep or RadiosityLoadSolution takes it in. Three listed groups stand
// ready to receive records. The settings and the installed cursor refer to members of the fixture,
// so the cursor is uninstalled before they go away.
class RadiosityReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = radiosity_test::ScratchFolder("radiosity_reader");
    fs::create_directories(root_ / "project");
    r_.projectPlace = Atlas::FS_Locator((root_ / "project" / "Scene.prj").c_str());
    for (int i = 0; i < 3; ++i) {
      groups_[i].kind = kKindGroup;
      // Element ids 10 to 12 differ from the object ids 1 to 3, so code that mistook one for the
      // other would find no match.
      groups_[i].id = 10 + i;
      RadiosityAddObject(&r_, &groups_[i]);  // object ids 1, 2, 3
    }
    // Sets resultFile to the path beside the project, which Write needs. The project place must
    // already be set for that.
    RadiosityUseOutputResult(&r_);
    BusyCursor::Install(&cursor_);
  }
  void TearDown() override {
    BusyCursor::Install(nullptr);
    fs::remove_all(root_);
  }

  void Write(const AuthoredSolution& s) { WriteBytes(radiosity_test::SolutionBytes(s)); }
  void WriteBytes(const std::string& bytes) {
    std::ofstream(r_.resultFile.PathString(), std::ios::binary | std::ios::trunc) << bytes;
  }
  // One square for each object id from 1 to 3, so that each listed group gets a record. The id
  // must differ from the stored one, or the reader will not take the file.
  AuthoredSolution ThreeSquares(std::int32_t id = 2) {
    AuthoredSolution s;
    s.id = id;
    for (int i = 1; i <= 3; ++i) s.groups.push_back(Square(i));
    return s;
  }
  // Steps until the reader is idle; the number of steps taken.
  int StepToIdle(int limit = 100) {
    // The limit ends the loop if the reader never becomes idle; the checks that follow then fail
    // instead of the test hanging.
    int steps = 0;
    while (RadiosityReaderState(&r_) != kReaderIdle && steps < limit) {
      RadiosityReadStep(&r_);
      ++steps;
    }
    return steps;
  }
  // Puts the reader into its waiting state, from which a step compares the file's id with the
  // stored one. An idle reader would make StepToIdle return at once with 0 steps.
  void WaitForNewSolution() { RadiosityCloseOutput(&r_, true); }
  // Where this process writes the render copy for a result name.
  fs::path CopyPath(const std::string& resultName) {
    // The process id in the name gives each running program a copy of its own, even for equal
    // result names.
    return root_ / "temp" / (resultName + " " + std::to_string(::getpid()) + ".render");
  }
  // An entry for a group under an object id, keeping its own geometry.
  void ListKeepingOwnGeometry(Element* group, std::int32_t objectId) {
    group->kind = kKindGroup;
    // Built by hand and not through RadiosityAddObject, so that a test can choose the object id,
    // even one already in use, and set keepOwnGeometry at once.
    RadiosityObjectEntry entry;
    entry.objectId = objectId;
    entry.element = group;
    entry.keepOwnGeometry = 1;
    r_.objects.push_back(entry);
  }

  fs::path root_;
  RadiositySettings r_;
  Element groups_[3];
  radiosity_test::Feedback feedback_;
  CancelAfter cursor_;
};

TEST_F(RadiosityReaderTest, OnlyANewNonZeroIdStartsARead) {
  // Makes the stored id equal to the one in the file, so there is nothing new to read.
  r_.solutionId = 2;
  Write(ThreeSquares(2));
  WaitForNewSolution();
  RadiosityReadStep(&r_);
  EXPECT_EQ(RadiosityReaderState(&r_), kReaderWaiting) << "the same id";
  EXPECT_FALSE(RadiosityNewSolutionAvailable(&r_));

  Write(ThreeSquares(0));
  RadiosityReadStep(&r_);
  EXPECT_EQ(RadiosityReaderState(&r_), kReaderWaiting) << "id 0 is never taken";
  EXPECT_FALSE(RadiosityNewSolutionAvailable(&r_));

  Write(ThreeSquares(3));
  EXPECT_TRUE(RadiosityNewSolutionAvailable(&r_));
  RadiosityReadStep(&r_);
  EXPECT_EQ(RadiosityReaderState(&r_), kReaderParse);
  // The new id is stored as soon as the read starts, before any record has been parsed.
  EXPECT_EQ(r_.solutionId, 3);
}

TEST_F(RadiosityReaderTest, RecordsAreReadInSmallStepsAndSwappedInWhole) {
  Write(ThreeSquares(2));
  WaitForNewSolution();
  RadiosityReadStep(&r_);  // the new id
  RadiosityReadStep(&r_);  // the parse
  EXPECT_EQ(r_.solutionTitle, "Test solution");
  ASSERT_EQ(r_.reader->count, 3);
  // Counts only the steps after the parse. While they run no group may have a solution yet,
  // because the finished records are swapped in together at the end.
  int steps = 0;
  while (RadiosityReaderState(&r_) != kReaderIdle) {
    EXPECT_EQ(RadiosityFindSolution(&r_, &groups_[0]), nullptr) << "the views keep the previous solution";
    RadiosityReadStep(&r_);
    ASSERT_LT(++steps, 100);
  }
  // At most seven steps for each of the three records and one for the swap: 22 in all.
  EXPECT_LE(steps, 3 * 7 + 1);
  for (const Element& g : groups_) {
    const RadiositySolution* s = RadiosityFindSolution(&r_, &g);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ownGeometry, 1);
    // A square has four vertices: 4 x 3 coordinates and as many normal parts, 4 x 2 texture values
    // and 4 x 4 colour parts. The polygons are counted from 0 here, while the authored ones count
    // from 1.
    EXPECT_EQ(s->vertices.size(), 12u);
    EXPECT_EQ(s->normals.size(), 12u);
    EXPECT_EQ(s->texture.size(), 8u);
    EXPECT_EQ(s->polygons, (std::vector<std::vector<std::int32_t>>{{0, 1, 2}, {0, 2, 3}}));
    ASSERT_EQ(s->colours.size(), 16u);
    EXPECT_NEAR(s->colours[0], 128 / 255.0, 1e-6);  // red of the first vertex
    EXPECT_NEAR(s->colours[3], 1.0, 1e-6);
    EXPECT_GT(s->position, 0u);
  }
  EXPECT_TRUE(RadiosityElementSolved(&r_, &groups_[0]));
  EXPECT_TRUE(RadiosityElementTessellated(&r_, &groups_[0]));
}

TEST_F(RadiosityReaderTest, WhatEachRecordTakes) {
  // The later of two entries with one object id receives the solution; an
  // entry keeping its own geometry reads only the colours.
  Element twin;
  ListKeepingOwnGeometry(&twin, 2);
  AuthoredSolution s = ThreeSquares(2);
  // Two groups bring their coordinates under other chunk ids. Both must end up as the same twelve
  // doubles, compared at the end of the test.
  s.groups[0].coordinateId = "DCOR";
  s.groups[2].coordinateId = "XCOR";
  s.groups.push_back(Square(9));  // no entry: skipped
  Write(s);
  WaitForNewSolution();
  StepToIdle();
  // The group listed first under object id 2 gets nothing, because the twin added later has the
  // same id and takes the record.
  EXPECT_EQ(RadiosityFindSolution(&r_, &groups_[1]), nullptr);
  const RadiositySolution* kept = RadiosityFindSolution(&r_, &twin);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->ownGeometry, 0);
  // Keeping its own geometry means the record's vertices and polygons are not stored at all, while
  // all 16 colour values are. The group therefore does not count as tessellated.
  EXPECT_TRUE(kept->vertices.empty());
  EXPECT_TRUE(kept->polygons.empty());
  EXPECT_EQ(kept->colours.size(), 16u);
  EXPECT_FALSE(RadiosityElementTessellated(&r_, &twin));
  for (const Element* g : {&groups_[0], &groups_[2]}) {
    const RadiositySolution* solved = RadiosityFindSolution(&r_, g);
    ASSERT_NE(solved, nullptr);
    EXPECT_EQ(solved->vertices, (std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
  }
}

TEST_F(RadiosityReaderTest, CoordinateKindsAndPackedColours) {
  AuthoredSolution s;
  s.groups = {Square(1), Square(2)};
  s.groups[0].coordinateId = "WCOR";
  // Bit 16 of the header flags marks the colours as packed with a shared exponent. The fourth byte
  // is then the exponent and not alpha, so alpha is expected as 1.
  s.groups[1].headerFlags = 1u << 16;
  s.groups[1].colours = {0x80808080u, 0x80808080u, 0x80808080u, 0x80808080u};
  Write(s);
  WaitForNewSolution();
  StepToIdle();
  const RadiositySolution* w = RadiosityFindSolution(&r_, &groups_[0]);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->vertices, (std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
  const RadiositySolution* packed = RadiosityFindSolution(&r_, &groups_[1]);
  ASSERT_NE(packed, nullptr);
  EXPECT_TRUE(packed->packedColours);
  ASSERT_EQ(packed->colours.size(), 16u);
  EXPECT_EQ(packed->colours[3], 1.0f) << "packed colours carry no alpha";
}

TEST_F(RadiosityReaderTest, ASolutionWithoutGroupsSwapsInAnEmptyList) {
  Write(ThreeSquares(2));
  WaitForNewSolution();
  StepToIdle();
  ASSERT_NE(RadiosityFindSolution(&r_, &groups_[0]), nullptr);
  AuthoredSolution empty;
  empty.id = 3;
  Write(empty);
  WaitForNewSolution();
  RadiosityReadStep(&r_);
  RadiosityReadStep(&r_);
  // The parse found no records, yet the reader is not idle: one more step performs the swap. That
  // step puts the empty list in place, and the solutions of the earlier file go.
  EXPECT_EQ(RadiosityReaderState(&r_), 1);
  RadiosityReadStep(&r_);
  EXPECT_EQ(RadiosityReaderState(&r_), kReaderIdle);
  EXPECT_EQ(RadiosityFindSolution(&r_, &groups_[0]), nullptr);
}

TEST_F(RadiosityReaderTest, DamagedRecordsAreDroppedAndTheOthersLoad) {
  const struct Case {
    const char* what;
    void (*spoil)(AuthoredGroup&);
  } cases[] = {
      {"a 'CORD' claiming more than its form", [](AuthoredGroup& g) {
         g.oversizedChunk = "CORD";
         g.oversizedBy = 4000;
       }},
      {"a 'CORD' of part of a record", [](AuthoredGroup& g) { g.coordinates.pop_back(); }},
      {"'ELEM' indices past the vertices", [](AuthoredGroup& g) { g.polygons = {{1, 2, 9}}; }},
      {"'NVRT' of part of a record", [](AuthoredGroup& g) { g.normals.pop_back(); }},
  };
  for (const Case& c : cases) {
    // The id has to rise with each case to be taken as new, since the read before it stored its
    // own: 2, 3, 4, then 5.
    AuthoredSolution s = ThreeSquares(r_.solutionId + 1);
    // Only the middle record is damaged, so the checks show that the reader drops it and still
    // finds the start of the record after it.
    c.spoil(s.groups[1]);
    Write(s);
    WaitForNewSolution();
    StepToIdle();
    EXPECT_NE(RadiosityFindSolution(&r_, &groups_[0]), nullptr) << c.what;
    EXPECT_EQ(RadiosityFindSolution(&r_, &groups_[1]), nullptr) << c.what;
    EXPECT_NE(RadiosityFindSolution(&r_, &groups_[2]), nullptr) << c.what;
  }
}

TEST_F(RadiosityReaderTest, ATitleTakesAtMost254Characters) {
  AuthoredSolution s = ThreeSquares(2);
  // The stated length is 255 while the text has 254 characters. The title must come out as those
  // 254 and nothing beyond them.
  s.title = std::string(254, 'T');
  s.titleLength = 255;
  Write(s);
  WaitForNewSolution();
  StepToIdle();
  EXPECT_EQ(r_.solutionTitle, std::string(254, 'T'));
}

TEST_F(RadiosityReaderTest, AFileRewrittenBetweenStepsIsNeverMixed) {
  Write(ThreeSquares(2));
  WaitForNewSolution();
  RadiosityReadStep(&r_);
  RadiosityReadStep(&r_);
  // With at most seven steps to a record, eight steps finish the first record and enter the
  // second. There is then both finished and half-read data for the rewrite to invalidate.
  for (int i = 0; i < 8; ++i) RadiosityReadStep(&r_);  // into the second record
  AuthoredSolution other;
  other.id = 3;
  other.groups = {Square(3)};
  // Coordinates starting at 5 cannot come from the first file, whose squares start at 0, so the
  // value read later shows which file it belongs to.
  other.groups[0].coordinates = {5, 5, 5, 6, 5, 5, 6, 6, 5, 6, 6, 6};
  Write(other);
  // The first step after the rewrite must notice the change and go back to waiting, giving up the
  // pending records. The steps after it read the new file from its beginning.
  RadiosityReadStep(&r_);
  EXPECT_EQ(RadiosityReaderState(&r_), kReaderWaiting) << "the pending records belong to the old file";
  EXPECT_EQ(RadiosityFindSolution(&r_, &groups_[0]), nullptr);
  StepToIdle();
  EXPECT_EQ(RadiosityFindSolution(&r_, &groups_[0]), nullptr) << "no record of the first file";
  const RadiositySolution* s = RadiosityFindSolution(&r_, &groups_[2]);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->vertices[0], 5.0);
  EXPECT_EQ(r_.solutionId, 3);
}

TEST_F(RadiosityReaderTest, LoadingACutFileShowsOneAlertAndKeepsTheSolutionsInUse) {
  Write(ThreeSquares(2));
  WaitForNewSolution();
  // Load runs the reader through to the end in one call, showing the busy cursor and polling for
  // cancel. The first, good load provides the solutions that the failed one must keep.
  RadiosityLoadSolution(&r_);
  ASSERT_NE(RadiosityFindSolution(&r_, &groups_[0]), nullptr);
  EXPECT_TRUE(feedback_.alerts.empty());
  EXPECT_EQ(cursor_.depth, 0);

  const std::string bytes = radiosity_test::SolutionBytes(ThreeSquares(3));
  // The id at the front is intact, so the read starts, and the damage is met only later. This
  // tests that a failure halfway leaves the solutions in use alone.
  WriteBytes(bytes.substr(0, bytes.size() - 40));  // in the middle of the last group form
  WaitForNewSolution();
  RadiosityLoadSolution(&r_);
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alerts[0].kind, kAlertStop);
  EXPECT_NE(feedback_.alerts[0].text.find("InvalidFactFile"), std::string::npos) << "[" << feedback_.alerts[0].text << "]";
  EXPECT_NE(RadiosityFindSolution(&r_, &groups_[0]), nullptr) << "still drawn";
  EXPECT_EQ(cursor_.depth, 0);
  EXPECT_EQ(feedback_.statusDepth, 0);
}

TEST_F(RadiosityReaderTest, EscapeStopsALoadWhichALaterLoadCompletes) {
  Write(ThreeSquares(2));
  WaitForNewSolution();
  RadiosityLoadSolution(&r_);
  const RadiositySolution* before = RadiosityFindSolution(&r_, &groups_[0]);
  ASSERT_NE(before, nullptr);

  AuthoredSolution next = ThreeSquares(3);
  // Marks the new solution, so that the last check can tell its first vertex from the old 0.
  next.groups[0].coordinates[0] = 7;
  Write(next);
  WaitForNewSolution();
  // Lets six polls pass and cancels at the seventh, after the records were counted but before the
  // swap.
  cursor_.polls = 6;
  RadiosityLoadSolution(&r_);
  EXPECT_TRUE(feedback_.alerts.empty()) << "cancel is silent";
  // The reader is left in the middle of its work, not reset. A later load can therefore go on from
  // there, while the views keep the solution they had.
  EXPECT_GT(RadiosityReaderState(&r_), 0);
  EXPECT_EQ(r_.reader->count, 3);
  EXPECT_EQ(RadiosityFindSolution(&r_, &groups_[0]), before) << "the solutions in use stay";
  EXPECT_EQ(cursor_.depth, 0);
  EXPECT_EQ(feedback_.statusDepth, 0);
  EXPECT_EQ(feedback_.phaseDepth, 0);

  // Switches the cancel off, so the second load runs to its end.
  cursor_.polls = -1;
  RadiosityLoadSolution(&r_);
  EXPECT_EQ(RadiosityReaderState(&r_), kReaderIdle);
  EXPECT_EQ(RadiosityFindSolution(&r_, &groups_[0])->vertices[0], 7.0);
}

TEST_F(RadiosityReaderTest, AProjectReadWithoutASolutionResetsTheFiles) {
  r_.solutionId = 5;
  r_.solutionTitle = "old";
  // No solution lies at the output place, so this leftover in the temporary folder must not be
  // picked up; it is deleted along with the reset.
  std::ofstream(root_ / "temp" / "Rad00001.fac") << "left over";
  RadiosityReloadAfterProjectRead(&r_);
  EXPECT_FALSE(fs::exists(root_ / "temp" / "Rad00001.fac"));
  EXPECT_EQ(r_.solutionId, 1);
  EXPECT_TRUE(r_.resultFile.IsEmpty());
  EXPECT_TRUE(r_.solutionTitle.empty());

  // The reset emptied resultFile, so a path has to be set again before Write can use it.
  RadiosityUseOutputResult(&r_);
  Write(ThreeSquares(4));
  RadiosityReloadAfterProjectRead(&r_);
  EXPECT_EQ(r_.solutionId, 4);
  EXPECT_NE(RadiosityFindSolution(&r_, &groups_[1]), nullptr);
}

TEST_F(RadiosityReaderTest, AutomaticReadBackStepsWhenItsTickIsDue) {
  Write(ThreeSquares(2));
  WaitForNewSolution();
  r_.reloadMode = kRadiosityReloadOnRequest;
  RadiosityIdleReload(&r_);
  EXPECT_EQ(RadiosityReaderState(&r_), kReaderWaiting) << "on request only";
  r_.reloadMode = kRadiosityReloadAutomatic;
  // An interval of 0 makes each call due, so the test needs no clock. The loop is bounded in case
  // the reader never finishes.
  r_.reloadInterval = 0.0f;
  for (int i = 0; i < 100 && RadiosityReaderState(&r_) != kReaderIdle; ++i) RadiosityIdleReload(&r_);
  EXPECT_NE(RadiosityFindSolution(&r_, &groups_[0]), nullptr);
}

TEST_F(RadiosityReaderTest, TheViewsDrawTheSolvedMeshWhileTheSettingsAreOn) {
  r_.objects[0].keepOwnGeometry = 1;
  Write(ThreeSquares(2));
  WaitForNewSolution();
  StepToIdle();
  GroupDisplayMesh own;
  own.vertices = VertexList_New(24, 4);
  own.faceSet = std::make_unique<PolygonSet>();
  // The group's own mesh has one triangle, where the solved square has two, so the polygon count
  // tells which geometry a display mesh uses. The -1 stands in the unused fourth place.
  PolygonSetAddPolygon(own.faceSet.get(), 0, 1, 2, -1);

  GroupDisplayMesh* kept = RadiosityDisplayMesh(&r_, &groups_[0], &own);
  ASSERT_NE(kept, nullptr);
  // The solved colours go into a separate mesh. The group's own mesh must not receive them, as it
  // is drawn again when the solution is switched off.
  EXPECT_NE(kept, &own);
  EXPECT_EQ(kept->faceSet->PolygonCount(), 1) << "the group's own geometry";
  ASSERT_NE(kept->colours, nullptr);
  float argb[4];
  kept->colours->GetColor(0, argb);
  // GetColor gives alpha first, so index 1 is red and index 3 is blue. The tolerance of one part
  // in 255 allows for rounding to bytes.
  EXPECT_NEAR(argb[1], 128 / 255.0, 1.0 / 255) << "the solved red";
  EXPECT_EQ(own.colours, nullptr) << "the group's own mesh is left alone";

  GroupDisplayMesh* solved = RadiosityDisplayMesh(&r_, &groups_[1], &own);
  ASSERT_NE(solved, nullptr);
  EXPECT_EQ(solved->vertices->Count(), 4) << "the solver's geometry";
  EXPECT_EQ(solved->faceSet->PolygonCount(), 2);
  solved->colours->GetColor(3, argb);
  EXPECT_NEAR(argb[3], 64 / 255.0, 1.0 / 255);
  // A second request returns the same pointer, so the mesh is built once and kept.
  EXPECT_EQ(RadiosityDisplayMesh(&r_, &groups_[1], &own), solved) << "made once";

  RadiositySetEnabled(&r_, false);
  // Null tells the caller to draw the group's own mesh.
  EXPECT_EQ(RadiosityDisplayMesh(&r_, &groups_[1], &own), nullptr);
}

// The chunks of the FORM 'GRUP' at `at` of a file, in order: id and body.
std::vector<std::pair<std::string, std::string>> GroupChunks(const std::string& file, std::size_t at) {
  // Sizes are stored with the high byte first. Each char is made unsigned before widening, as a
  // negative one would otherwise fill the upper bits with ones.
  const auto big32 = [&](std::size_t i) {
    return std::uint32_t(std::uint8_t(file[i])) << 24 | std::uint32_t(std::uint8_t(file[i + 1])) << 16 |
           std::uint32_t(std::uint8_t(file[i + 2])) << 8 | std::uint8_t(file[i + 3]);
  };
  std::vector<std::pair<std::string, std::string>> chunks;
  // Twelve bytes are needed for the form's id, size and type. A position that does not point to
  // such a form gives an empty list, so a wrong offset shows as a failed comparison.
  if (at + 12 > file.size() || file.compare(at, 4, "FORM") != 0 || file.compare(at + 8, 4, "GRUP") != 0) return chunks;
  // A chunk's size does not count its own id and size fields, hence the 8. For a form at 40 with
  // size 100, the end is 148 and the first inner chunk starts at 52.
  const std::size_t end = at + 8 + big32(at + 4);
  for (std::size_t i = at + 12; i + 8 <= end && end <= file.size();) {
    const std::uint32_t size = big32(i + 4);
    std::string id = file.substr(i, 4);
    // A nested form gets its type added to its name, as in FORMGHDR, so that the expected list can
    // tell it from other forms.
    if (id == "FORM") id += file.substr(i + 8, 4);
    chunks.emplace_back(id, file.substr(i + 8, size));
    i += 8 + size;
  }
  return chunks;
}

// The renderer reads coordinates of 'CORD' or 'DCOR' and takes a solved
// group's 'CVRT' as its light, packed with a shared exponent: whatever form
// the solution came in, the render job reads each solved group from a copy
// in that form, its colours those the views draw.
TEST_F(RadiosityReaderTest, TheRenderReadsEachSolvedGroupWithPackedColoursAfterItsCoordinates) {
  Element kept;
  ListKeepingOwnGeometry(&kept, 4);
  AuthoredSolution s = ThreeSquares(2);
  // The three groups arrive in three different shapes, by coordinate chunk, header flag and colour
  // chunk. All three must leave in one and the same shape below.
  s.groups[0].coordinateId = "WCOR";  // byte colours
  s.groups[1].headerFlags = 1u << 16;  // packed under 'CVRT'
  s.groups[1].colours = {0x91008040u, 0x91008040u, 0x91008040u, 0x91008040u};
  s.groups[2].colourId = "RVRT";
  s.groups[2].colours = s.groups[1].colours;
  s.groups.push_back(Square(4));
  Write(s);
  WaitForNewSolution();
  StepToIdle();
  // Locating the result is also what writes the render copy, so it must come before the copy is
  // read.
  ASSERT_TRUE(RadiosityLocateResult(&r_, false));
  const std::string copy = radiosity_test::ReadFile(RadiosityReaderOf(&r_).renderCopy.PathString());
  ASSERT_FALSE(copy.empty());

  for (const Element& g : groups_) {
    SCOPED_TRACE(g.id);
    Atlas::FS_Locator file;
    // The position refers to the copy and not to the solution file, which is why the file handed
    // back is compared as well.
    const std::int32_t at = RadiosityElementResult(&r_, &g, &file);
    EXPECT_EQ(file.PathString(), RadiosityReaderOf(&r_).renderCopy.PathString());
    const auto chunks = GroupChunks(copy, std::size_t(at));
    std::vector<std::string> ids;
    for (const auto& c : chunks) ids.push_back(c.first);
    EXPECT_EQ(ids, (std::vector<std::string>{"FORMGHDR", "DCOR", "NVRT", "CVRT", "ELEM"}));
    // The EXPECT above does not stop the test, so a wrong count is caught here before fixed
    // positions in the list are used.
    if (chunks.size() != 5) continue;
    // Four vertices of three doubles: 3 x 8 = 24 bytes each, 96 in all.
    EXPECT_EQ(chunks[1].second.size(), 4u * 24);
    const RadiositySolution* solved = RadiosityFindSolution(&r_, &g);
    ASSERT_EQ(chunks[3].second.size(), 16u);
    for (int v = 0; v < 4; ++v) {
      const auto* ergb = reinterpret_cast<const std::uint8_t*>(chunks[3].second.data() + 4 * v);
      float rgb[3];
      UnpackSharedExponentRGB(ergb, rgb[0], rgb[1], rgb[2]);
      // The packed colour is unpacked and compared with the one the views draw, within the
      // precision of a byte.
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(rgb[k], solved->colours[4 * v + k], 1.0 / 255) << v << " " << k;
    }
  }
  // Keeping its own geometry, a group without an object file is read from its own.
  Atlas::FS_Locator none;
  EXPECT_EQ(RadiosityElementResult(&r_, &kept, &none), 0);
}

// The renderer takes one colour per coordinate or none: a solution with
// fewer or more colours than its vertices is rendered as the views draw it,
// its colours on the first vertices and white past their end.
TEST_F(RadiosityReaderTest, ARenderedGroupHasOneColourPerVertexWhateverTheSolutionHolds) {
  // The first group has two colours for its four vertices, the second six, and the third none.
  AuthoredSolution s = ThreeSquares(2);
  s.groups[0].colours = {0xFF800000u, 0xFF008000u};
  s.groups[1].colours = {0xFF800000u, 0xFF008000u, 0xFF000080u, 0xFF808080u, 0xFF101010u, 0xFF202020u};
  s.groups[2].colours.clear();
  Write(s);
  WaitForNewSolution();
  StepToIdle();
  ASSERT_TRUE(RadiosityLocateResult(&r_, false));
  const std::string copy = radiosity_test::ReadFile(RadiosityReaderOf(&r_).renderCopy.PathString());
  for (const Element& g : groups_) {
    SCOPED_TRACE(g.id);
    const RadiositySolution* solved = RadiosityFindSolution(&r_, &g);
    ASSERT_NE(solved, nullptr);
    Atlas::FS_Locator file;
    std::string colours;
    bool found = false;
    for (const auto& [id, body] : GroupChunks(copy, std::size_t(RadiosityElementResult(&r_, &g, &file))))
      if (id == "CVRT") colours = body, found = true;
    // The colour chunk must be there even for the group whose solution has no colours at all.
    ASSERT_TRUE(found);
    ASSERT_EQ(colours.size(), 4u * 4);
    for (std::size_t v = 0; v < 4; ++v) {
      float rgb[3];
      UnpackSharedExponentRGB(reinterpret_cast<const std::uint8_t*>(colours.data() + 4 * v), rgb[0], rgb[1], rgb[2]);
      for (std::size_t k = 0; k < 3; ++k) {
        // A colour counts only if all four of its parts are there. With two colours there are 8
        // values: vertex 1 needs index 7 and has it, vertex 2 needs index 11 and is white. The
        // extra two colours of the second group are never reached.
        const float expected = 4 * v + 3 < solved->colours.size() ? solved->colours[4 * v + k] : 1.0f;
        EXPECT_NEAR(rgb[k], expected, 1.0 / 255) << v << " " << k;
      }
    }
  }
}

// The renderer draws faces from facets of at most four vertices: a longer
// solved polygon reaches it whole, as a fan of triangles.
TEST_F(RadiosityReaderTest, ARenderedPolygonOfMoreThanFourVerticesKeepsAllOfThem) {
  AuthoredSolution s = ThreeSquares(2);
  AuthoredGroup& pentagon = s.groups[0];
  pentagon.coordinates = {0, 0, 0, 2, 0, 0, 3, 1, 0, 1, 2, 0, -1, 1, 0};
  // The square's normals and texture values are made for four vertices and would not fit five, so
  // they are removed.
  pentagon.normals.clear();
  pentagon.texture.clear();
  pentagon.colours.assign(5, 0xFF808080u);
  pentagon.polygons = {{1, 2, 3, 4, 5}, {1, 2, 3}};
  Write(s);
  WaitForNewSolution();
  StepToIdle();
  ASSERT_EQ(RadiosityFindSolution(&r_, &groups_[0])->polygons.size(), 2u);
  ASSERT_TRUE(RadiosityLocateResult(&r_, false));
  const std::string copy = radiosity_test::ReadFile(RadiosityReaderOf(&r_).renderCopy.PathString());
  Atlas::FS_Locator file;
  const auto chunks = GroupChunks(copy, std::size_t(RadiosityElementResult(&r_, &groups_[0], &file)));
  ASSERT_FALSE(chunks.empty());
  ASSERT_EQ(chunks.back().first, "ELEM");
  const std::string& body = chunks.back().second;
  std::vector<std::vector<std::uint32_t>> facets;
  for (const ObjectPolygon& p :
       DecodeElemChunk(std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()), 5)) {
    EXPECT_EQ(p.kind, kPolygonFacet);
    std::vector<std::uint32_t> indices;
    // Indices count from 1, so a 0 marks an unused place in a facet and is left out of the
    // comparison.
    for (std::uint32_t i : p.indices)
      if (i) indices.push_back(i);
    facets.push_back(indices);
  }
  // The fan starts at the polygon's first vertex, and n vertices give n - 2 triangles: the
  // pentagon becomes three. The triangle after it passes unchanged.
  EXPECT_EQ(facets, (std::vector<std::vector<std::uint32_t>>{{1, 2, 3}, {1, 3, 4}, {1, 4, 5}, {1, 2, 3}}));
}

// A copy that cannot be written leaves the render reading the solution file,
// says why once, and leaves no file of its own behind.
TEST_F(RadiosityReaderTest, WithoutARenderCopyTheRenderReadsTheSolutionFile) {
  Write(ThreeSquares(2));
  WaitForNewSolution();
  StepToIdle();
  const RadiositySolution* solved = RadiosityFindSolution(&r_, &groups_[0]);
  ASSERT_NE(solved, nullptr);
  struct Case {
    const char* what;
    bool directoryInTheWay;
  };
  for (const Case& c : {Case{"a directory under the copy's name", true}, Case{"a file-size limit", false}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_ / "temp");
    fs::create_directories(root_ / "temp");
    // An entry inside makes the directory non-empty, so it cannot simply be removed or replaced to
    // make room for the copy.
    if (c.directoryInTheWay) fs::create_directories(CopyPath("Rad00001.fac") / "in the way");
    feedback_.alerts.clear();
    {
      // The limit lasts only for this block, so the checks and the clean-up run without it. At 64
      // bytes the copy can be started but not finished.
      FileSizeLimit limit(c.directoryInTheWay ? RLIM_INFINITY : 64);
      // Still true: the solution was located, and only the copy of it failed.
      EXPECT_TRUE(RadiosityLocateResult(&r_, false));
    }
    EXPECT_TRUE(RadiosityReaderOf(&r_).renderCopy.IsEmpty());
    EXPECT_FALSE(RadiosityReaderOf(&r_).lastError.empty());
    ASSERT_EQ(feedback_.alerts.size(), 1u);
    EXPECT_EQ(feedback_.alerts[0].kind, kAlertCaution);
    EXPECT_NE(feedback_.alerts[0].text.find(RadiosityReaderOf(&r_).lastError), std::string::npos)
        << feedback_.alerts[0].text;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(root_ / "temp")) left.push_back(entry.path().filename());
    // In the first case the obstructing directory is the one thing left. In the second the folder
    // must be empty, so the half-written copy was removed.
    EXPECT_EQ(left.size(), c.directoryInTheWay ? 1u : 0u) << (left.empty() ? "" : left[0]);
    Atlas::FS_Locator file;
    // The position is now the record's place in the solution file itself, matching the file handed
    // back.
    EXPECT_EQ(RadiosityElementResult(&r_, &groups_[0], &file), std::int32_t(solved->position));
    EXPECT_EQ(file.PathString(), r_.resultFile.PathString());
  }
}

// Whatever the result is named, the copy is a file of its own in the
// temporary folder: never the solution itself, never beside another folder.
TEST_F(RadiosityReaderTest, TheRenderCopyStaysInTheTemporaryFolderWhateverTheResultName) {
  // Pairs are added until 250 bytes are reached; with the 5 bytes of x.fac the name is exactly 255
  // long. Shortening it at a fixed byte could split a character.
  const std::string accented = [] {
    std::string s;
    while (s.size() < 250) s += "\xC3\xA9";  // a name of two-byte characters
    return s;
  }();
  const std::vector<std::pair<const char*, std::string>> names = {
      {"255 bytes", std::string(255, 'a')},
      {"two-byte characters up to the limit", accented + "x.fac"},
      {"invalid UTF-8", std::string(255, '\xFF')},
      {"a parent folder", "../escape.fac"},
      {"a subfolder", "sub/dir.fac"},
  };
  for (const auto& [what, name] : names) {
    SCOPED_TRACE(what);
    r_.resultName.Set(name.data(), std::uint32_t(name.size()));
    // Makes sure the whole name was stored, as a shortened one would no longer test the limit.
    ASSERT_EQ(r_.resultName.Length(), name.size());
    RadiosityUseTempResult(&r_);
    const fs::path solutionPath = r_.resultFile.PathString();
    // The subfolder name points into a folder that does not exist yet, and the stream would not
    // create it.
    fs::create_directories(solutionPath.parent_path());
    Write(ThreeSquares(2));
    const std::string solution = radiosity_test::ReadFile(solutionPath);
    // The same id is written for each name, so the stored one is set back to make it new again.
    r_.solutionId = 1;
    WaitForNewSolution();
    StepToIdle();
    ASSERT_NE(RadiosityFindSolution(&r_, &groups_[0]), nullptr);

    ASSERT_TRUE(RadiosityLocateResult(&r_, false));
    // Compared inside EXPECT_TRUE so that a failure does not print two binary files.
    EXPECT_TRUE(radiosity_test::ReadFile(solutionPath) == solution) << "the solution was overwritten";
    const fs::path copy = RadiosityReaderOf(&r_).renderCopy.PathString();
    ASSERT_FALSE(copy.empty());
    // Both sides are resolved first, so a parent step in the name or a link in the temporary path
    // cannot make equal folders look different or a foreign one look right.
    EXPECT_EQ(fs::weakly_canonical(copy).parent_path(), fs::weakly_canonical(root_ / "temp"));
    // 255 bytes is the usual limit for one file name. A result name that long leaves no room for
    // the process id and ending, so it has to be shortened.
    EXPECT_LE(copy.filename().string().size(), 255u);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(copy)));
    Atlas::FS_Locator file;
    EXPECT_GT(RadiosityElementResult(&r_, &groups_[0], &file), 0);
    EXPECT_EQ(file.PathString(), copy.string());
  }
}

// A symbolic link under the copy's name, dangling or not, is replaced by the
// copy: the file it points to is never written, and the render still gets
// its copy.
TEST_F(RadiosityReaderTest, ALinkUnderTheCopysNameIsReplacedNeverFollowed) {
  Write(ThreeSquares(2));
  WaitForNewSolution();
  StepToIdle();
  fs::create_directories(root_ / "elsewhere");
  std::ofstream(root_ / "elsewhere" / "kept") << "precious";
  for (const char* target : {"missing", "kept"}) {
    SCOPED_TRACE(target);
    const fs::path link = CopyPath("Rad00001.fac");
    // Clears what the round before left under this name, because a link cannot be created over an
    // existing file.
    fs::remove(link);
    fs::create_symlink(root_ / "elsewhere" / target, link);
    ASSERT_TRUE(RadiosityLocateResult(&r_, false));
    EXPECT_EQ(RadiosityReaderOf(&r_).renderCopy.PathString(), link.string());
    // symlink_status looks at the name itself without following it, so a link still in place would
    // fail here.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link)));
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(root_ / "elsewhere" / "missing"));
    EXPECT_EQ(radiosity_test::ReadFile(root_ / "elsewhere" / "kept"), "precious");
  }
}

// Two programs of one user rendering scenes with the same result name: the
// other program's copy, with its own groups at their own places, leaves
// this job's copy as it was written.
TEST_F(RadiosityReaderTest, AnotherProgramsRenderCopyLeavesThisJobsCopyAlone) {
  Write(ThreeSquares(2));
  WaitForNewSolution();
  StepToIdle();
  ASSERT_TRUE(RadiosityLocateResult(&r_, false));
  const std::string ours = radiosity_test::ReadFile(RadiosityReaderOf(&r_).renderCopy.PathString());
  const pid_t other = ::fork();
  // The child works on its own copy of the fixture's memory, so freeing solutions there leaves the
  // parent's alone; only the files are shared. It leaves by _exit, which skips the fixture's
  // TearDown and with it the deletion of the shared folder.
  if (other == 0) {
    // The other program has only the last group solved.
    RadiosityFreeSolution(&r_, &groups_[0]);
    RadiosityFreeSolution(&r_, &groups_[1]);
    ::_exit(RadiosityLocateResult(&r_, false) && !RadiosityReaderOf(&r_).renderCopy.IsEmpty() ? 0 : 1);
  }
  ASSERT_GT(other, 0);
  int status = 0;
  // Waits for the child to finish, so that its copy has been written before ours is compared. An
  // exit status of 0 means it really did produce one.
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(radiosity_test::ReadFile(RadiosityReaderOf(&r_).renderCopy.PathString()) == ours)
      << "the other program's copy replaced this job's";
}

// Random damage never crashes the reader or the program around it.
TEST_F(RadiosityReaderTest, HostileSolutionFilesAreSurvived) {
  AuthoredSolution s = ThreeSquares(2);
  s.groups[1].headerFlags = 1u << 16;
  s.groups[2].coordinateId = "XCOR";
  const std::string good = radiosity_test::SolutionBytes(s);
  // A fixed seed repeats the same damage on each run with the same library, so a failure can be
  // reproduced.
  std::mt19937 random(157);
  std::uniform_int_distribution<std::size_t> where(0, good.size() - 1);
  for (int i = 0; i < 1100; ++i) {
    std::string bytes = good;
    // The first 1000 files keep their length and have four bits flipped at random places; the last
    // 100 are cut at a random length, always shorter than the original.
    if (i < 1000) {
      for (int flips = 0; flips < 4; ++flips) bytes[where(random)] ^= char(1 << (random() % 8));
    } else {
      bytes.resize(where(random));
    }
    WriteBytes(bytes);
    // A file that got far enough has stored its id, so the id is set back; otherwise later files
    // would be ignored as already known.
    r_.solutionId = 1;
    WaitForNewSolution();
    RadiosityLoadSolution(&r_);
    feedback_.alerts.clear();
  }
  // Checked once for all 1100 loads: one cursor left up by any of them would still show here.
  EXPECT_EQ(cursor_.depth, 0);
}

}  // namespace

namespace {

// A newer solution cut at every length, loaded over a good one: at most one
// alert each, and the three groups are always drawn with a whole solution,
// never with a part of the cut one.
TEST_F(RadiosityReaderTest, ASolutionCutAtEveryLengthNeverReplacesTheOneInUseByAPart) {
  Write(ThreeSquares(2));
  WaitForNewSolution();
  RadiosityLoadSolution(&r_);
  ASSERT_NE(RadiosityFindSolution(&r_, &groups_[2]), nullptr);
  AuthoredSolution newer = ThreeSquares(3);
  // The first colour part then differs between the two solutions, 0x20 against 0x80, and one value
  // per group tells which solution it holds.
  for (auto& g : newer.groups) g.colours = {0xFF202020u, 0xFF202020u, 0xFF202020u, 0xFF202020u};
  const std::string bytes = radiosity_test::SolutionBytes(newer);
  const auto colourOf = [&](int g) { return RadiosityFindSolution(&r_, &groups_[g])->colours[0]; };
  // Kept by value, because a load may replace the solution it was read from.
  const float old = colourOf(0);
  // Starts with an empty file and ends one byte short of the whole one.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    WriteBytes(bytes.substr(0, n));
    // A cut file long enough to show its id may have stored 3, after which the next cut would not
    // count as new.
    r_.solutionId = 2;
    WaitForNewSolution();
    RadiosityLoadSolution(&r_);
    EXPECT_LE(feedback_.alerts.size(), 1u) << n;
    feedback_.alerts.clear();
    for (int g = 0; g < 3; ++g) {
      ASSERT_NE(RadiosityFindSolution(&r_, &groups_[g]), nullptr) << n;
      EXPECT_EQ(colourOf(g), old) << "cut at " << n << ": group " << g;
    }
  }
  EXPECT_EQ(cursor_.depth, 0);
  // The solver done writing: the load after a failed one takes it.
  WriteBytes(bytes);
  // Neither the stored id nor the waiting state is set here, unlike in the loop: after a failed
  // load the reader must be able to take the finished file by itself.
  RadiosityLoadSolution(&r_);
  EXPECT_NE(colourOf(0), old) << "the whole file is taken";
}

}  // namespace
