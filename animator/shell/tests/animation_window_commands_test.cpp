// The Animation menu's items on the keys chosen in the layout and path
// windows (Add Keys in mode 4, Delete Keys in modes 1 and 4, the key
// command), curve fitting, the path window's curve view, and the items
// behind the offset key dialog and the tools palette's morph and
// deformation buttons: each disabled until what it runs is installed.
#include "animator/shell/animation_window_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/layout_grid.h"
#include "animator/channels/offset_key_dialog_services.h"
#include "animator/channels/tests/channel_test_support.h"
#include "animator/files/project_state.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection.h"
#include "animator/shell/animation_menu.h"
#include "animator/shell/layout_key_command_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/palette_action_services.h"
#include "animator/channels/path_window_menu_services.h"
#include "animator/shell/tests/menu_test_support.h"
#include "animator/shell/tests/project_test_support.h"
#include "animator/shell/value_sheet_fit_services.h"
#include "animator/shell/view_change_services.h"
#include "framework/op_menu.h"

namespace {

constexpr std::int32_t kLayout = 101, kPath = 102, kTopView = 1;

class PathDouble : public PathWindowMenuServices {
 public:
  bool PathWindow_CanRedrawCurve() override { return canRedraw; }
  void PathWindow_RedrawCurve() override { calls.push_back("redraw"); }
  bool PathWindow_HasCurveOperation() override { return hasOperation; }
  void PathWindow_RunCurveOperation() override { calls.push_back("operation"); }
  bool PathWindow_HasSelectedKeys() override { return keysSelected; }
  bool PathWindow_CurrentChannel(Element** element, Channel** channel) override {
    *element = currentElement;
    *channel = currentChannel;
    return currentChannel != nullptr;
  }
  bool canRedraw = false, hasOperation = false, keysSelected = false;
  Element* currentElement = nullptr;
  Channel* currentChannel = nullptr;
  std::vector<std::string> calls;
};

class LayoutKeyDouble : public LayoutKeyOperationServices {
 public:
  bool Layout_RunKeyOperation() override {
    ++keyOperations;
    return changes;
  }
  bool changes = true;
  int keyOperations = 0;
};

class PaletteDouble : public PaletteActionServices {
 public:
  void ToolsPaletteClick(std::int32_t button) override { clicked.push_back(button); }
  bool ToolsPaletteCanRun(std::int32_t button) override { return button != kPaletteButtonDeform || deformReady; }
  bool deformReady = false;
  std::vector<std::int32_t> clicked;
};

class OffsetDialogDouble : public OffsetKeyDialogServices {
 public:
  void OffsetKeyDialog_Open() override { ++opened; }
  int opened = 0;
};

class AnimationWindowItems : public shell_test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    shell_test::ProgramMenus_Install(&state);
    AnimationMenu_Install();
    ViewChanges::Install(&views);
    Project_State().open = true;
    Selection_Reset();
    Time_ResetDefaults();
    // Two lights, each with two scalar channels keyed on frames 1, 11, 21.
    for (int i = 0; i < 2; ++i) {
      Element* e = Element_Create(kKindLight);
      Element_AddToScene(e);
      Element_SetFlagBit2(e, false);  // its animation not locked
      const double zero = 0;
      for (std::int32_t id : {1000, 1001}) {
        Channel* c = channel_test::AppendChannel(e, ChannelScalar, id, nullptr, &zero);
        for (std::int32_t frame : {1, 11, 21}) {
          const double value = frame;
          Channel_InsertKey(c, Time_FrameToTime(frame), 0, &value);
        }
        channels.push_back(c);
      }
      lights.push_back(e);
    }
    undo_.records.clear();
    undo_.steps = 0;
  }
  void TearDown() override {
    PathWindowMenus::Install(nullptr);
    LayoutKeyOperations::Install(nullptr);
    PaletteActions::Install(nullptr);
    OffsetKeyDialogs::Install(nullptr);
    Selection_Reset();
    Time_ResetDefaults();
    ViewChanges::Install(nullptr);
    shell_test::ProgramMenus_Remove();
    ProjectTest::TearDown();
  }
  static bool Enabled(std::int16_t item) { return App_FindEnabledCommand(kMenuAnimation, item) != nullptr; }
  static bool Run(std::int16_t item) {
    FWUserOp* op = App_FindEnabledCommand(kMenuAnimation, item);
    if (!op) return false;
    App_RunMenuCommand(op);
    return true;
  }
  // The key of channel c at the frame chosen as the layout's time bar does.
  static void SelectKey(Channel* c, std::int32_t frame) {
    CurveBlock* main = Channel_GetMainCurve(c);
    for (CurveKey* k = main->firstKey; k; k = NextKey(k))
      if (k->time == Time_FrameToTime(frame)) k->flags |= KeySelectedBit;
    main->flags |= CurveSelectedBit;
  }
  static std::vector<std::int32_t> Frames(Channel* c) {
    std::vector<std::int32_t> out;
    for (const CurveKey* k = Channel_GetMainCurve(c)->firstKey; k; k = NextKey(k))
      out.push_back(Time_TimeToFrame(k->time));
    return out;
  }
  static void GoToFrame(std::int32_t frame) {
    gProjectTime.currentFrame = frame;
    gProjectTime.currentTime = Time_FrameToTime(frame);
  }

  shell_test::MenuStateDouble state;
  shell_test::FrontWindowDouble views;
  std::vector<Element*> lights;
  std::vector<Channel*> channels;  // light 0: 0 and 1, light 1: 2 and 3
};

