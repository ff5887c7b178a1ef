// Envelope files of the path window's edit menu: saved and loaded back, read
// past chunks they do not know, and refused whole when damaged or cut.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/path_window_commands.h"
#include "animator/scene/undo_ring.h"
#include "animator/views/timeline/path_envelopes.h"
#include "animator/views/timeline/path_window_commands.h"
#include "animator/views/timeline/tests/timeline_test_support.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "framework/channel_tree.h"

namespace timeline_test {
namespace {

using layout_test::MakeChannel;
using Keys = std::vector<std::pair<double, double>>;
using Bytes = std::vector<std::uint8_t>;

class PathEnvelopesTest : public TimelineTest {
 protected:
  void SetUp() override {
    TimelineTest::SetUp();
    char pattern[] = "/tmp/path_envelopes_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    PathWindowCommands_Install(true);
    element = Add(kKindGroup);
    for (std::int32_t id : {7000, 7010}) {
      Channel* c = MakeChannel(element, id, ChannelScalar);
      PathWindowCommands::Get()->PathWindow_AddChannel(c, false);
      channels.push_back(c);
    }
    for (auto [t, v] : {std::pair{0.0, 1.0}, {2.0, 5.0}, {3.0, -1.0}})
      Channel_InsertKey(channels[0], t, ValueTypeDouble, &v);
    Channel_SetInterpolation(channels[0], CurveBezier);
    Channel_SetExtrapolation(channels[0], 2, ExtrapolateOscillate);
    Select(0);
  }
  void TearDown() override {
    PathWindowCommands_Install(false);
    std::system(("rm -rf '" + folder_ + "'").c_str());
    TimelineTest::TearDown();
  }
  FCurveView& State() { return GetTWWindowPath()->GetPathState(); }
  PathChannelList& Rows() { return GetTWWindowPath()->View()->Channels(); }
  void Select(std::size_t row) {
    for (FWChannelItem* item : Rows().Items()) item->SetSelected(false);
    Rows().Items()[row]->SetSelected(true);
  }
  Atlas::FS_Locator File(const std::string& leaf) const { return Atlas::FS_Locator((folder_ + "/" + leaf).c_str()); }
  Bytes Read(const Atlas::FS_Locator& file) const {
    std::ifstream in(file.PathString(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const Atlas::FS_Locator& file, const Bytes& bytes) const {
    std::ofstream out(file.PathString(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  static Keys KeysOf(Channel* c) {
    Keys out;
    for (const CurveKey* k = Channel_GetMainCurve(c)->firstKey; k; k = NextKey(k)) out.emplace_back(k->time, k->value);
    return out;
  }
  Atlas::FS_Locator Saved() {
    const Atlas::FS_Locator file = File("curve.env");
    EXPECT_TRUE(PathEnvelope_Save(State(), false, file));
    return file;
  }

  // Loaded into the second (empty) channel, the file is refused with one
  // alert and without an undo step, and the channel stays empty.
  void ExpectRefused(const Atlas::FS_Locator& file, const std::string& what) {
    Select(1);
    const std::int32_t depth = Undo_Depth();
    answers.alerts = 0;
    EXPECT_FALSE(PathEnvelope_Load(State(), Rows(), true, file)) << what;
    EXPECT_EQ(answers.alerts, 1) << what;
    EXPECT_TRUE(KeysOf(channels[1]).empty()) << what;
    EXPECT_EQ(Undo_Depth(), depth) << what;
  }

  Element* element = nullptr;
  std::vector<Channel*> channels;
  std::string folder_;
};

TEST_F(PathEnvelopesTest, SavedAndLoadedWithReplaceGivesTheSameKeysTypeAndExtrapolation) {
  const Atlas::FS_Locator file = Saved();
  Select(1);
  ASSERT_EQ(State().active, channels[1]);
  const std::int32_t depth = Undo_Depth();
  answers.yes = false;  // keep the file's type
  ASSERT_TRUE(PathEnvelope_Load(State(), Rows(), true, file));
  EXPECT_EQ(KeysOf(channels[1]), KeysOf(channels[0]));
  EXPECT_EQ(Channel_GetInterpolation(channels[1]), CurveBezier);
  EXPECT_EQ(Channel_GetExtrapolation(channels[1], 2), ExtrapolateOscillate);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_TRUE(KeysOf(channels[1]).empty()) << "undone";

  answers.yes = true;  // the envelope takes the channel's type
  answers.asked.clear();
  ASSERT_TRUE(PathEnvelope_Load(State(), Rows(), true, file));
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_NE(answers.asked[0].find("The envelope's curve is of the kind Bezier"), std::string::npos) << answers.asked[0];
  EXPECT_EQ(Channel_GetInterpolation(channels[1]), CurveLinear);
  EXPECT_EQ(KeysOf(channels[1]), KeysOf(channels[0]));
}

// A weighted Bezier curve saved to a curve file and opened again keeps
// each key's handle weights and angles.
TEST_F(PathEnvelopesTest, AWeightedBezierCurveSavedAndOpenedKeepsItsWeightsAndAngles) {
  Channel_SetInterpolation(channels[0], CurveWeightedBezier);
  using Handles = std::vector<std::vector<double>>;
  const auto handles = [](Channel* c) {
    Handles out;
    for (const CurveKey* k = Channel_GetMainCurve(c)->firstKey; k; k = NextKey(k))
      out.push_back({k->outWeight, k->inWeight, k->outAngle, k->inAngle});
    return out;
  };
  double w = 0.5;
  for (CurveKey* k = Channel_GetMainCurve(channels[0])->firstKey; k; k = NextKey(k), w += 0.75) {
    k->outWeight = w;
    k->inWeight = 3 - w;
    k->outAngle = 10 * w;
    k->inAngle = -20 * w;
    k->tangentFlags |= TangentByHandBit;
  }
  const Handles saved = handles(channels[0]);
  const Atlas::FS_Locator file = Saved();
  Select(1);
  answers.yes = false;  // keep the file's type
  ASSERT_TRUE(PathEnvelope_Load(State(), Rows(), true, file));
  EXPECT_EQ(Channel_GetInterpolation(channels[1]), CurveWeightedBezier);
  EXPECT_EQ(KeysOf(channels[1]), KeysOf(channels[0]));
  EXPECT_EQ(handles(channels[1]), saved);
}

TEST_F(PathEnvelopesTest, TheSelectionSavedStartsAtZeroAndInsertingPastesItOverTheSelection) {
  State().timeFrom = 2, State().timeTo = 3;
  const Atlas::FS_Locator file = File("part.env");
  ASSERT_TRUE(PathEnvelope_Save(State(), true, file));
  Select(1);
  const double v = 7;
  Channel_InsertKey(channels[1], 0, ValueTypeDouble, &v);
  Channel_InsertKey(channels[1], 10, ValueTypeDouble, &v);
  State().timeFrom = 5, State().timeTo = 6;
  ASSERT_TRUE(PathEnvelope_Load(State(), Rows(), false, file));
  const Keys keys = KeysOf(channels[1]);
  bool found = false;
  for (auto [t, value] : keys) found = found || (std::abs(t - 5) < 1e-4 && value == 5);
  EXPECT_TRUE(found) << "the saved part's first key at the selection's start";
  EXPECT_NEAR(keys.back().first, 10, 1e-4);
}

TEST_F(PathEnvelopesTest, AnExtraChunkBeforeTheEnvelopeIsPassedOver) {
  Bytes bytes = Read(Saved());
  const Bytes extra = {'x', 't', 'r', 'a', 0, 0, 0, 3, 1, 2, 3};
  bytes.insert(bytes.begin(), extra.begin(), extra.end());
  const Atlas::FS_Locator file = File("extra.env");
  Write(file, bytes);
  Select(1);
  ASSERT_TRUE(PathEnvelope_Load(State(), Rows(), true, file));
  EXPECT_EQ(KeysOf(channels[1]), KeysOf(channels[0]));
}

// Cut at every length, or a FORM claiming more than the file holds: no
// channel changes and no undo step opens.
TEST_F(PathEnvelopesTest, ADamagedOrCutEnvelopeChangesNothing) {
  const Bytes whole = Read(Saved());
  ASSERT_GT(whole.size(), 20u);
  Select(1);
  const std::int32_t depth = Undo_Depth();
  const Atlas::FS_Locator file = File("damaged.env");
  std::vector<Bytes> damaged;
  for (std::size_t n = 1; n < whole.size(); ++n) damaged.emplace_back(whole.begin(), whole.begin() + n);
  Bytes longer = whole;
  longer[12 + 4] = 0x7F;  // the FORM's size, after 'vrsn' and its word
  damaged.push_back(longer);
  for (const Bytes& bytes : damaged) {
    Write(file, bytes);
    answers.alerts = 0;
    EXPECT_FALSE(PathEnvelope_Load(State(), Rows(), true, file)) << bytes.size() << " bytes";
    EXPECT_EQ(answers.alerts, 1) << bytes.size() << " bytes";
  }
  EXPECT_TRUE(KeysOf(channels[1]).empty());
  EXPECT_EQ(Undo_Depth(), depth);
}

// A name chosen that is a pipe, a folder (or a link to one) or a loop of
// links holds no envelope: it is refused at once with one alert.  A pipe
// would otherwise hold the load on its open until something writes to it;
// the helper below stands for that writer only when the load has not come
// back within a few seconds.
TEST_F(PathEnvelopesTest, APipeAFolderOrALoopOfLinksIsRefusedAtOnce) {
  const std::string pipe = folder_ + "/pipe.env";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::mutex m;
  std::condition_variable cv;
  bool loaded = false, unblocked = false;
  std::thread writer([&] {
    std::unique_lock lock(m);
    if (cv.wait_for(lock, std::chrono::seconds(5), [&] { return loaded; })) return;
    unblocked = true;
    lock.unlock();
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  ExpectRefused(File("pipe.env"), "a pipe");
  {
    std::lock_guard lock(m);
    loaded = true;
  }
  cv.notify_all();
  writer.join();
  EXPECT_FALSE(unblocked) << "the load waited on the pipe";

  ASSERT_EQ(::mkdir((folder_ + "/folder.env").c_str(), 0700), 0);
  ASSERT_EQ(::symlink((folder_ + "/folder.env").c_str(), (folder_ + "/to-folder.env").c_str()), 0);
  ASSERT_EQ(::symlink((folder_ + "/loop-b.env").c_str(), (folder_ + "/loop-a.env").c_str()), 0);
  ASSERT_EQ(::symlink((folder_ + "/loop-a.env").c_str(), (folder_ + "/loop-b.env").c_str()), 0);
  for (const char* leaf : {"folder.env", "to-folder.env", "loop-a.env"}) ExpectRefused(File(leaf), leaf);
}

// Keys at no time or of no value could be neither ordered nor drawn: such
// an envelope is damaged and changes nothing.
TEST_F(PathEnvelopesTest, AnEnvelopeWithAKeyAtNoTimeOrOfNoValueChangesNothing) {
  CurveBlock* curve = Channel_GetMainCurve(channels[0]);
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    int key;
    bool time;
    double x;
  } cases[] = {{"a time that is not a number", 1, true, std::nan("")},
               {"an infinite value", 2, false, inf},
               {"an infinite time", 3, true, -inf}};
  for (const auto& c : cases) {
    Select(0);
    CurveKey* k = Curve_KeyAt(curve, c.key);
    const double kept = c.time ? k->time : k->value;
    (c.time ? k->time : k->value) = c.x;
    const Atlas::FS_Locator file = Saved();
    (c.time ? k->time : k->value) = kept;
    ExpectRefused(file, c.what);
  }
}

// A key count without its keys' data would make that many keys at time 0.
TEST_F(PathEnvelopesTest, AKeyCountWithoutKeyDataChangesNothing) {
  Atlas::Strm_MemoryStream s;
  ChunkWriteHeader(s, Atlas::MakeFourCC("vrsn"), 4);
  Atlas::Strm_Write32(s, 1000);
  {
    FormScope form(s, Atlas::MakeFourCC("envl"));
    ChunkWriteHeader(s, Atlas::MakeFourCC("#key"), 4);
    Atlas::Strm_Write16(s, 60000);
    Atlas::Strm_Write16(s, 0);
    form.Complete();
  }
  const Atlas::FS_Locator file = File("counted.env");
  Write(file, Bytes(s.Data(), s.Data() + s.Size()));
  ExpectRefused(file, "a count without keys");
}

// A LightWave envelope text loads its keys at their frames; one that
// claims more keys than it holds changes nothing.
TEST_F(PathEnvelopesTest, ALightWaveEnvelopeTextLoadsItsKeys) {
  const Atlas::FS_Locator file = File("motion.env");
  const std::string text = "LWEN\n1\n1\n2\n5 0 0 0 0 0\n7 30 0 0 0 0\nEndBehavior 1\n";
  Write(file, Bytes(text.begin(), text.end()));
  Select(1);
  ASSERT_TRUE(PathEnvelope_Load(State(), Rows(), true, file));
  const Keys keys = KeysOf(channels[1]);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1].second, 7);
  const std::string cut = "LWEN\n1\n1\n900\n5 0 0 0 0 0\n";
  Write(file, Bytes(cut.begin(), cut.end()));
  answers.alerts = 0;
  EXPECT_FALSE(PathEnvelope_Load(State(), Rows(), true, file));
  EXPECT_EQ(answers.alerts, 1);
  EXPECT_EQ(KeysOf(channels[1]), keys);
}

// LightWave texts are outside input too: a number beyond what a key can
// hold (an infinite value or parameter, a frame past the 32-bit range)
// makes the text damaged; large numbers a key holds load, and the loaded
// curve is fitted and drawn.
TEST_F(PathEnvelopesTest, ALightWaveEnvelopeTextWithNumbersBeyondAKeyChangesNothing) {
  const struct {
    const char* what;
    const char* key;
  } damaged[] = {{"a value beyond single precision", "1e39 30 0 0 0 0"},
                 {"a value beyond double precision", "-1e400 30 0 0 0 0"},
                 {"the last frame of the 32-bit range", "7 2147483647 0 0 0 0"},
                 {"a frame past the 32-bit range", "7 99999999999 0 0 0 0"},
                 {"a frame before it", "7 -99999999999 0 0 0 0"},
                 {"an infinite tension", "7 30 0 1e39 0 0"},
                 {"an infinite continuity", "7 30 0 0 -1e39 0"},
                 {"an infinite bias", "7 30 0 0 0 1e999"}};
  const Atlas::FS_Locator file = File("huge.env");
  for (const auto& c : damaged) {
    const std::string text = std::string("LWEN\n1\n1\n2\n5 0 0 0 0 0\n") + c.key + "\n";
    Write(file, Bytes(text.begin(), text.end()));
    ExpectRefused(file, c.what);
  }
  const std::string large = "LWEN\n1\n1\n3\n-3e38 -2000000000 0 0 0 0\n3e38 2000000000 0 3e38 -3e38 3e38\n"
                            "1 0 0 0 0 0\n";
  Write(file, Bytes(large.begin(), large.end()));
  Select(1);
  ASSERT_TRUE(PathEnvelope_Load(State(), Rows(), true, file));
  ASSERT_EQ(KeysOf(channels[1]).size(), 3u);
  EXPECT_LT(KeysOf(channels[1])[0].first, KeysOf(channels[1])[1].first) << "in time order";
  FCurveView& view = State();
  view.active = channels[1];
  FCurveView_Zoom(view, 3, 1, FWPoint(), kCurveAxesBoth);
  EXPECT_TRUE(std::isfinite(view.timeScale) && view.timeScale > 0);
  EXPECT_TRUE(std::isfinite(view.valueScale) && view.valueScale > 0);
  FCurveView_RenderBackground(view);
  FCurveView_Render(view, FCurveTimeLines{0, {}, false});
}

// A save that cannot be made says that the envelope was not saved (not
// that a file could not be read), once, and leaves what is there.
TEST_F(PathEnvelopesTest, ASaveThatFailsSaysSoOnceAndLeavesWhatIsThere) {
  const Atlas::FS_Locator folder = File("taken.env");
  ASSERT_EQ(mkdir(folder.PathString().c_str(), 0755), 0);
  const Atlas::FS_Locator inside = File("taken.env/keep");
  Write(inside, Bytes{1, 2, 3});
  answers.alerts = 0;
  answers.shown.clear();
  EXPECT_FALSE(PathEnvelope_Save(State(), false, folder));
  EXPECT_FALSE(PathEnvelope_Save(State(), false, File("missing/curve.env")));
  EXPECT_EQ(answers.alerts, 2);
  for (const std::string& text : answers.shown) EXPECT_NE(text.find("could not be saved"), std::string::npos) << text;
  EXPECT_EQ(Read(inside), (Bytes{1, 2, 3}));
}

TEST_F(PathEnvelopesTest, ALockedEditedChannelSaysSoAndTakesNothing) {
  const Atlas::FS_Locator file = Saved();
  Select(1);
  channels[1]->flags |= ChannelLockedBit;
  answers.alerts = 0;
  EXPECT_FALSE(PathEnvelope_Load(State(), Rows(), true, file));
  EXPECT_EQ(answers.alerts, 1);
  EXPECT_TRUE(KeysOf(channels[1]).empty());
  // With several rows selected the locked one is passed over, once said.
  for (FWChannelItem* row : Rows().Items()) row->SetSelected(true);
  const Keys saved = KeysOf(channels[0]);
  const double extra = 9;
  Channel_InsertKey(channels[0], 5, ValueTypeDouble, &extra);
  answers.alerts = 0;
  EXPECT_TRUE(PathEnvelope_Load(State(), Rows(), true, file));
  EXPECT_EQ(answers.alerts, 1);
  EXPECT_TRUE(KeysOf(channels[1]).empty());
  EXPECT_EQ(KeysOf(channels[0]), saved) << "the unlocked row takes the envelope";
}

}  // namespace
}  // namespace timeline_test
