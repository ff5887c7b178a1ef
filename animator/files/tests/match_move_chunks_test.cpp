/*
 * Checks how a camera's match-move data is stored in and read from the 'mmve' form. Records go
 * through memory streams, either inside a whole camera list or as a bare form body with its
 * 12-byte header removed. Targets attached to an element need a second step: the read keeps a
 * reference, and the link is resolved once the elements exist. The later tests build bodies with
 * counts, lengths, ranges or aspects the reader must refuse, and cut a record at each byte to show
 * that no partial target gets through.
 */
#include "animator/elements/records/camera_record.h"
#include "animator/files/match_move_chunks.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "animator/elements/records/camera_track_data.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/camera_chunks.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

using Bytes = std::vector<std::uint8_t>;

class MatchMoveChunksTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    // Targets find their element again by kind and number, so elements left in the list would
    // shift the numbers.
    ElementList_DeleteAll();
  }
  static Bytes All(Strm_MemoryStream& s) { return Bytes(s.Data(), s.Data() + s.Size()); }
  // The ids of the chunks inside the FORM at `position`.
  static std::vector<std::string> InnerIds(Strm_MemoryStream& s, const TopChunk& form) {
    Strm_MemoryStream body;
    // A FORM's size counts its four-byte type but not the eight bytes of id and size. The contents
    // therefore start 12 bytes in and are size - 4 long.
    body.Write(s.Data() + form.position + 12, form.size - 4);
    std::vector<std::string> ids;
    for (const TopChunk& c : TopChunks(body)) ids.push_back(c.id == "FORM" ? c.formType : c.id);
    return ids;
  }
  // For bodies expected to read. A test that wants to look at the record after a failure calls
  // ReadMatchMove itself, since a throw here would lose it.
  static MatchMoveRecord ReadBody(Strm_MemoryStream& body) {
    MatchMoveRecord r;
    body.SetPosition(0);
    ReadMatchMove(body, r, body.Size());
    return r;
  }
};

// Makes a target whose points differ from one another: point 1 has 1.25 in values[0] and -1 in
// values[3].
TrackingTarget Target(std::int32_t kind, const char* name, int points) {
  TrackingTarget t;
  t.kind = kind;
  t.name = FWStr<255>(name);
  t.values[0] = 4;
  t.values[1] = -9;
  t.colour[1] = 0.5;
  t.colour[3] = 1;
  for (int i = 0; i < points; ++i) {
    TrackingPoint p;
    p.values[0] = float(i) + 0.25f;
    p.values[3] = -float(i);
    // The top bit is set so that a word handled as a signed or narrower number would not come back
    // the same.
    p.word = 0x80000000u | std::uint32_t(i);
    t.points.push_back(p);
  }
  return t;
}

