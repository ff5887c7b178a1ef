// The rig reply in the second block of 'GENM', and the dialog's proxies.
#include <cstring>

#include "plugins/vehicle/tests/vehicle_fixture.h"

namespace vehicle_test {
namespace {

// The reply follows the 16-byte request. Its length word counts its own 16-byte header, 40 bytes
// of PARM, 48 of BODY and 32 for each WHEL: 88 + 4 * 32 = 216. The lengths inside the chunks leave
// out their 8-byte heads.
TEST_F(VehicleTest, TheRigOfTheFourWheelCarIsLaidOutByteForByte) {
  host.FourWheelCar();
  StartAtFrameZero();
  UpdateLayout();
  std::vector<unsigned char> rig;
  ASSERT_EQ(host.RequestRig(rig), 0);
  std::vector<Word> expected = {"HOST", "VEHC", "GETD", 0, "HOST", "VEHC", 0, 88 + 4 * 32,
                                "PARM", 32, 3, 1, 1, 2, 10.0f, 3.0f, 4.0f, 10.0f,  // +x became -z: x axles
                                "BODY", 40, 0, -100.0f, 30.0f, -200.0f, 100.0f, 70.0f, 200.0f, 0.0f, 50.0f, 0.0f};
  const float xs[4] = {-120, 120, -120, 120}, zs[4] = {150, 150, -150, -150};
  for (int k = 0; k < 4; ++k)
    for (Word w : std::vector<Word>{"WHEL", 24, 50.0f, 40.0f, 0, xs[k], 50.0f, zs[k]}) expected.push_back(w);
  std::vector<unsigned char> golden = BigEndian(expected);
  // Request and reply end at byte 232. The zeros up to 4096 check that nothing is written past
  // them.
  golden.resize(4096, 0);
  EXPECT_EQ(rig, golden);
  // The comparison above covers the same bytes; this loop names the offset of each word that
  // differs.
  for (std::size_t i = 0; i < golden.size(); i += 4)
    EXPECT_EQ(BigEndianWord(rig, i), BigEndianWord(golden, i)) << "at " << i;
}

// The fourth request word asks for a gap of 8 bytes, so the reply starts at byte 24 instead of 16.
// Without a chassis the BODY index is -1 and the box is inverted, its minimum at 1e8 and its
// maximum at -1e8.
TEST_F(VehicleTest, ARecordWithoutALayoutSendsItsDefaultsAndNoWheels) {
  ASSERT_EQ(host.Init(), 0);
  std::vector<unsigned char> rig;
  ASSERT_EQ(host.RequestRig(rig, 8), 0);
  std::vector<Word> expected = {"HOST", "VEHC", "GETD", 8, 0, 0, "HOST", "VEHC", 0, 88,
                                "PARM", 32, 1, 1, 1, 2, 10.0f, 3.0f, 4.0f, 10.0f,
                                "BODY", 40, -1, 1e8f, 1e8f, 1e8f, -1e8f, -1e8f, -1e8f, 0.0f, 0.0f, 0.0f};
  std::vector<unsigned char> golden = BigEndian(expected);
  golden.resize(4096, 0);
  EXPECT_EQ(rig, golden) << "the reply 8 bytes after the request";
}

TEST_F(VehicleTest, AWrongRequestIsRefusedAndTheBlockLeftAsItWas) {
  ASSERT_EQ(host.Init(), 0);
  struct Case {
    const char* what;
    std::uint32_t request;
    std::size_t size;
  };
  // Twelve bytes end before the request's fourth word, so that case is refused although its
  // selector is right.
  const Case cases[] = {{"not GETD", Word("PUTD").bits, 4096}, {"a block too small for the request", Word("GETD").bits, 12}};
  for (const Case& c : cases) {
    std::vector<unsigned char> block;
    EXPECT_EQ(host.RequestRig(block, 0, c.request, c.size), 3) << c.what;
    std::vector<unsigned char> before(c.size, 0);
    const std::vector<unsigned char> words = BigEndian({"HOST", "VEHC", c.request, 0});
    // The smaller of the two sizes keeps the copy inside the 12-byte block, where just the first
    // three request words fit.
    std::copy(words.begin(), words.begin() + std::ptrdiff_t(std::min(c.size, words.size())), before.begin());
    EXPECT_EQ(block, before) << c.what;
  }
}

TEST_F(VehicleTest, MoreWheelsThanTheBlockHoldsAreRefused) {
  // With 16 bytes of request and 88 fixed bytes of reply, 124 wheels need 104 + 3968 = 4072 bytes
  // and fit in 4096. One more wheel needs 4104.
  for (int wheels : {124, 125}) {
    const std::vector<Word> words = RecordWithUnitWheels(wheels);
    Fresh();
    SetBlock(host, 0, BigEndian(words));
    ASSERT_EQ(host.Init(), 0);
    std::vector<unsigned char> rig;
    EXPECT_EQ(host.RequestRig(rig), wheels == 124 ? 0 : 3) << wheels;
  }
}

// Starts each test from a car whose layout is already made. Generation draws proxies only while
// the dialog is open, so Preview runs it from inside a dialog step and then answers Cancel, which
// the interface call returns as 4.
class ProxyTest : public VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    CarWithLayout();
  }
  // Opens the dialog, sets the display items, and has the host regenerate
  // while it is open; the 'DELG' objects of that generation.
  std::vector<PlugInObjectId> Preview(std::int32_t mode, bool proxiesOnly, std::function<void(TW_Dialog)> more = {}) {
    std::vector<PlugInObjectId> hidden;
    User user;
    user.ok = false;
    user.steps.push_back([&](TW_Dialog d) {
      // The extra step runs before the hit below, so a wheel it selects is already selected when
      // the display changes.
      if (more) more(d);
      TW_SetControlValue(TW_FindControlByID(d, 32), proxiesOnly ? 1 : 0);
      // Modes count from 1 and the control's value from 0, so mode 2 sets the value 1. Item 32
      // gets no hit of its own and has to be set before item 31 is hit.
      TW_SetControlValue(TW_FindControlByID(d, 31), mode - 1);
      Hit(d, 31);
      // Clearing here keeps earlier DELG calls out of the list gathered below.
      host.ClearRecords();
      generated = host.Generate();
      for (const auto& b : host.Blocks(kHost_DELG)) {
        HostGeneratedGroupBlock g;
        std::memcpy(&g, b.data(), sizeof g);
        hidden.push_back(g.group);
      }
    });
    EXPECT_EQ(Interface(host, user), 4);
    return hidden;
  }
  // Starts at a value other than 0, so a dialog step that never ran cannot pass for a successful
  // generation.
  std::int32_t generated = -1;
};