// Modes 1 and 4 of the layout window work on the keys chosen in it, not on
// the selected elements; mode 3 offers neither item.
TEST_F(AnimationWindowItems, AddAndDeleteKeysInTheLayoutFollowItsModeAndItsChosenKeys) {
  struct Case {
    const char* what;
    std::int16_t mode;
    bool elementSelected, keyChosen, add, remove;
  };
  for (const Case& c : {Case{"mode 1, a key chosen, nothing selected", 1, false, true, false, true},
                        Case{"mode 1, an element selected, no key chosen", 1, true, false, true, false},
                        Case{"mode 4, a key chosen, nothing selected", 4, false, true, true, true},
                        Case{"mode 4, an element selected, no key chosen", 4, true, false, false, false},
                        Case{"mode 3, both", 3, true, true, false, false}}) {
    Selection_Reset();
    for (Channel* ch : channels) Channel_ClearSelection(ch);
    if (c.elementSelected) Selection_Add(lights[0]);
    if (c.keyChosen) SelectKey(channels[1], 11);
    views.front = kLayout;
    gProjectTime.timeMode = c.mode;
    EXPECT_EQ(Enabled(9), c.add) << c.what;
    EXPECT_EQ(Enabled(10), c.remove) << c.what;
  }
}

class DeleteChosenKeys : public AnimationWindowItems, public ::testing::WithParamInterface<std::int16_t> {};

TEST_P(DeleteChosenKeys, RemovesExactlyTheChosenKeysInOneStep) {
  views.front = kLayout;
  gProjectTime.timeMode = GetParam();
  GoToFrame(21);
  // Light 1 is selected and the current frame holds keys: the chosen keys
  // alone go, of an element that is not selected too.
  Selection_Add(lights[1]);
  SelectKey(channels[1], 11);
  SelectKey(channels[2], 1);
  ASSERT_TRUE(Run(10));
  EXPECT_EQ(Frames(channels[0]), (std::vector<std::int32_t>{1, 11, 21}));
  EXPECT_EQ(Frames(channels[1]), (std::vector<std::int32_t>{1, 21}));
  EXPECT_EQ(Frames(channels[2]), (std::vector<std::int32_t>{11, 21}));
  EXPECT_EQ(Frames(channels[3]), (std::vector<std::int32_t>{1, 11, 21}));
  EXPECT_EQ(undo_.steps, 1);
  EXPECT_EQ(undo_.open, 0);
  EXPECT_FALSE(Enabled(10)) << "no key chosen any more";
}

INSTANTIATE_TEST_SUITE_P(LayoutModes1And4, DeleteChosenKeys, ::testing::Values(std::int16_t(1), std::int16_t(4)));

void MarkKeyAt(Channel* c, std::int32_t frame) {
  for (CurveKey* k = Channel_GetMainCurve(c)->firstKey; k; k = NextKey(k))
    if (Time_TimeToFrame(k->time) == frame) k->flags |= KeyMarkedBit;
}

std::vector<std::int32_t> MarkedFrames(const Channel* c) {
  std::vector<std::int32_t> out;
  for (const CurveKey* k = Channel_GetMainCurve(c)->firstKey; k; k = NextKey(k))
    if (k->flags & KeyMarkedBit) out.push_back(Time_TimeToFrame(k->time));
  return out;
}