TEST_F(MatchMoveChunksTest, AMatchMovedCameraSavesOpensAndSavesToTheSameBytesWithItsTargetsElementFound) {
  // A group ahead of the followed one, so a link that merely fell back to the first group would be
  // caught.
  Make<GroupElement>(kKindGroup);
  auto* followed = Make<GroupElement>(kKindGroup);
  auto* c = Make<CameraElement>(kKindCamera);
  WithValue(AddChannel(c, 2000), 35.0);
  c->matchMove = std::make_unique<MatchMoveRecord>();
  MatchMoveRecord& r = *c->matchMove;
  r.file = Atlas::FS_Locator("/footage/street.mov");
  r.booleans[1] = true;
  r.size = 7;
  r.colour = {1, 2, 3, 4};
  r.tl = -1;
  r.rect = FWRect(10, 20, 330, 260);
  r.pixelAspect = 1.5f;
  r.frames[0] = 12;
  r.frames[1] = 96;
  r.filterOn = true;
  r.filterValues[1] = 3;
  r.targets.push_back(Target(TrackingTarget::kFree, "corner", 2));
  r.targets.push_back(Target(TrackingTarget::kAttached, "lamp post", 1));
  r.targets.back().attached = followed;

  Strm_MemoryStream first;
  WriteCameraList(first);
  Strm_MemoryStream list;
  list.Write(first.Data() + 12, std::uint32_t(first.Size() - 12));
  const std::vector<TopChunk> items = TopChunks(list);
  // The camera is the second item, so items[1] is used from here on.
  ASSERT_EQ(items.size(), 2u);
  const std::vector<std::string> cama = InnerIds(list, items[1]);
  const auto at = std::find(cama.begin(), cama.end(), "mmve");
  // The form needs a neighbour on each side before the two checks below may look at them.
  ASSERT_TRUE(at > cama.begin() && at + 1 < cama.end()) << ::testing::PrintToString(cama);
  EXPECT_EQ(*(at - 1), "colf");
  EXPECT_EQ(*(at + 1), "chll");
  {
    Strm_MemoryStream body;
    body.Write(list.Data() + items[1].position + 12, items[1].size - 4);
    for (const TopChunk& ch : TopChunks(body))
      if (ch.formType == "mmve") {
        // There is one 'mtar' for each target, after all the single settings.
        EXPECT_EQ(InnerIds(body, ch), (std::vector<std::string>{"file", "mmbl", "mmsz", "mmcl", "mmtl", "mmmf", "mmmr",
                                                                "mmpa", "mmfs", "fltr", "mtar", "mtar"}));
      }
  }

  // Frees the camera and both groups, so `c`, `r` and `followed` must not be used after this. Two
  // new groups in the same order give the target something to find.
  ElementList_DeleteAll();
  Make<GroupElement>(kKindGroup);
  auto* again = Make<GroupElement>(kKindGroup);
  list.SetPosition(0);
  ReadCameraList(list, list.Size(), 4500);
  // Runs after the read, when all elements are in place; the read alone does not yet give the
  // target its element.
  ResolveMatchMoveTargets();
  auto* back = static_cast<CameraElement*>(Element_FirstOfKind(kKindCamera));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->matchMove, nullptr);
  const MatchMoveRecord& b = *back->matchMove;
  EXPECT_TRUE(b.file.Locator().Equals(Atlas::FS_Locator("/footage/street.mov")));
  EXPECT_FALSE(b.booleans[0]);
  EXPECT_TRUE(b.booleans[1]);
  EXPECT_EQ(b.rect.right, 330);
  EXPECT_EQ(b.pixelAspect, 1.5f);
  EXPECT_EQ(b.frames[1], 96);
  EXPECT_TRUE(b.filterOn);
  ASSERT_EQ(b.targets.size(), 2u);
  EXPECT_EQ(std::string(b.targets[0].name.CString()), "corner");
  ASSERT_EQ(b.targets[0].points.size(), 2u);
  EXPECT_EQ(b.targets[0].points[1].values[0], 1.25f);
  EXPECT_EQ(b.targets[0].points[1].word, 0x80000001u);
  EXPECT_EQ(b.targets[0].values[1], -9);
  // The link leads to the new second group, so what was stored is a reference by kind and number
  // and not an address.
  EXPECT_EQ(b.targets[1].attached, again);

  Strm_MemoryStream second;
  WriteCameraList(second);
  // Covers the settings not compared one by one above. Targets that lost their link would also
  // show up here.
  EXPECT_EQ(All(second), All(first));
}

TEST_F(MatchMoveChunksTest, ACameraWithoutMatchMoveWritesNoForm) {
  Make<CameraElement>(kKindCamera);
  Strm_MemoryStream s;
  WriteCameraList(s);
  // The length is passed because the bytes contain zeros, at which a plain C string would end. A
  // search over raw bytes finds the id at any depth.
  const std::string text(reinterpret_cast<const char*>(s.Data()), s.Size());
  EXPECT_EQ(text.find("mmve"), std::string::npos);
}

// An 'mtar' body: kind, name field, values, [element], colour, count, then
// `stored` points.
Bytes TargetBody(std::int32_t kind, std::uint32_t count, std::uint32_t stored) {
  // `count` is what the body claims and `stored` is what it holds, so a test can make the two
  // disagree.
  Strm_MemoryStream s;
  Atlas::Strm_Write32(s, std::uint32_t(kind));
  Atlas::Strm_WritePString(s, FWStr<255>("t"), 256);
  Atlas::Strm_Write32(s, 1);
  Atlas::Strm_Write32(s, 2);
  // The followed element's kind and number are present only for attached targets; in other kinds
  // the colour comes straight after the two values.
  if (kind == TrackingTarget::kAttached) {
    Atlas::Strm_Write32(s, std::uint32_t(kKindGroup));
    Atlas::Strm_Write32(s, 1);
  }
  for (int i = 0; i < 4; ++i) Atlas::Strm_WriteDouble(s, 1.0);
  Atlas::Strm_Write32(s, count);
  for (std::uint32_t i = 0; i < stored; ++i) {
    // Four doubles and a word make 36 bytes for each point.
    for (int k = 0; k < 4; ++k) Atlas::Strm_WriteDouble(s, double(i));
    Atlas::Strm_Write32(s, i);
  }
  return Bytes(s.Data(), s.Data() + s.Size());
}

