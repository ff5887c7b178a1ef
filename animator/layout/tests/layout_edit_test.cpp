// In-place editing headless, with the real undo ring: what each edit kind
// shows and writes, times in the display modes, the range alert, names,
// the key filter and the marking of the edited row.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/collision_channels_dialog.h"
#include "animator/layout/layout_draw_grid.h"
#include "animator/layout/layout_edit.h"
#include "animator/layout/layout_sheet_select.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/tests/copy_values_fixture.h"
#include "animator/layout/tests/layout_test_support.h"
#include "animator/scene/undo_ring.h"
#include "base/files/resource_file.h"
#include "base/fw_string.h"
#include "base/number_format.h"
#include "framework/controls/edit_text.h"
#include "framework/draw/image_buffer.h"
#include "framework/menu_item_drawing.h"
#include "framework/platform_utilities.h"
#include "framework/popup_menu_levels.h"
#include "framework/tests/later_action.h"

namespace layout_test {
namespace {

std::string Text(const unsigned char* counted) { return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]); }

struct Counted {
  explicit Counted(const std::string& s) {
    bytes[0] = std::uint8_t(s.size());
    std::copy(s.begin(), s.end(), bytes + 1);
  }
  operator const unsigned char*() const { return bytes; }
  unsigned char bytes[256] = {};
};

// What the range alert was asked, and the value it answers.
struct AlertCall {
  std::string label;
  double low = 0, high = 0, preset = 0;
  int calls = 0;
  double answer = 0;
  bool cancel = false;
};
AlertCall gAlert;
bool AlertDouble(const FWString& label, double low, double high, double preset, double, std::int32_t, double& value) {
  ++gAlert.calls;
  gAlert.label.assign(label.Data(), label.Length());
  gAlert.low = low, gAlert.high = high, gAlert.preset = preset;
  value = gAlert.answer;
  return !gAlert.cancel;
}

// The editor, counting its idle steps (the caret's blink).
class EditorSpy : public EditText {
 public:
  void DoIdle() override {
    ++idles;
    EditText::DoIdle();
  }
  int idles = 0;
};

class EditTest : public LayoutDragTest {
 protected:
  void SetUp() override {
    LayoutDragTest::SetUp();
    resources_ = scene_test::OpenProgramResources();
    ASSERT_NE(resources_, 0);
    gProjectTime.endTime = Time_FrameToTime(30);
    gProjectTime.frameCount = Time_FrameCount();
    gProjectTime.timeMode = 2;  // edits at frames make keys
    // Off every key: the channel layer writes a frame edit into the key at
    // the current time when one sits there.
    gProjectTime.currentTime = Time_FrameToTime(8);
    gProjectTime.currentFrame = 8;
    group = Add(kKindGroup);
    position = ChannelOf(group, 1010);
    Channel_SetInterpolation(position, CurveTCB);
    for (std::int32_t f : {1, 11, 21}) {
      const double v[3] = {double(f), 2.0 * f, 3.0 * f};
      ASSERT_TRUE(Channel_InsertKey(position, Time_FrameToTime(f), ValueTypeThree, v));
    }
    editor.Create(nullptr, FWRect(0, 0, 60, 16), nullptr);
    Model()->editor = &editor;
    Model()->edit.mode = 2;
    saved_ = LayoutEdit_RangeAlert();
    LayoutEdit_RangeAlert() = &AlertDouble;
    gAlert = AlertCall{};
    LightRender::Install(&lights);
    SetNumberFormat(2, 0);
    Drain();
  }
  void TearDown() override {
    SetNumberFormat(4, 0);
    LightRender::Install(nullptr);
    LayoutEdit_RangeAlert() = saved_;
    Model()->editor = nullptr;
    CloseResourceFile(resources_);
    Layout_ModuleState() = LayoutModuleState{};
    LayoutDragTest::TearDown();
  }
  static LayoutCell Slot(Element* e, std::int32_t kind, std::int32_t part, std::int32_t state) {
    LayoutCell cell;
    LayoutCell_Set(cell, kCellEditSlot, kind, e, e ? e->kind : 0, part, state, FWRect(0, 0, 60, 16));
    return cell;
  }
  static std::string Shown(const LayoutCell& cell) {
    unsigned char text[256];
    LayoutEdit_CellText(text, nullptr, &cell);
    return Text(text);
  }
  // The codes were posted in this order (the time's own codes may come between).
  ::testing::AssertionResult Posted(std::initializer_list<std::int32_t> codes) {
    const std::vector<std::int32_t> got = Codes(Drain());
    auto at = got.begin();
    for (std::int32_t c : codes) {
      at = std::find(at, got.end(), c);
      if (at == got.end()) return ::testing::AssertionFailure() << "code " << c << " missing or out of order";
    }
    return ::testing::AssertionSuccess();
  }
  std::int32_t KeyOf(std::int32_t frame) { return Channel_KeyAtFrame(position, 1, frame); }
  double X(std::int32_t key) { return Curve_KeyValue(Channel_GetCurve(position, 2), key); }

  int resources_ = 0;
  Element* group = nullptr;
  Channel* position = nullptr;
  EditorSpy editor;
  LightsDouble lights;
  LayoutRangeAlert saved_ = nullptr;
};