// The value sheet's selected cells, which stand for the keys at the given
// frames of one channel: marking them sets the key mark on those keys.
class SheetCellsDouble : public ValueSheetFitServices {
 public:
  LayoutPane* Layout_ThirdPane() override { return &pane; }
  void Layout_GetFrameRange(std::int32_t* first, std::int32_t* last) override { *first = 1, *last = 30; }
  bool ValueSheet_CurveFit(LayoutPane*, std::int32_t, std::int32_t, double) override { return false; }
  void Element_CurveFitChannels(Element*, std::int32_t, std::int32_t, double) override {}
  bool ValueSheet_DeleteSelectedKeys(LayoutPane*) override { return true; }
  bool ValueSheet_HasSelectedCells(LayoutPane*) override { return true; }
  void Layout_MarkSelectedKeys(bool on) override {
    for (CurveKey* k = Channel_GetMainCurve(channel)->firstKey; k; k = NextKey(k))
      if (std::find(frames.begin(), frames.end(), Time_TimeToFrame(k->time)) != frames.end())
        k->flags = on ? k->flags | KeyMarkedBit : k->flags & ~KeyMarkedBit;
  }
  void Layout_MarkSelectedChannels(bool) override {}
  LayoutPane pane;
  Channel* channel = nullptr;
  std::vector<std::int32_t> frames;
};

// Delete Keys on the sheet's cells removes the keys of those cells alone: a
// key mark a project or an earlier command left on other keys, of the same
// channel or another, neither deletes them nor is lost.  A cell's key that
// was marked before goes like the others, and its mark with it.
TEST_F(AnimationWindowItems, DeleteKeysOnSheetCellsLeavesKeysMarkedBeforeAndTheirMarks) {
  SheetCellsDouble sheet;
  sheet.channel = channels[1];
  sheet.frames = {11};
  ValueSheetFits::Install(&sheet);
  MarkKeyAt(channels[1], 11);
  MarkKeyAt(channels[1], 21);
  MarkKeyAt(channels[2], 1);
  views.front = kLayout;
  gProjectTime.timeMode = 4;
  ASSERT_TRUE(Run(10));
  ValueSheetFits::Install(nullptr);
  EXPECT_EQ(Frames(channels[1]), (std::vector<std::int32_t>{1, 21}));
  EXPECT_EQ(Frames(channels[2]), (std::vector<std::int32_t>{1, 11, 21}));
  EXPECT_EQ(MarkedFrames(channels[1]), (std::vector<std::int32_t>{21}));
  EXPECT_EQ(MarkedFrames(channels[2]), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(undo_.steps, 1);
}

// The channel records of the step, the first of each channel kept with the
// key marks its curve had then: what Undo brings the channel back to.
class FirstChannelRecords : public scene_test::UndoLog {
 public:
  void Undo_RecordChannel(Element* e, std::int32_t id) override {
    UndoLog::Undo_RecordChannel(e, id);
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c))
      if (c->id == std::abs(id) && !marks.count(c)) marks[c] = MarkedFrames(c);
  }
  std::map<const Channel*, std::vector<std::int32_t>> marks;
};

// Undo of Delete Keys on the sheet's cells gives the channel back with the
// marks the user left and without the cells' own.
TEST_F(AnimationWindowItems, UndoOfDeleteKeysOnSheetCellsBringsBackTheUsersMarksAlone) {
  SheetCellsDouble sheet;
  sheet.channel = channels[1];
  sheet.frames = {11};
  ValueSheetFits::Install(&sheet);
  FirstChannelRecords undo;
  Undo::Install(&undo);
  MarkKeyAt(channels[1], 21);
  views.front = kLayout;
  gProjectTime.timeMode = 4;
  const bool ran = Run(10);
  Undo::Install(&undo_);
  ValueSheetFits::Install(nullptr);
  ASSERT_TRUE(ran);
  ASSERT_EQ(undo.marks.count(channels[1]), 1u) << "the channel whose key went is recorded";
  EXPECT_EQ(undo.marks[channels[1]], (std::vector<std::int32_t>{21}));
  EXPECT_EQ(Frames(channels[1]), (std::vector<std::int32_t>{1, 21}));
}

// Mode 4 keys the channels of the chosen keys at the current frame; the
// path window keys the channels of its chosen keys the same way.
TEST_F(AnimationWindowItems, AddKeysInMode4AndInThePathWindowKeysOnlyTheChannelsOfTheChosenKeys) {
  PathDouble path;
  PathWindowMenus::Install(&path);
  for (std::int32_t front : {kLayout, kPath}) {
    SCOPED_TRACE(front);
    views.front = front;
    gProjectTime.timeMode = 4;
    path.keysSelected = front == kPath;
    SelectKey(channels[3], 11);
    Selection_Add(lights[0]);  // not what is keyed
    const int frame = front == kLayout ? 6 : 16;
    GoToFrame(frame);
    const int before = undo_.steps;
    ASSERT_TRUE(Run(9));
    for (int i : {0, 1, 2}) EXPECT_EQ(Frames(channels[i]).size(), 3u) << i;
    const std::vector<std::int32_t> frames = Frames(channels[3]);
    EXPECT_NE(std::find(frames.begin(), frames.end(), frame), frames.end());
    EXPECT_EQ(undo_.steps, before + 1);
  }
  EXPECT_EQ(Frames(channels[3]), (std::vector<std::int32_t>{1, 6, 11, 16, 21}));
  // An element whose animation is locked takes no key and no step opens.
  Element_SetFlagBit2(lights[1], true);
  GoToFrame(26);
  const int before = undo_.steps;
  ASSERT_TRUE(Run(9));
  EXPECT_EQ(Frames(channels[3]).size(), 5u);
  EXPECT_EQ(undo_.steps, before);
}