TEST_F(MatchMoveChunksTest, TargetsOfOtherKindsReadNothingAndStoredPointsAreKept) {
  struct Case {
    std::int32_t kind;
    std::uint32_t count;
    std::size_t targets;
  } cases[] = {{TrackingTarget::kFree, 3, 1}, {TrackingTarget::kAttached, 0, 1}, {5, 0, 0}};
  // A free target keeps its three points, an attached one may have none, and kind 5 makes no
  // target.
  for (const Case& k : cases) {
    Strm_MemoryStream body;
    // An empty 'mtar' comes first in each body. It must add no target and must not stop the one
    // after it from being read.
    WriteChunk(body, "mtar", {});
    WriteChunk(body, "mtar", TargetBody(k.kind, k.count, k.count));
    MatchMoveRecord r = ReadBody(body);
    ASSERT_EQ(r.targets.size(), k.targets) << k.kind;
    if (k.targets) {
      EXPECT_EQ(r.targets[0].points.size(), k.count);
    }
  }
}

TEST_F(MatchMoveChunksTest, APointCountTheChunkCannotHoldIsAReadErrorAndMakesNoTarget) {
  // 3 is just one more than the two points present. 0xFFFFFFFF would be -1 as a signed count, and
  // at 36 bytes a point its byte size does not fit 32 bits.
  for (std::uint32_t count : {3u, 0x00FFFFFFu, 0xFFFFFFFFu}) {
    Strm_MemoryStream body;
    WriteChunk(body, "mtar", TargetBody(TrackingTarget::kFree, count, 2));
    MatchMoveRecord r;
    body.SetPosition(0);
    EXPECT_THROW(ReadMatchMove(body, r, body.Size()), Atlas::Strm_FormatErrorX) << count;
    // The target joins the list only once its points are known to fit, so the failure leaves
    // nothing half made.
    EXPECT_TRUE(r.targets.empty());
  }
}

TEST_F(MatchMoveChunksTest, AFootageLengthNoFootageHasIsAReadError) {
  // 1000001 is refused just as the largest signed number is, so the limit is one on footage length
  // and not merely on overflow.
  for (std::uint32_t frames : {0x7FFFFFFFu, 1000001u}) {
    Strm_MemoryStream body;
    Strm_MemoryStream word;
    Atlas::Strm_Write32(word, frames);
    WriteChunk(body, "mmtl", Bytes(word.Data(), word.Data() + word.Size()));
    MatchMoveRecord r;
    body.SetPosition(0);
    EXPECT_THROW(ReadMatchMove(body, r, body.Size()), Atlas::Strm_FormatErrorX) << frames;
  }
  Strm_MemoryStream body;
  Strm_MemoryStream word;
  Atlas::Strm_Write32(word, 100);
  WriteChunk(body, "mmtl", Bytes(word.Data(), word.Data() + word.Size()));
  EXPECT_EQ(ReadBody(body).tl, 100);
}

TEST_F(MatchMoveChunksTest, ACameraWhoseTargetIsCutShortFailsToRead) {
  Bytes target = TargetBody(TrackingTarget::kFree, 0, 0);
  // The kind takes 4 bytes and the name field 256, so the cut falls 96 bytes into the name.
  target.resize(100);  // inside the name field
  Strm_MemoryStream body;
  {
    FormScope mmve(body, MakeFourCC("mmve"));
    WriteChunk(body, "mtar", target);
    mmve.Complete();
  }
  auto* c = Make<CameraElement>(kKindCamera);
  body.SetPosition(0);
  // Read through the camera, to show that the error passes out of the nested form and is not
  // swallowed on the way.
  EXPECT_ANY_THROW(ReadCameraElement(body, c, body.Size(), 4500));
}

}  // namespace

