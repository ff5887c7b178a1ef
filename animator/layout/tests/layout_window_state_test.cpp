// The layout window taking its state back from a project: values it has no
// room for leave its own.
#include "animator/layout/layout_window_state.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <span>

#include "animator/files/layout_state_chunks.h"
#include "animator/layout/tests/layout_test_support.h"
#include "animator/scene/kind_channel_tables.h"
#include "animator/scene/layout_filter.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "base/fourcc.h"
#include "framework/headless/headless_window_system.h"

namespace layout_test {
namespace {

class LayoutWindowStateTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>());
    LayoutWindowState_Install();
    OpenWindow();
  }
  void TearDown() override {
    CloseWindow();
    LayoutStateOwner::Install(nullptr);
    LayoutTest::TearDown();
    FWSetWindowSystem(nullptr);
  }
  // Pane 1 stored with the given rectangle; its width afterwards.
  std::int32_t WidthAfterApplying(const FWRect& stored) {
    LayoutStateServices* owner = LayoutStateOwner::Get();
    LayoutStateRecord state = owner->GatherLayoutState();
    for (LayoutStateRow& row : state.rows)
      if (row.id == Model()->grid.panes[1].id) row.rect = stored;
    owner->ApplyLayoutState(state);
    return Model()->grid.panes[1].rect.Width();
  }
};

TEST_F(LayoutWindowStateTest, AStoredPaneWidthIsTakenOnlyWhereTheWindowHoldsIt) {
  const struct {
    const char* name;
    FWRect frame;
    FWRect stored;
    bool taken;
  } cases[] = {
      {"inside the frame", FWRect(0, 0, 600, 400), FWRect(0, 20, 80, 300), true},
      {"wider than the frame", FWRect(0, 0, 600, 400), FWRect(0, 20, 700, 300), false},
      {"from one 16-bit end to the other", FWRect(0, 0, 600, 400), FWRect(-32767, 20, 32767, 300), false},
      {"turned inside out", FWRect(0, 0, 600, 400), FWRect(300, 20, -300, 300), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceGrid(FWRect(0, 0, 600, 400));
    Model()->grid.frame = c.frame;
    const std::int32_t before = Model()->grid.panes[1].rect.Width();
    const std::int32_t after = WidthAfterApplying(c.stored);
    if (c.taken) {
      EXPECT_EQ(after, c.stored.Width());
    } else {
      EXPECT_EQ(after, before);
    }
    EXPECT_GE(Model()->grid.panes[1].rect.right, Model()->grid.panes[1].rect.left);
  }
}

// A light table of the channels the test reads (bits of the kind's mask).
class LightRows final : public KindChannelTable {
 public:
  std::span<const KindChannelRow> Rows() const override { return kRows; }
  std::int32_t CreationName(std::int32_t) const override { return 0; }
  std::int32_t DisplayName(std::int32_t) const override { return 0; }

 private:
  static constexpr KindChannelRow kRows[] = {{1000, 0}, {2100, 1}, {2150, 2}, {4020, 3}, {4050, 4}, {4080, 5}};
};

// Projects up to version 280 kept the channel row switches in the column
// block: each word's bits show or hide their kind's channels.
TEST_F(LayoutWindowStateTest, AnOldColumnBlocksWordsBecomeTheChannelRowSwitches) {
  const KindChannelTable* savedLights = Kind_ChannelTable(kKindLight);
  LightRows lights;
  Kind_SetChannelTable(kKindLight, &lights);
  std::array<std::uint32_t, kLayoutOldRowWords> words{};
  words[1] = 1u << 12 | 1u << 28;  // light 2100 and 4020; 1000 (bit 18) and 2150 (bit 17) off
  words[4] = 1u << 5;              // light 4080; 4050 (bit 2) off
  words[2] = 1u << 0 | 1u << 22 | 1u << 30;  // group 1010, 30000 and 2560; 1020 and 3010 off
  auto read = [&](std::int16_t version) {
    for (std::uint64_t& set : View().filter.sets) set = ~0ull;
    View().filter.sets[5] = 0x1234;  // kind 13, which the old words do not switch
    Atlas::Strm_MemoryStream s;
    ChunkWriteHeader(s, Atlas::MakeFourCC("csvw"), 4 * kLayoutOldRowWords);
    for (std::uint32_t w : words) Atlas::Strm_Write32(s, w);
    s.SetPosition(0);
    LayoutStateServices* owner = LayoutStateOwner::Get();
    LayoutStateRecord state = owner->GatherLayoutState();
    ReadLayoutState(s, state, s.GetSize(), version);
    owner->ApplyLayoutState(state);
  };
  auto on = [&](std::int32_t kind, std::int32_t id) {
    for (std::size_t i = 0; i < std::size(kLayoutFilterKinds); ++i)
      if (kLayoutFilterKinds[i] == kind) return LayoutFilter_IsEnabled(kind, View().filter.sets[i], id);
    return false;
  };

  read(280);
  const struct {
    std::int32_t kind, id;
    bool shown;
  } switches[] = {
      {kKindLight, 2100, true},  {kKindLight, 4020, true},  {kKindLight, 4080, true},  {kKindLight, 1000, false},
      {kKindLight, 2150, false}, {kKindLight, 4050, false}, {kKindGroup, 1010, true},  {kKindGroup, 30000, true},
      {kKindGroup, 2560, true},  {kKindGroup, 1020, false}, {kKindGroup, 3010, false}, {kKindGroup, 1000, false},
  };
  for (const auto& sw : switches) EXPECT_EQ(on(sw.kind, sw.id), sw.shown) << sw.kind << " " << sw.id;
  EXPECT_TRUE(on(kKindGroup, 2330)) << "a channel the words have no bit for keeps its switch";
  EXPECT_EQ(View().filter.sets[5], 0x1234u);

  // A later project's block holds column settings: the switches stay.
  read(281);
  EXPECT_TRUE(on(kKindLight, 1000));
  EXPECT_TRUE(on(kKindGroup, 1020));
  Kind_SetChannelTable(kKindLight, savedLights);
}

}  // namespace
}  // namespace layout_test