// Without their windows' services installed the path window, key command,
// fit and offset items are disabled and their key equivalents do nothing.
TEST_F(AnimationWindowItems, EveryItemWaitsForWhatItRuns) {
  Selection_Add(lights[0]);
  SelectKey(channels[0], 11);
  gProjectTime.timeMode = 4;
  for (std::int32_t front : {kLayout, kPath, kTopView}) {
    views.front = front;
    for (std::int16_t item : {3, 6, 19, 25, 28, 29}) {
      EXPECT_FALSE(Enabled(item)) << item << " in front: " << front;
      AnimationMenu_Command(kMenuAnimation, item);
    }
  }
  EXPECT_EQ(undo_.steps, 0);
  EXPECT_EQ(Frames(channels[0]), (std::vector<std::int32_t>{1, 11, 21}));
}

TEST_F(AnimationWindowItems, ThePathWindowsItemsRunItsCurveViewAndItsKeyCommandClearsItsChannelsMarks) {
  PathDouble path;
  PathWindowMenus::Install(&path);
  views.front = kPath;
  EXPECT_FALSE(Enabled(3));
  EXPECT_FALSE(Enabled(6));
  EXPECT_FALSE(Enabled(19)) << "no key chosen";
  path.canRedraw = path.hasOperation = path.keysSelected = true;
  ASSERT_TRUE(Run(3));
  ASSERT_TRUE(Run(6));
  EXPECT_EQ(path.calls, (std::vector<std::string>{"redraw", "operation"}));

  for (Channel* c : {channels[0], channels[1]})
    for (CurveKey* k = Channel_GetMainCurve(c)->firstKey; k; k = NextKey(k)) k->flags |= KeyMarkedBit;
  path.currentElement = lights[0];
  path.currentChannel = channels[1];
  ASSERT_TRUE(Run(19));
  EXPECT_TRUE(Channel_HasMarkedKeys(channels[0])) << "not the window's channel";
  EXPECT_FALSE(Channel_HasMarkedKeys(channels[1]));
  EXPECT_EQ(undo_.steps, 1);
  ASSERT_EQ(undo_.Of("whole").size(), 1u);
  EXPECT_EQ(undo_.Of("whole")[0].field, 1001);
}

TEST_F(AnimationWindowItems, TheLayoutsKeyCommandRunsOnItsChosenKeysInOneStep) {
  LayoutKeyDouble layout;
  LayoutKeyOperations::Install(&layout);
  views.front = kLayout;
  EXPECT_FALSE(Enabled(19)) << "no key chosen";
  SelectKey(channels[0], 11);
  ASSERT_TRUE(Run(19));
  EXPECT_EQ(layout.keyOperations, 1);
  EXPECT_EQ(undo_.steps, 1);
  layout.changes = false;
  ASSERT_TRUE(Run(19));
  EXPECT_EQ(undo_.Of("end unchanged").size(), 1u) << "an operation that changed nothing is no edit";
}

TEST_F(AnimationWindowItems, OffsetKeysAndTheMorphAndDeformationItemsOpenWhatIsInstalled) {
  OffsetDialogDouble offsets;
  OffsetKeyDialogs::Install(&offsets);
  ASSERT_TRUE(Run(25));
  EXPECT_EQ(offsets.opened, 1);
  Project_State().open = false;
  EXPECT_FALSE(Enabled(25));
  Project_State().open = true;

  PaletteDouble palette;
  PaletteActions::Install(&palette);
  Selection_Add(lights[0]);
  EXPECT_FALSE(Enabled(28)) << "a light has no morphs";
  EXPECT_FALSE(Enabled(29));
  Element* group = Element_Create(kKindGroup);
  Element_AddToScene(group);
  Selection_Add(group);
  ASSERT_TRUE(Run(28));
  EXPECT_FALSE(Enabled(29)) << "the deformation button's command is not installed";
  palette.deformReady = true;
  ASSERT_TRUE(Run(29));
  EXPECT_EQ(palette.clicked, (std::vector<std::int32_t>{kPaletteButtonMorph, kPaletteButtonDeform}));
}

}  // namespace