namespace {

// The cameras' track data goes through the record and the file and comes
// back field for field, the linked point finding its element again.
TEST_F(MatchMoveChunksTest, TrackDataSavesAsTheRecordAndReadsBackFieldForField) {
  Make<GroupElement>(kKindGroup);
  auto* followed = Make<GroupElement>(kKindGroup);
  TrackData d;
  d.images = Atlas::FS_Locator("/footage/shot0001.png");
  // showNames is left at its default and expected to be true below, so the two switches cannot be
  // swapped unnoticed.
  d.showPoints = false;
  d.markerSize = 6;
  d.markerColour = {255, 1, 2, 3};
  d.frameCount = 3;
  d.bounds = FWRect(0, 0, 720, 576);
  d.pixelAspect = 1.066f;
  d.firstFrame = 1;
  d.rangeCount = 2;
  d.smoothOn = true;
  d.smoothKind = 2;
  d.smoothPasses = 4;
  TrackPoint fixed(FWStr<255>("fixed"), 3, 100, 100);
  const float at[4] = {1.5f, -2, 3, 1};
  fixed.SetFixedPoint(at);
  fixed.templateSize = 9;
  fixed.searchRadius = 12;
  // Only samples 1 and 2 of the three are touched, so an index off by one would show. The
  // fractions are exact in binary and can be compared for equality.
  fixed.SetSample(1, TrackSample{10.25f, 20.5f, 1, 0.5f});
  fixed.SetFlags(2, kTrackSampleOff | kTrackSampleKey);
  TrackPoint linked(FWStr<255>("linked"), 3, 100, 100);
  linked.LinkTo(followed);
  d.trackPoints = {fixed, linked};

  MatchMoveRecord record;
  TrackDataToRecord(d, record);
  // A point with a fixed position becomes a free target, and a linked one an attached target.
  EXPECT_EQ(record.targets[0].kind, TrackingTarget::kFree);
  EXPECT_EQ(record.targets[1].kind, TrackingTarget::kAttached);
  Strm_MemoryStream body;
  WriteMatchMove(body, record);
  Strm_MemoryStream inner;
  // WriteMatchMove adds the form header, while ReadMatchMove wants only the contents.
  inner.Write(body.Data() + 12, std::uint32_t(body.Size() - 12));
  const MatchMoveRecord read = ReadBody(inner);
  TrackData b;
  TrackDataFromRecord(read, b);
  // The link has to be resolved before LinkedElement can be compared below. The elements were not
  // deleted in between, so the very same group is expected.
  for (TrackPoint& p : b.trackPoints) p.ResolveLink();

  EXPECT_TRUE(b.images.Locator().Equals(d.images.Locator()));
  EXPECT_EQ(b.showPoints, false);
  EXPECT_EQ(b.showNames, true);
  EXPECT_EQ(b.markerSize, 6);
  EXPECT_EQ(b.markerColour, d.markerColour);
  EXPECT_EQ(b.frameCount, 3);
  EXPECT_EQ(b.bounds, d.bounds);
  EXPECT_EQ(b.pixelAspect, 1.066f);
  EXPECT_EQ(b.firstFrame, 1);
  EXPECT_EQ(b.rangeCount, 2);
  EXPECT_TRUE(b.smoothOn);
  EXPECT_EQ(b.smoothKind, 2);
  EXPECT_EQ(b.smoothPasses, 4);
  ASSERT_EQ(b.trackPoints.size(), 2u);
  const TrackPoint& f = b.trackPoints[0];
  EXPECT_STREQ(f.name.CString(), "fixed");
  EXPECT_EQ(f.positionSource, 0);
  EXPECT_EQ(f.fixedPoint, fixed.fixedPoint);
  EXPECT_EQ(f.templateSize, 9);
  EXPECT_EQ(f.searchRadius, 12);
  ASSERT_EQ(f.SampleCount(), 3);
  EXPECT_EQ(f.GetSample(1), (TrackSample{10.25f, 20.5f, 1, 0.5f}));
  EXPECT_EQ(f.Flags(2), kTrackSampleOff | kTrackSampleKey);
  const TrackPoint& l = b.trackPoints[1];
  EXPECT_EQ(l.positionSource, 1);
  EXPECT_EQ(l.LinkedElement(), followed);
  EXPECT_EQ(l.linkIndex, 0);
}

}  // namespace