// The body gives 8 vertices and 12 triangles, each wheel 36 and 54, so mode 2 draws 152 vertices
// and 228 faces. Mode 2 hides objects only with the proxies-only box ticked, while modes 3 and 4
// hide the part they leave out even without it.
TEST_F(ProxyTest, BodyAndWheelsAreDrawnAndTheObjectsHiddenAsTheDisplayItemsSay) {
  EXPECT_TRUE(Preview(2, false).empty());
  EXPECT_EQ(generated, 0);
  EXPECT_EQ(host.vertices.size(), 8u + 4 * 36);
  EXPECT_EQ(host.faces.size(), 12u + 4 * 54);
  for (const auto& f : host.faces) EXPECT_EQ(f.count, 2);
  for (const auto& v : host.vertices) {
    EXPECT_EQ(v.colour, 0x0000FFFFu) << "the proxy colour's bytes FF FF 00 00";
    EXPECT_EQ(v.normal[2], -1.0);
  }
  EXPECT_EQ(Preview(2, true), (std::vector<PlugInObjectId>{101, 102, 103, 104, 105}));
  // Wheels only, none selected: every wheel, no body; the chassis is hidden.
  EXPECT_EQ(Preview(4, false), (std::vector<PlugInObjectId>{101}));
  EXPECT_EQ(host.vertices.size(), 4u * 36);
  // The body only.
  EXPECT_EQ(Preview(3, false), (std::vector<PlugInObjectId>{102, 103, 104, 105}));
  EXPECT_EQ(host.vertices.size(), 8u);
}

// List rows count from 0, so row 2 is the third wheel, object 104, the one missing from the hidden
// list.
TEST_F(ProxyTest, OneSelectedWheelIsTheOnlyOneShown) {
  const auto hidden = Preview(4, false, [](TW_Dialog d) { TW_SelectListItem(TW_FindControlByID(d, 27), 2, 1); });
  EXPECT_EQ(hidden, (std::vector<PlugInObjectId>{101, 102, 103, 105}));
  EXPECT_EQ(host.vertices.size(), 36u);
}

TEST_F(ProxyTest, ARefusedVertexEndsThatProxyAndTheGenerationSucceeds) {
  // The third vertex call is refused, which leaves two body corners beside the wheels' 144
  // vertices.
  host.refusals.push_back({kHost_ADDV, 3, 1});
  Preview(2, false);
  EXPECT_EQ(generated, 0);
  // The body stopped at its third corner; the wheels were drawn.
  EXPECT_EQ(host.vertices.size(), 2u + 4 * 36);
}

TEST_F(ProxyTest, AWheelWithoutAnAxleIsLeftOutOfThePreviewAndSentInTheRig) {
  // A hidden wheel stays in the list unfitted.
  host.Object(105).flags = 0;
  // The layout is made again after the flag changes, so that the wheel of object 105 loses its fit
  // before the preview.
  UpdateLayout();
  Preview(2, false);
  EXPECT_EQ(host.vertices.size(), 8u + 3 * 36);
  std::vector<unsigned char> rig;
  ASSERT_EQ(host.RequestRig(rig), 0);
  EXPECT_EQ(BigEndianWord(rig, kReplyLength), 88u + 4 * 32);
  // Object 105 is the fourth wheel, hence index 3. Its axis word lies 16 bytes into the chunk,
  // after the head, the radius and the height, and -1 marks a wheel without an axle.
  EXPECT_EQ(std::int32_t(BigEndianWord(rig, kFirstWheel + 3 * kWheelBytes + 16)), -1);
}

TEST_F(VehicleTest, WithoutTheDialogGenerationDrawsNothing) {
  host.FourWheelCar();
  StartAtFrameZero();
  UpdateLayout();
  host.ClearRecords();
  EXPECT_EQ(host.Generate(), 0);
  EXPECT_TRUE(host.vertices.empty());
  EXPECT_EQ(host.Count(kHost_DELG), 0);
}

}  // namespace
}  // namespace vehicle_test