// Each edit kind shows its value, writes it in one undo step and answers
// true; undo brings the old value back.  Kind 9 is not written at all.
TEST_F(EditTest, EditKindsWriteWhatTheirCellsShowInOneUndoStep) {
  struct Case {
    const char* name;
    std::int32_t kind, part, state;
    const char* shown;
    const char* typed;
    std::function<double()> read;
    double after;
  };
  const std::vector<Case> cases = {
      {"sheet A value of X", 10, 1012, 11, "11.0", "5", [&] { return X(2); }, 5},
      {"sheet C value of Y, a new key", 1, 1013, 5, "", "7",
       [&] { return KeyOf(5) ? Curve_KeyValue(Channel_GetCurve(position, 3), KeyOf(5)) : -1; }, 7},
      {"sheet C parameter row: interpolation parameter 1", 4, 1010, 11, "", "0.5",
       [&] { return Channel_KeyTCB(position, 1, 2); }, 0.5},
      {"sheet A interpolation parameter 1", 13, 1010, 21, "", "0.75",
       [&] { return Channel_KeyTCB(position, 1, 3); }, 0.75},
      {"sheet B value of Z at key 2", 21, 1014, 2, "33.0", "9",
       [&] { return Curve_KeyValue(Channel_GetCurve(position, 4), 2); }, 9},
      {"a key's time", 22, 1010, 3, "0.67", "0.9", [&] { return Channel_KeyTime(position, 3); }, 0.9},
      {"sheet B interpolation parameter 1 of key 1", 23, 1010, 1, "", "0.3",
       [&] { return Channel_KeyTCB(position, 1, 1); }, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutCell cell = Slot(group, c.kind, c.part, c.state);
    std::int32_t style = -1;
    ASSERT_TRUE(LayoutEdit_CanEdit(&cell, &style));
    EXPECT_EQ(style, 0);
    if (*c.shown) {
      EXPECT_EQ(Shown(cell), c.shown);
    }
    const double before = c.read();
    const std::int32_t depth = Undo_Depth();
    EXPECT_TRUE(LayoutEdit_CommitText(&cell, Counted(c.typed)));
    EXPECT_NEAR(c.read(), c.after, 1e-6);
    EXPECT_EQ(Undo_Depth(), depth + 1) << "one step";
    Undo_PerformStep();
    EXPECT_NEAR(c.read(), before, 1e-6) << "undone";
  }
  LayoutCell none = Slot(group, 9, 1012, 11);
  EXPECT_FALSE(LayoutEdit_CanEdit(&none, nullptr));
  const std::int32_t depth = Undo_Depth();
  EXPECT_FALSE(LayoutEdit_CommitText(&none, Counted("5")));
  EXPECT_EQ(Undo_Depth(), depth);
  LayoutCell pastTheKeys = Slot(group, 21, 1012, 4);
  EXPECT_FALSE(LayoutEdit_CanEdit(&pastTheKeys, nullptr)) << "key 4 of 3";
}

TEST_F(EditTest, AnExpressionIsAppliedToTheCurrentValue) {
  LayoutCell cell = Slot(group, 10, 1012, 11);
  EXPECT_TRUE(LayoutEdit_CommitText(&cell, Counted("@*2")));
  EXPECT_DOUBLE_EQ(X(2), 22);
  EXPECT_TRUE(LayoutEdit_CommitText(&cell, Counted("@-2")));
  EXPECT_DOUBLE_EQ(X(2), 20);
}

// Pasted or typed text that reads as a non-finite number leaves values and
// key parameters as they were.
TEST_F(EditTest, NonFiniteTextLeavesValuesAndKeyParameters) {
  for (const char* typed : {"nan", "inf", "1e400", "-1e400"}) {
    SCOPED_TRACE(typed);
    LayoutCell value = Slot(group, 10, 1012, 11);
    LayoutEdit_CommitText(&value, Counted(typed));
    EXPECT_DOUBLE_EQ(X(2), 11);
    LayoutCell tension = Slot(group, 23, 1010, 1);
    const double before = Channel_KeyTCB(position, 1, 1);
    const std::int32_t depth = Undo_Depth();
    EXPECT_FALSE(LayoutEdit_CommitText(&tension, Counted(typed)));
    EXPECT_DOUBLE_EQ(Channel_KeyTCB(position, 1, 1), before);
    EXPECT_EQ(Undo_Depth(), depth);
  }
  // A key parameter is kept in single precision: a number it cannot hold
  // would become infinite there.
  LayoutCell tension = Slot(group, 23, 1010, 1);
  const std::int32_t depth = Undo_Depth();
  EXPECT_FALSE(LayoutEdit_CommitText(&tension, Counted("1e300")));
  EXPECT_EQ(Channel_KeyTCB(position, 1, 1), 0);
  EXPECT_EQ(Undo_Depth(), depth);
}

// Another program's text pasted into the field may be no number at all:
// what the keys could not have typed is refused, not read as 0 or as its
// first digits.
TEST_F(EditTest, PastedTextTheKeysCouldNotTypeLeavesTheCell) {
  struct Case {
    const char* what;
    std::int32_t kind, part, state;
    std::function<double()> read;
  };
  const Case cases[] = {
      {"sheet A value of X", 10, 1012, 11, [&] { return X(2); }},
      {"sheet B value of Z at key 2", 21, 1014, 2, [&] { return Curve_KeyValue(Channel_GetCurve(position, 4), 2); }},
      {"sheet B interpolation parameter 1 of key 1", 23, 1010, 1, [&] { return Channel_KeyTCB(position, 1, 1); }},
      {"a key's time", 22, 1010, 3, [&] { return Channel_KeyTime(position, 3); }},
  };
  for (const Case& c : cases) {
    for (const char* pasted : {"abc", "12abc", "1 2"}) {
      SCOPED_TRACE(testing::Message() << c.what << ": " << pasted);
      LayoutCell cell = Slot(group, c.kind, c.part, c.state);
      const double before = c.read();
      const std::int32_t depth = Undo_Depth();
      EXPECT_FALSE(LayoutEdit_CommitText(&cell, Counted(pasted)));
      EXPECT_EQ(c.read(), before);
      EXPECT_EQ(Undo_Depth(), depth);
    }
  }
}

// A key's time typed onto another key's would make two keys meet: as when
// a drag drops a key there, the edit is undone and the note names the
// channel.
TEST_F(EditTest, AKeyTimeTypedOntoAnotherKeyIsUndoneWithTheNote) {
  struct NoteDouble : CollisionDialogServices {
    void DFWModalCollisionChannels(const CollidingChannels& channels) override { shown.push_back(channels); }
    std::vector<CollidingChannels> shown;
  } note;
  CollisionDialogs::Install(&note);
  LayoutCell third = Slot(group, 22, 1010, 3);
  const std::int32_t depth = Undo_Depth();
  LayoutEdit_CommitText(&third, Counted("0.34"));
  EXPECT_EQ(Undo_Depth(), depth);
  for (int component : {2, 3, 4}) {
    std::vector<double> frames;
    for (CurveKey* k = Channel_GetCurve(position, component)->firstKey; k; k = NextKey(k))
      frames.push_back(std::round(k->time * 30));
    EXPECT_EQ(frames, (std::vector<double>{0, 10, 20})) << component;
  }
  ASSERT_EQ(note.shown.size(), 1u);
  EXPECT_EQ(note.shown[0], (CollidingChannels{{group, 1010}}));
  // Between the keys the time is taken.
  EXPECT_TRUE(LayoutEdit_CommitText(&third, Counted("0.5")));
  EXPECT_NEAR(Channel_KeyTime(position, 3), 0.5, 1e-9);
  EXPECT_EQ(note.shown.size(), 1u);
  CollisionDialogs::Install(nullptr);
}

// Start 1 s, 30 frames per second, first frame number 1, frame display:
// the current time 2 s reads 31 and typing 31 gives 2 s again; a plain
// number is written (a step, the codes) even when unchanged, the unchanged
// field text "31a" writes nothing.
TEST_F(EditTest, TimesFollowTheDisplayModeAndUnchangedFieldTextsWriteNothing) {
  gProjectTime.startTime = 1;
  gProjectTime.endTime = 3;
  gProjectTime.frameCount = Time_FrameCount();
  gProjectTime.currentTime = 2;
  Layout_ModuleState().timeDisplayMode = 2;
  LayoutCell current = Slot(nullptr, 20, 0, 2);
  EXPECT_EQ(Shown(current), "31");
  Drain();
  std::int32_t depth = Undo_Depth();
  EXPECT_TRUE(LayoutEdit_CommitText(&current, Counted("31")));
  EXPECT_DOUBLE_EQ(gProjectTime.currentTime, 2);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_TRUE(Posted({23, 12, 50}));

  gProjectTime.fields = 1;
  EXPECT_EQ(Shown(current), "31a");
  depth = Undo_Depth();
  EXPECT_FALSE(LayoutEdit_CommitText(&current, Counted("31a")));
  EXPECT_EQ(Undo_Depth(), depth);
  EXPECT_TRUE(Drain().empty());
  // The letter b is let through in this mode and names the second field.
  editor.SetTextC("31");
  editor.SetSelection(2, 2);
  EXPECT_FALSE(LayoutEdit_FilterKey(&current, &editor, 'b'));
  EXPECT_TRUE(LayoutEdit_FilterKey(&current, &editor, 'x'));
  double t = 2;
  EXPECT_TRUE(LayoutEdit_ParseTime(Counted("31b"), &t));
  EXPECT_NEAR(t, 2 + 1 / 60.0, 1e-9);
  gProjectTime.fields = 0;

  // The end time: the frame count follows and the current time stays inside.
  Layout_ModuleState().timeDisplayMode = 0;
  gProjectTime.currentTime = 2.5;
  LayoutCell end = Slot(nullptr, 20, 0, 3);
  EXPECT_EQ(Shown(end), "3.0");
  Drain();
  EXPECT_TRUE(LayoutEdit_CommitText(&end, Counted("2")));
  EXPECT_DOUBLE_EQ(gProjectTime.endTime, 2);
  EXPECT_EQ(gProjectTime.frameCount, Time_FrameCount());
  EXPECT_EQ(gProjectTime.frameCount, 31);
  EXPECT_LE(gProjectTime.currentTime, 2);
  EXPECT_TRUE(Posted({40, 30, 23, 12, 50}));
  // The render range's ends are shown only; another display mode shows nothing.
  LayoutCell rangeFirst = Slot(nullptr, 20, 0, 5);
  EXPECT_FALSE(LayoutEdit_CanEdit(&rangeFirst, nullptr));
  Layout_ModuleState().timeDisplayMode = -1;
  EXPECT_EQ(Shown(end), "");
  EXPECT_FALSE(LayoutEdit_CommitText(&end, Counted("1")));
}

// The project cannot end before it starts: a start typed after the end, or
// an end before the start, is refused with the alert and leaves the times,
// the frame count and the undo ring as they were.
TEST_F(EditTest, AStartAfterTheEndIsRefusedWithTheAlert) {
  CopyFeedbackDouble feedback;
  UserFeedback::Install(&feedback);
  gProjectTime.startTime = 1;
  gProjectTime.endTime = 3;
  gProjectTime.frameCount = Time_FrameCount();
  Layout_ModuleState().timeDisplayMode = 0;
  struct Case {
    std::int32_t field;
    const char* text;
  } cases[] = {{3, "0.5"}, {1, "4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LayoutCell cell = Slot(nullptr, 20, 0, c.field);
    const std::int32_t depth = Undo_Depth();
    EXPECT_FALSE(LayoutEdit_CommitText(&cell, Counted(c.text)));
    EXPECT_EQ(gProjectTime.startTime, 1);
    EXPECT_EQ(gProjectTime.endTime, 3);
    EXPECT_EQ(gProjectTime.frameCount, 61);
    EXPECT_EQ(Undo_Depth(), depth);
  }
  EXPECT_EQ(feedback.alerts, std::vector<std::string>(2, "The start time cannot be after the end time."));
  // A project of one frame is allowed.
  LayoutCell end = Slot(nullptr, 20, 0, 3);
  EXPECT_TRUE(LayoutEdit_CommitText(&end, Counted("1")));
  EXPECT_EQ(gProjectTime.frameCount, 1);
  UserFeedback::Install(nullptr);
}

// Channel 2000 of a light: 0 to 179.99 with a shadow map (label 5, default
// 30), else to 360; the alert's answer is what gets written.
TEST_F(EditTest, AValueOutOfTheLightsRangeGoesThroughTheAlert) {
  Element* light = Add(kKindLight);
  Channel* cone = ChannelOf(light, 2000);
  struct Case {
    bool shadowMap;
    const char* typed;
    int calls;
    double high, preset, written;
  };
  const Case cases[] = {
      {true, "200", 1, 179.99, 30, 45},
      {false, "200", 0, 0, 0, 200},
      {true, "100", 0, 0, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    lights.shadowMap = c.shadowMap;
    gAlert = AlertCall{};
    gAlert.answer = 45;
    LayoutCell cell = Slot(light, 10, 2000, 1);
    unsigned char checked[256];
    EXPECT_TRUE(LayoutEdit_CheckRange(checked, &cell, Counted(c.typed)));
    EXPECT_EQ(gAlert.calls, c.calls);
    if (c.calls) {
      EXPECT_DOUBLE_EQ(gAlert.low, 0);
      EXPECT_DOUBLE_EQ(gAlert.high, c.high);
      EXPECT_DOUBLE_EQ(gAlert.preset, c.preset);
      EXPECT_EQ(gAlert.label, "Shadow spot angle");
    }
    EXPECT_TRUE(LayoutEdit_CommitText(&cell, checked));
    double v = 0;
    Channel_GetCurrentValue(cone, ValueTypeDouble, &v);
    ChannelTiming t;
    ChannelTiming_Init(&t, 4, 1, 1, 0, 1 / 30.0);
    Channel_Evaluate(cone, &t, ValueTypeDouble, &v);
    EXPECT_NEAR(v, c.written, 1e-9);
  }
  // A cancelled alert: nothing is to be written.
  lights.shadowMap = true;
  gAlert = AlertCall{};
  gAlert.cancel = true;
  LayoutCell cell = Slot(light, 10, 2000, 1);
  unsigned char checked[256];
  EXPECT_FALSE(LayoutEdit_CheckRange(checked, &cell, Counted("500")));
  EXPECT_EQ(gAlert.calls, 1);
}

// The key classes: a grammar by value format, a length for names.
TEST_F(EditTest, TheKeyFilterFollowsTheCellsClass) {
  struct Case {
    std::int32_t kind;
    const char* text;
    char key;
    bool refused;
  };
  const Case cases[] = {
      {10, "12", '3', false},  {10, "12", 'q', true},  {10, "12", 8, false},  // backspace
      {9, "", '1', true},      {18, "", '1', true},    {23, "0.", '5', false},
      {23, "0.5", 'x', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.text << " " << c.key);
    LayoutCell cell = Slot(group, c.kind, 1012, 11);
    editor.SetTextC(c.text);
    const std::int32_t end = std::int32_t(std::strlen(c.text));
    editor.SetSelection(end, end);
    EXPECT_EQ(LayoutEdit_FilterKey(&cell, &editor, std::uint8_t(c.key)), c.refused);
  }
  LayoutCell rules;
  LayoutCell_Set(rules, kCellRules, 0, group, group->kind, 0, 0, FWRect());
  EXPECT_TRUE(LayoutEdit_FilterKey(&rules, &editor, '1')) << "not an edit cell";
}

class EditGridTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    Element_SetName(group, FWStr<255>("Group"));
    View().thirdColumnMode = 2;
    Layout_RebuildAll();
    Layout_FrameCountChanged();  // the headers' columns
    Layout_SetViewMode();
    const std::int32_t groupRow = LayoutModel_FindChannelRow(Model(), group, 0, 1);
    ASSERT_GT(groupRow, 0);
    ASSERT_TRUE(LayoutModel_ToggleRow(Model(), groupRow, 2));
    ASSERT_TRUE(LayoutModel_ToggleRow(Model(), LayoutModel_FindChannelRow(Model(), group, 1010, 1), 2));
    PlaceGrid(FWRect(1, 0, 700, 300));
    WorkOffChanges();
    Drain();
  }
  std::int32_t RowOf(std::int32_t id) { return LayoutModel_FindChannelRow(Model(), group, id, 1); }
};

// Return before Enter does nothing; Enter arms the edit and selects the
// whole name; a 32nd character is refused; the commit renames in one step.
TEST_F(EditGridTest, NameEditsAreArmedByEnterAndHoldThirtyOneCharacters) {
  const std::int32_t row = LayoutModel_FindChannelRow(Model(), group, 0, 1);
  LayoutRow* names = Row(2, row);
  std::int32_t nameCell = 0;
  for (std::int32_t n = 1; n <= names->CellCount(); ++n)
    if (names->cells[std::size_t(n - 1)].Type() == kCellElementName) nameCell = n;
  ASSERT_GT(nameCell, 0);
  LayoutEdit_Begin(Model(), nullptr, 2, row, nameCell, -1);
  ASSERT_TRUE(Model()->edit.active);
  EXPECT_EQ(Model()->edit.style, 1);
  EXPECT_FALSE(LayoutEdit_AcceptsKeys(Model()));
  EXPECT_TRUE(LayoutEdit_Key(Model(), nullptr, 'x', 0));
  EXPECT_EQ(editor.TextBytes(), "Group") << "not armed: typing is refused";
  const std::int32_t depth = Undo_Depth();
  LayoutEdit_Key(Model(), nullptr, kLayoutKeyReturn, 0);
  EXPECT_EQ(Undo_Depth(), depth);
  LayoutEdit_Key(Model(), nullptr, kLayoutKeyEnter, 0);
  EXPECT_TRUE(Model()->edit.armed);
  EXPECT_EQ(editor.GetSelectionStart(), 0);
  EXPECT_EQ(editor.GetSelectionEnd(), 5);
  for (int i = 0; i < 33; ++i) LayoutEdit_Key(Model(), nullptr, 'a' + i % 26, 0);
  EXPECT_EQ(editor.GetTextLength(), 31) << "the 32nd character is refused";
  LayoutEdit_Key(Model(), nullptr, kLayoutKeyReturn, 0);
  FWStr<255> name;
  Element_GetName(group, name);
  EXPECT_EQ(std::string(name.Data(), name.Length()), editor.TextBytes());
  EXPECT_EQ(name.Length(), 31u);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_FALSE(Model()->edit.armed) << "disarmed after the commit";
  // The caret blinks only where typing is taken.
  editor.idles = 0;
  Layout_IdleEditor(Model(), nullptr, 0);
  EXPECT_EQ(editor.idles, 0) << "an unarmed name edit";
  LayoutEdit_Key(Model(), nullptr, kLayoutKeyEnter, 0);
  Layout_IdleEditor(Model(), nullptr, 0);
  EXPECT_EQ(editor.idles, 1);
  Undo_PerformStep();
  Element_GetName(group, name);
  EXPECT_STREQ(name.CString(), "Group");
  LayoutEdit_End(Model(), nullptr);
  EXPECT_FALSE(Model()->edit.active);
  EXPECT_EQ(Model()->edit.slot, -1);
  Layout_IdleEditor(Model(), nullptr, 0);
  EXPECT_EQ(editor.idles, 1) << "no edit, no blink";
}

// A value typed in a sheet-A cell (kind 10) or a sheet-C cell (kind 1)
// writes and marks the channel's rows, so the sheet shows the new value.
TEST_F(EditGridTest, AValueEditMarksTheEditedRow) {
  struct Case {
    std::int16_t mode;
    std::int32_t kind;
    const char* typed;
    double written;
    const char* shown;
  };
  for (const Case& c : {Case{2, 10, "5", 5, "5.0"}, Case{3, 1, "6", 6, "6.0"}}) {
    SCOPED_TRACE(c.kind);
    View().thirdColumnMode = c.mode;
    Layout_SetViewMode();
    const std::int32_t row = RowOf(1012);
    ASSERT_GT(row, 0);
    LayoutRow* sheet = Row(3, row);
    ASSERT_GE(sheet->CellCount(), 2);
    ASSERT_EQ(sheet->cells[1].Type(), kCellEditSlot);
    ASSERT_EQ(sheet->cells[1].SubCode(), c.kind);
    LayoutEdit_Begin(Model(), nullptr, 3, row, 2, 11);
    ASSERT_TRUE(Model()->edit.active);
    for (auto& r : Model()->grid.panes[3].rows) r->flags &= ~kRowDirty;
    editor.SetTextC(c.typed);
    LayoutEdit_Commit(Model(), nullptr);
    EXPECT_DOUBLE_EQ(X(2), c.written);
    EXPECT_TRUE(Row(3, row)->flags & kRowDirty) << "the edited row is marked";
    EXPECT_EQ(editor.TextBytes(), c.shown) << "refilled with the normalised value";
    LayoutEdit_End(Model(), nullptr);
  }
}

// A pasted text longer than a field holds is refused whole: cut, it would
// be another number or another expression.
TEST_F(EditGridTest, AFieldTextLongerThanAFieldHoldsIsRefused) {
  View().thirdColumnMode = 2;
  Layout_SetViewMode();
  const std::int32_t row = RowOf(1012);
  ASSERT_GT(row, 0);
  std::string steps;
  for (int i = 0; i < 70; ++i) steps += "@+1;";
  for (const std::string& pasted : {steps, "1" + std::string(300, '0')}) {
    SCOPED_TRACE(pasted.substr(0, 8));
    LayoutEdit_Begin(Model(), nullptr, 3, row, 2, 11);
    ASSERT_TRUE(Model()->edit.active);
    const std::int32_t depth = Undo_Depth();
    editor.SetTextC(pasted.c_str());
    LayoutEdit_Commit(Model(), nullptr);
    EXPECT_DOUBLE_EQ(X(2), 11);
    EXPECT_EQ(Undo_Depth(), depth);
    EXPECT_EQ(editor.TextBytes(), "11.0") << "the value shown again";
    LayoutEdit_End(Model(), nullptr);
  }
}

// The marked columns 1-6 of three rows, as text: one line per row.
class SheetSelectTest : public EditGridTest {
 protected:
  void SetUp() override {
    EditGridTest::SetUp();
    x = RowOf(1012);
    ASSERT_GT(x, 0);
    // The rows' places come from a drawing.
    ImageBuffer image(FWRect(0, 0, 700, 300));
    image.Allocate();
    LayoutDraw_ThirdPane(Model(), *image.GetDrawContext(), true);
  }
  LayoutPane& Pane() { return Model()->grid.panes[3]; }
  std::string MarkedRows() {
    std::string out;
    for (std::int32_t r = x; r <= x + 2; ++r) {
      for (std::int32_t n = 1; n <= 6; ++n) out += FrameMarks_Test(Pane().frameMarks, &Row(3, r)->cells[0], n) ? '#' : '.';
      out += r < x + 2 ? "/" : "";
    }
    return out;
  }
  std::int32_t MarkedCount() {
    std::int32_t n = 0;
    for (auto& row : Pane().rows)
      for (std::int32_t c = 1; c <= 30; ++c) n += FrameMarks_Test(Pane().frameMarks, &row->cells[0], c);
    return n;
  }
  FWPoint At(std::int32_t row, std::int32_t column) {
    const LayoutRow& placed = *Row(3, row);
    const std::int32_t w = Pane().sheetColumnWidth;
    return FWPoint(std::int16_t(placed.words[0] + 5), std::int16_t(Pane().rect.left + (column - 1) * w + w / 2));
  }
  bool Click(std::int32_t row, std::int32_t column, std::initializer_list<std::uint16_t> keys = {}) {
    for (std::uint16_t k : keys) ws->InjectKeyDown(k);
    std::int32_t clicked = 0;
    const bool selected = ValueSheet_Click(Model(), nullptr, At(row, column), ++when, 3, row, 1, &clicked);
    for (std::uint16_t k : keys) ws->InjectKeyUp(k);
    EXPECT_EQ(clicked, column);
    return selected;
  }
  std::int32_t x = 0;
  std::uint32_t when = 1000;
};

// Clicks with their modifier keys, one after another; rows X, Y, Z.
TEST_F(SheetSelectTest, ClicksSelectCellsRowsAndRectanglesByTheirModifiers) {
  // The placed rows come from a drawing.
  struct Step {
    const char* name;
    std::int32_t row, column;
    std::vector<std::uint16_t> keys;
    const char* marked;
    std::int32_t anchorRow, anchorColumn, endRow, endColumn;
  };
  const std::int32_t ctrl = FWKey::kControl, shift = FWKey::kShift;
  const std::vector<Step> steps = {
      {"Shift without a selection toggles and anchors", 0, 3, {std::uint16_t(shift)}, "..#.../....../......", 0, 3, 0, 3},
      {"a plain click", 1, 2, {}, "....../.#..../......", 1, 2, 1, 2},
      {"Shift extends the rectangle", 2, 4, {std::uint16_t(shift)}, "....../.###../.###..", 1, 2, 2, 4},
      {"Shift on the anchor of a larger block clears it", 1, 2, {std::uint16_t(shift)}, "....../....../......", 0, 0, 0, 0},
      {"Ctrl selects a whole row", 1, 5, {std::uint16_t(ctrl)}, "....../######/......", 1, 1, 1, 30},
      {"Ctrl and Shift take the rows from the anchor", 2, 3, {std::uint16_t(ctrl), std::uint16_t(shift)},
       "....../######/######", 2, 1, 2, 30},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    for (std::uint16_t k : st.keys) ws->InjectKeyDown(k);
    std::int32_t clicked = 0;
    EXPECT_TRUE(ValueSheet_Click(Model(), nullptr, At(x + st.row, st.column), ++when, 3, x + st.row, 1, &clicked));
    for (std::uint16_t k : st.keys) ws->InjectKeyUp(k);
    EXPECT_EQ(clicked, st.column);
    EXPECT_EQ(MarkedRows(), st.marked);
    const LayoutSelection& sel = Pane().selection;
    const std::int32_t base = st.anchorRow || st.anchorColumn ? x : 0;
    EXPECT_EQ(sel.anchorRow, base + st.anchorRow);
    EXPECT_EQ(sel.anchorColumn, st.anchorColumn);
    EXPECT_EQ(sel.endRow, st.endRow || st.endColumn ? x + st.endRow : 0);
    EXPECT_EQ(sel.endColumn, st.endColumn);
  }
  EXPECT_EQ(MarkedCount(), 60) << "two whole rows of 30 frames";
}

// The editor follows the anchor; a plain click on the only selected cell
// changes nothing; a click beyond the row's end clears the selection and
// ends the edit.
TEST_F(SheetSelectTest, TheEditorFollowsTheSelectedCell) {
  EXPECT_TRUE(Click(x, 11));
  ASSERT_TRUE(Model()->edit.active);
  EXPECT_EQ(Model()->edit.row, x);
  EXPECT_EQ(Model()->edit.column, 11);
  EXPECT_EQ(editor.TextBytes(), "11.0");
  editor.SetTextC("4");  // typed, not yet committed
  EXPECT_TRUE(Click(x, 11));
  EXPECT_EQ(editor.TextBytes(), "4") << "the same cell again: the edit goes on";
  EXPECT_EQ(MarkedCount(), 1);
  EXPECT_FALSE(Click(x, 31)) << "beyond the 30 frames";
  EXPECT_EQ(MarkedCount(), 0);
  EXPECT_FALSE(Pane().selection.Active());
  EXPECT_FALSE(Model()->edit.active);
  // The element's own row has no edit slot: the editor ends there.
  EXPECT_TRUE(Click(x, 11));
  ASSERT_TRUE(Model()->edit.active);
  const std::int32_t elementRow = LayoutModel_FindChannelRow(Model(), group, 0, 1);
  EXPECT_TRUE(Click(elementRow, 2));
  EXPECT_FALSE(Model()->edit.active);
}

// Deleting the edited row (its channel went away) ends the edit but keeps
// the editor's placement mode, so the next click edits again.
TEST_F(SheetSelectTest, DeletingTheEditedRowEndsTheEditAndKeepsTheMode) {
  EXPECT_TRUE(Click(x + 1, 11));
  ASSERT_TRUE(Model()->edit.active);
  LayoutModel_DeleteRow(Model(), x + 1);
  EXPECT_FALSE(Model()->edit.active);
  EXPECT_EQ(Model()->edit.mode, 2);
  EXPECT_TRUE(Click(x, 11));
  EXPECT_TRUE(Model()->edit.active);
}

// Ctrl-drag from a selected cell takes whole rows down to the row under the
// mouse; a plain drag the rectangle to the cell under it.
TEST_F(SheetSelectTest, DraggingExtendsTheSelectionFromTheAnchor) {
  EXPECT_TRUE(Click(x, 2));
  Script(At(x, 2), {At(x + 1, 3), At(x + 2, 4)});
  ValueSheet_DragSelect(Model(), nullptr, nullptr, At(x, 2), 3, x, 1, 2);
  EXPECT_EQ(MarkedRows(), ".###../.###../.###..");
  EXPECT_TRUE(Click(x, 2));
  ws->InjectKeyDown(FWKey::kControl);
  Script(At(x, 2), {At(x + 1, 2), At(x + 1, 5)});
  ValueSheet_DragSelect(Model(), nullptr, nullptr, At(x, 2), 3, x, 1, 2);
  ws->InjectKeyUp(FWKey::kControl);
  EXPECT_EQ(MarkedRows(), ".#####/.#####/......");
  EXPECT_EQ(Pane().selection.endColumn, 30);
  EXPECT_EQ(MarkedCount(), 58) << "columns 2 to 30 of two rows";
}

TEST_F(SheetSelectTest, HeaderClicksSelectColumns) {
  LayoutCell& header = Pane().header[0]->cells[0];
  auto marked = [&] {
    std::string out;
    for (std::int32_t n = 1; n <= 6; ++n) out += FrameMarks_Test(Pane().frameMarks, &header, n) ? '#' : '.';
    return out;
  };
  auto click = [&](std::int32_t column, bool shift) {
    if (shift) ws->InjectKeyDown(FWKey::kShift);
    std::int32_t c = 0;
    ValueSheet_ClickHeader(Model(), nullptr, FWPoint(std::int16_t(Pane().rect.top - 5), At(x, column).h), 3, &c);
    if (shift) ws->InjectKeyUp(FWKey::kShift);
    EXPECT_EQ(c, column);
  };
  click(2, false);
  EXPECT_EQ(marked(), ".#....");
  click(5, true);
  EXPECT_EQ(marked(), ".####.");
  click(2, true);
  EXPECT_EQ(marked(), "......") << "the anchor of a larger range: cleared";
  click(4, false);
  click(4, true);
  EXPECT_EQ(marked(), "......") << "the anchor alone toggles";
}

// The frame-rate menu's first entry shows the rate: 30, or 15i with fields.
TEST_F(SheetSelectTest, TheFrameRateMenuNamesTheRateInItsFirstEntry) {
  struct Case {
    double rate;
    std::uint8_t fields;
    const char* text;
  };
  for (const Case& c : {Case{30, 0, "30"}, Case{30, 1, "15i"}, Case{25, 0, "25"}, Case{59.94, 1, "29i"}}) {
    gProjectTime.framesPerSecond = c.rate;
    gProjectTime.fields = c.fields;
    FWOpMenu* menu = new FWOpMenu("rate", 233, 0);
    menu->AppendItem(new FWOpItem("Rate", 1, 0));
    menu->AppendItem(new FWOpItem("30 fps", 2, 0));
    FWPopupMenu popup(menu, true);
    LayoutPopupModify prep;
    prep.Prepare(&popup);
    EXPECT_STREQ(menu->GetItem(0)->Text().CString(), c.text);
    EXPECT_STREQ(menu->GetItem(1)->Text().CString(), "30 fps");
  }
  gProjectTime.framesPerSecond = 30;
  gProjectTime.fields = 0;
}


// Scrolling the edited column out of the pane hides the editor's slot and
// marks the row; scrolling back places it over its column again.
TEST_F(SheetSelectTest, TheEditorFollowsItsColumnWhenTheSheetScrolls) {
  EXPECT_TRUE(Click(x, 3));
  ASSERT_TRUE(Model()->edit.placed);
  LayoutCell& slot = Row(3, x)->cells[1];
  const std::int32_t w = Pane().sheetColumnWidth;
  EXPECT_EQ(slot.rect.left, 2 * w + 1) << "column 3";
  EXPECT_EQ(editor.GetFrame().left, Row(3, x)->words[1] + 2 * w + 1);
  for (auto& r : Pane().rows) r->flags &= ~kRowDirty;
  Pane().scroller.first = 5;  // columns 6 on
  LayoutEdit_Refresh(Model());
  EXPECT_FALSE(Model()->edit.placed);
  EXPECT_EQ(slot.rect.left, std::int16_t(0x8001)) << "hidden";
  EXPECT_TRUE(Row(3, x)->flags & kRowDirty);
  Pane().scroller.first = 1;
  LayoutEdit_Refresh(Model());
  EXPECT_TRUE(Model()->edit.placed);
  EXPECT_EQ(slot.rect.left, w + 1) << "column 3 is now the second shown";
}


// A press between two panes drags their divider; a press in a pane hits its
// cell and drags nothing.
// A point left of the sheet (a drag going past its edge) lies in the columns
// scrolled out of view, not in the first shown one.
TEST_F(SheetSelectTest, PointsLeftOfTheSheetFallBeforeItsFirstShownColumn) {
  const std::int32_t left = Pane().rect.left, w = Pane().sheetColumnWidth;
  ASSERT_GT(w, 1);
  Pane().scroller.first = 5;
  EXPECT_EQ(ValueSheet_ColumnAt(Model(), 3, left), 6);
  EXPECT_EQ(ValueSheet_ColumnAt(Model(), 3, left - 1), 5);
  EXPECT_EQ(ValueSheet_ColumnAt(Model(), 3, left - w), 5);
  EXPECT_EQ(ValueSheet_ColumnAt(Model(), 3, left - w - 1), 4);
  Pane().scroller.first = 0;
  std::int32_t clicked = -1;
  const FWPoint outside(std::int16_t(Row(3, x)->words[0] + 5), std::int16_t(left - 1));
  EXPECT_FALSE(ValueSheet_Click(Model(), nullptr, outside, ++when, 3, x, 1, &clicked));
  EXPECT_EQ(clicked, 0);
}

TEST_F(SheetSelectTest, AHitOnADividerDragsItAndReportsTheChange) {
  LayoutGrid& grid = Model()->grid;
  const std::int16_t edge = grid.panes[2].rect.right;
  const FWPoint on(std::int16_t(grid.panes[2].rect.top + 30), edge);
  std::int32_t slot = 0, row = 0, cell = 0;
  bool changed = true;
  Script(on, {FWPoint(on.v, std::int16_t(edge + 40))});
  EXPECT_FALSE(Layout_HitGrid(Model(), nullptr, nullptr, on, &slot, &row, &cell, &changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(grid.panes[2].rect.right, edge + 40);
  EXPECT_EQ(grid.panes[3].rect.left, edge + 41);
  const FWPoint inside = At(x, 2);
  EXPECT_TRUE(Layout_HitGrid(Model(), nullptr, nullptr, inside, &slot, &row, &cell, &changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(slot, 3);
  EXPECT_EQ(row, x);
}


// The icon column's header opens the frame-rate menu with its first entry
// renamed; the answer is the menu and the chosen item.
TEST_F(SheetSelectTest, TheHeaderPopupAnswersTheChosenItem) {
  LayoutPane& icons = Model()->grid.panes[1];
  ASSERT_FALSE(icons.header.empty());
  ASSERT_EQ(icons.header[0]->cells[0].value, 233);
  const FWPoint press(std::int16_t(icons.rect.top - 5), std::int16_t(icons.rect.left + 5));
  const FWPoint at(std::int16_t(icons.rect.top - Model()->grid.headerHeight), icons.rect.left);
  LaterActions later;
  auto choose = [&](int index) {
    FWOpItem sample("x", 0, 0);
    const int height = PopupItemHeight(FWGetMenuLook(), sample);
    const FWPixelPoint p{at.h + 20, at.v + index * height + height / 2};
    later.At(600, [this, p] {
      ws->InjectMouseMove(ws->MainWindow(), p);
      ws->InjectButtonUp(ws->MainWindow(), p);
    });
  };
  choose(2);
  EXPECT_EQ(Layout_HeaderPopup(Model(), nullptr, press, 1, 1, 0), 233 * 65536 + 3);
  later.Clear();
  // A press below the header strip opens nothing.
  EXPECT_EQ(Layout_HeaderPopup(Model(), nullptr, FWPoint(std::int16_t(icons.rect.top + 5), press.h), 1, 1, 0), 0);
}

}  // namespace
}  // namespace layout_test