namespace {

// Negative numbers are given as their unsigned pattern: 0xFFFFFFFF is a stored -1.
Bytes Words(std::initializer_list<std::uint32_t> words) {
  Strm_MemoryStream s;
  for (std::uint32_t w : words) Atlas::Strm_Write32(s, w);
  return Bytes(s.Data(), s.Data() + s.Size());
}

// Single precision, four bytes, which is how 'mmpa' holds the aspect.
Bytes Real(float v) {
  Strm_MemoryStream s;
  Atlas::Strm_WriteFloat(s, v);
  return Bytes(s.Data(), s.Data() + s.Size());
}

// A solve range or pixel aspect no footage has: the range's last frame
// would pass the integers where the page shows it, a solve over it would
// ask for rows beyond any memory, and an aspect of 0 or NaN divides the
// footage's height into no number of rows.
TEST_F(MatchMoveChunksTest, ARangeOrPixelAspectNoFootageHasIsAReadError) {
  // The accepted rows mark the limits: a start of 999999 with a count of 1000000, a stored -1 in
  // both places, and aspects of exactly 0.1 and 10. A start of 0x7FFFFFFF with a count of 5 would
  // put the last frame past a signed 32-bit number. NaN has its own row because every ordered
  // comparison with it is false, so a test for too small or too large lets it through.
  struct Case {
    const char* what;
    const char* id;
    Bytes body;
    bool refused;
  } cases[] = {
      {"the range of a long shot", "mmfs", Words({999999, 1000000}), false},
      {"first frame past any footage", "mmfs", Words({0x7FFFFFFFu, 5}), true},
      {"count past any footage", "mmfs", Words({5, 0x7FFFFFFFu}), true},
      {"first frame far below 0", "mmfs", Words({0x80000000u, 5}), true},
      {"a stored -1", "mmfs", Words({0xFFFFFFFFu, 0xFFFFFFFFu}), false},
      {"the lowest aspect the page takes", "mmpa", Real(0.1f), false},
      {"the highest", "mmpa", Real(10.0f), false},
      {"aspect 0", "mmpa", Real(0.0f), true},
      {"negative aspect", "mmpa", Real(-1.0f), true},
      {"aspect NaN", "mmpa", Real(std::numeric_limits<float>::quiet_NaN()), true},
      {"aspect infinite", "mmpa", Real(std::numeric_limits<float>::infinity()), true},
      {"aspect past the page's", "mmpa", Real(10.5f), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Strm_MemoryStream body;
    if (std::string(c.id) == "mmfs")
      WriteChunk(body, "mmfs", c.body);
    else
      WriteChunk(body, "mmpa", c.body);
    MatchMoveRecord r;
    body.SetPosition(0);
    if (c.refused) {
      EXPECT_THROW(ReadMatchMove(body, r, body.Size()), Atlas::Strm_FormatErrorX);
    } else {
      // Guards the other direction: a limit drawn too tightly would refuse files that are in
      // order.
      EXPECT_NO_THROW(ReadMatchMove(body, r, body.Size()));
    }
  }
}

// A record cut at any byte reads each target whole or not at all, and
// never past what the cut left.
TEST_F(MatchMoveChunksTest, ARecordCutAtAnyByteReadsWholeTargetsOnly) {
  MatchMoveRecord record;
  record.file = Atlas::FS_Locator("/footage/shot0001.png");
  record.tl = 3;
  record.frames[1] = 3;
  // The targets have 3 and 2 points, so a target in the wrong place or short of a point differs in
  // its count.
  record.targets.push_back(Target(TrackingTarget::kFree, "corner", 3));
  record.targets.push_back(Target(TrackingTarget::kAttached, "lamp", 2));
  Strm_MemoryStream written;
  WriteMatchMove(written, record);
  const Bytes inner(written.Data() + 12, written.Data() + written.Size());
  // Starts with an empty body and ends with the complete one; `<=` is what includes the latter.
  for (std::size_t cut = 0; cut <= inner.size(); ++cut) {
    SCOPED_TRACE(cut);
    Strm_MemoryStream body;
    // The stream holds only the bytes before the cut, and the size passed agrees with it, so
    // nothing beyond can be read by luck.
    body.Write(inner.data(), std::uint32_t(cut));
    body.SetPosition(0);
    // A new record for each cut, so targets from a longer or shorter read cannot add up.
    MatchMoveRecord r;
    bool failed = false;
    try {
      ReadMatchMove(body, r, std::uint32_t(cut));
    } catch (const Atlas::Env_ExceptionX&) {
      failed = true;
    }
    ASSERT_LE(r.targets.size(), 2u);
    // A cut may fail or not, as one that falls between two chunks can look complete. What must
    // hold either way is that each target present has all its points.
    for (std::size_t i = 0; i < r.targets.size(); ++i)
      EXPECT_EQ(r.targets[i].points.size(), record.targets[i].points.size());
    // The uncut record has to succeed, or a reader that refused everything would pass.
    if (cut == inner.size()) {
      EXPECT_FALSE(failed);
      EXPECT_EQ(r.targets.size(), 2u);
    }
  }
}

}  // namespace
