// The strength tools run from the palette: live previews with one undo step
// on OK and none on Cancel, the mirror's picture, the vertex colour tool
// and the unfold dialog's sizes.
#include "animator/palettes/strength/strength_tool_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "animator/display/mesh/display_mesh.h"
#include "animator/display/vertex/vertex_color_list.h"
#include "animator/groups/group_vertex_colour_undo.h"
#include "animator/palettes/strength/strength_commands.h"
#include "animator/palettes/strength/strength_palette.h"
#include "animator/palettes/strength/tests/strength_test_support.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/group_setting_fields.h"
#include "animator/scene/undo_subobject_records.h"
#include "animator/shell/dialog_helpers.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/color_button.h"
#include "framework/controls/group.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/view.h"
#include "framework/view_manager.h"

namespace {

// The map alternates 0 and 255 over a 3 by 3 grid, so each vertex differs from its neighbours
// along the grid and a blur has something to change.
class StrengthTools : public StrengthTest {
 protected:
  void SetUp() override {
    StrengthTest::SetUp();
    // The settings are shared by the tools and outlast a dialog, so a mode or size left by one
    // test would otherwise be the starting point of the next.
    StrengthTools_Settings() = {};
    group.AddGrid(3, 3);
    map = group.Map({0, 255, 0, 255, 0, 255, 0, 255, 0});
  }
  // Stands for a drag of the slider. The value is set first because the tracking call is what
  // makes the dialog act on it. The phase travels through the event pointer as a plain 32-bit
  // integer.
  static void Slide(FWWindow& dialog, std::int32_t slider, float value) {
    Dialog_SetSliderValue(&dialog, slider, value, false);
    std::int32_t phase = 1;
    dialog.DoControlTracking(dialog.ViewMngr().FindViewById(slider), reinterpret_cast<FWEvent*>(&phase));
  }
  static void Press(FWWindow& dialog, std::int32_t id) { dialog.DoControl(dialog.ViewMngr().FindViewById(id)); }

  StrengthGroup group;
  GroupMapEntry* map = nullptr;
};

TEST_F(StrengthTools, ABlurSliderMovedAndBackPreviewsTwiceAndOKRecordsOneStep) {
  const std::vector<std::uint8_t> before = map->data;
  std::vector<std::uint8_t> previewed;
  int previews = 0;
  // This runs inside the command, while the dialog is open. It can therefore see the map as
  // previewed, before the command has dealt with OK or Cancel.
  answers.answer = [&](FWModalDialog& d) {
    auto& blur = dynamic_cast<CBlurDialog&>(d);
    EXPECT_EQ(blur.previews, 1) << "the opening preview";
    Slide(blur, 6, 0.8f);
    Slide(blur, 6, 0.5f);
    // The opening preview is taken off the count: one on opening and two slides make three, which
    // leaves the two that the slides caused.
    previews = blur.previews - 1;
    previewed = map->data;
    return true;
  };
  StrengthBlurCommand(map);
  EXPECT_EQ(previews, 2);
  EXPECT_NE(previewed, before) << "the blur shows on the map";
  // Compared with the copy taken while the dialog was open, so OK must keep the bytes the user saw
  // and not work out different ones.
  EXPECT_EQ(map->data, previewed) << "OK keeps it";
  EXPECT_EQ(undo.steps, 1);
  ASSERT_EQ(undo.records.size(), 1u);
  EXPECT_EQ(undo.records[0].field, kFieldEntryBytes);
  // The record must hold the map from before the dialog opened. Recording after a preview would
  // make undo return to a half-finished blur.
  EXPECT_EQ(undo.records[0].bytes, before);
}

TEST_F(StrengthTools, ACancelledBlurLeavesTheMapAndRecordsNothing) {
  const std::vector<std::uint8_t> before = map->data;
  answers.answer = [&](FWModalDialog& d) {
    // The slide makes a preview first, so the cancel has to put the map back and not merely leave
    // it alone.
    Slide(d, 9, 4);
    return false;
  };
  StrengthBlurCommand(map);
  // Shows that the dialog did run; otherwise an unchanged map would prove nothing.
  EXPECT_EQ(answers.dialogs, 1);
  EXPECT_EQ(map->data, before);
  EXPECT_TRUE(undo.records.empty());
}

TEST_F(StrengthTools, ContrastZeroAtBalanceOneHalfLeavesTheWeights) {
  // These weights are spread over the range because 0 and 255 alone could come through a faulty
  // curve unchanged, held at the ends by the limits.
  map->data = {3, 60, 128, 200, 250, 17, 90, 140, 255};
  const std::vector<std::uint8_t> before = map->data;
  answers.answer = [&](FWModalDialog& d) {
    Slide(d, 6, 0);
    Slide(d, 10, 0.5f);
    // One half is exact in binary, so equality is fair here. A slider that stopped near it would
    // shift the balance and alter the weights.
    EXPECT_EQ(Dialog_GetSliderValue(&d, 10), 0.5f) << "the slider stops at one half";
    return true;
  };
  StrengthContrastCommand(map);
  EXPECT_EQ(map->data, before);
}

TEST_F(StrengthTools, AToolOnAGroupWithoutAModelShowsTheNoteAndOpensNoDialog) {
  StrengthGroup empty;
  // The group gets no grid and its map no bytes, so each of the three commands must stop before it
  // builds a dialog.
  GroupMapEntry* bare = empty.Map(std::vector<std::uint8_t>{});
  StrengthBlurCommand(bare);
  StrengthContrastCommand(bare);
  StrengthMirrorCommand(bare);
  EXPECT_EQ(answers.dialogs, 0);
  // One note for each command, all with the same text.
  EXPECT_EQ(Alerts(), (std::vector<std::string>(3, Note(kStrengthNoModel))));
}

TEST_F(StrengthTools, TheMirrorPictureFollowsTheClickAndTheAxis) {
  CMirrorDialog dialog;
  // The ids checked here fit 3840 + 2 * axis + side. It opens at 0 and 0; a click turns the side
  // to 1, giving 3841; axis 2 then gives 3840 + 4 + 1 = 3845; and the last click turns the side
  // back, giving 3844.
  EXPECT_EQ(dialog.Picture(), 3840);
  Press(dialog, 8);
  EXPECT_EQ(dialog.Picture(), 3841);
  FWSetRadioButtonSetValue(&dialog, 6, 2, nullptr);
  Press(dialog, 6);
  EXPECT_EQ(dialog.Picture(), 3845) << "the side is kept";
  auto* box = dynamic_cast<PictureBox*>(dialog.ViewMngr().FindViewById(8));
  ASSERT_NE(box, nullptr);
  // The box must be given the new id as well: the dialog's own number could be right while the old
  // picture stays on screen.
  EXPECT_EQ(box->GetPictureId(), 3845);
  EXPECT_NE(box->GetPicture(), nullptr) << "the picture is in the resource file";
  Press(dialog, 8);
  EXPECT_EQ(dialog.Picture(), 3844);
}

TEST_F(StrengthTools, TheMirrorCopiesOneSideOntoTheOtherAsOneStep) {
  map->data = {10, 20, 30, 10, 20, 30, 10, 20, 30};  // rising along x
  const std::vector<std::uint8_t> before = map->data;
  answers.answer = [](FWModalDialog&) { return true; };
  StrengthMirrorCommand(map);
  // These two weights were 10 and 30. Only their agreement is checked, not which side was copied
  // onto the other.
  EXPECT_EQ(map->data[0], map->data[2]) << "the two ends along x agree";
  ASSERT_EQ(undo.records.size(), 1u);
  EXPECT_EQ(undo.records[0].bytes, before);
}

// Mode 2 writes the weight into green; a group without colours starts from
// black.  The old colours are recorded first, so undo gives them back.
TEST_F(StrengthTools, WeightsToColoursInModeTwoSetsGreenAndRecordsTheOldColours) {
  StrengthTools_Settings().colourMode = 2;
  map->data = {0, 51, 102, 153, 204, 255, 0, 0, 0};
  StrengthWeightsToColors(map);
  ASSERT_NE(group.mesh.colours, nullptr);
  for (std::size_t i = 0; i < 9; ++i) {
    float c[4];
    group.mesh.colours->GetColor(std::int32_t(i), c);
    // The colour comes back with alpha first, so c[2] is green. A weight of 51 should read 51 /
    // 255 = 0.2, and the tolerance is one step of a byte.
    EXPECT_FLOAT_EQ(c[0], 1) << i;
    EXPECT_FLOAT_EQ(c[1], 0) << i;
    EXPECT_NEAR(c[2], map->data[i] / 255.0f, 1.0f / 255) << i;
    EXPECT_FLOAT_EQ(c[3], 0) << i;
  }
  std::vector<std::uint8_t> colours;
  bool optionRecorded = false;
  for (const auto& r : undo.records) {
    if (r.object == &group.g && r.field == kGroupFieldVertexColours) colours = r.bytes;
    // The command also changes the group's material options, so these need a record of their own
    // beside the colours.
    optionRecorded |= r.object == &group.g && r.field == kGroupFieldMaterialOptions;
  }
  EXPECT_TRUE(optionRecorded);
  EXPECT_TRUE(colours.empty()) << "there were none";
  // An empty record means that the group had no colours. Restoring it must remove the list
  // altogether, not leave one with black entries.
  EXPECT_TRUE(GroupRestoreVertexColours(&group.g, colours));
  EXPECT_EQ(group.mesh.colours, nullptr);
}

// A live model plug-in would make the colours again: the stop alert names
// the group and nothing changes; once frozen the colours are written.
TEST_F(StrengthTools, WeightsToColoursStopsOnALivePlugInGroupAndWritesOnAFrozenOne) {
  PlugInInstance plugIn;
  group.g.plugIn = &plugIn;
  Element_SetName(&group.g, FWStr<31>("Gear"));
  StrengthWeightsToColors(map);
  EXPECT_EQ(group.mesh.colours, nullptr);
  EXPECT_TRUE(undo.records.empty());
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].first, kAlertStop);
  EXPECT_NE(alerts.alerts[0].second.find("\"Gear\""), std::string::npos) << alerts.alerts[0].second;
  // The text holds ^0 where the name belongs; finding it still there would mean that the name was
  // never put in.
  EXPECT_EQ(alerts.alerts[0].second.find("^0"), std::string::npos);

  alerts.alerts.clear();
  // Bit 31 of the state flags marks the plug-in as frozen, and it is the only thing changed
  // between the two calls.
  plugIn.stateFlags |= 1u << 31;
  StrengthWeightsToColors(map);
  EXPECT_NE(group.mesh.colours, nullptr);
  // The plug-in is local to this test and goes before the group does, so the group must not keep
  // pointing at it.
  group.g.plugIn = nullptr;
}

// Fill, invert and weights to colours, then their records put back in
// reverse: the map and the colours are as they were, byte for byte.
TEST_F(StrengthTools, FillInvertAndWeightsToColoursUndoToTheBytesTheyStartedFrom) {
  auto colours = std::make_unique<VertexColorList>();
  // The multiples run from 0x01020304 to 0x09121B24 without a carry between bytes. No two vertices
  // share a colour and the four bytes of each differ, so a swapped channel or vertex would show.
  for (std::uint32_t i = 0; i < 9; ++i) colours->colours.push_back(0x01020304u * (i + 1));
  group.mesh.colours = std::move(colours);
  const std::vector<std::uint32_t> oldColours = group.mesh.colours->colours;
  const std::vector<std::uint8_t> oldBytes = map->data;
  answers.percent = 30;
  StrengthMapFillCommand(map);
  StrengthMapInvert(map);
  StrengthWeightsToColors(map);
  // Makes sure that there is something to undo; without a change the checks at the end would pass
  // on their own.
  ASSERT_NE(group.mesh.colours->colours, oldColours);
  // The map has two byte records and the older one must be applied last. Going forward would end
  // on the invert's record, which holds the fill's result of 76 (30 percent of 255, cut from
  // 76.5).
  for (auto r = undo.records.rbegin(); r != undo.records.rend(); ++r) {
    if (r->object == map && r->field == kFieldEntryBytes) map->data = r->bytes;
    if (r->object == &group.g && r->field == kGroupFieldVertexColours) {
      ASSERT_TRUE(GroupRestoreVertexColours(&group.g, r->bytes));
    }
  }
  EXPECT_EQ(map->data, oldBytes);
  EXPECT_EQ(group.mesh.colours->colours, oldColours);
}

TEST_F(StrengthTools, ColoursToWeightsReadsTheModesChannel) {
  auto colours = std::make_unique<VertexColorList>();
  // Ten colours against a map of nine weights, so the map has to be resized before the last one
  // can be written.
  colours->colours.assign(10, 0);
  group.mesh.colours = std::move(colours);
  // Alpha comes first, then red, green and blue. Green climbs from 0 to 1 over the ten entries
  // while red stays at one half, so the two modes give clearly different weights.
  for (std::int32_t i = 0; i < 10; ++i) group.mesh.colours->SetColor(i, 1, 0.5f, float(i) / 9.0f, 0.25f);
  StrengthTools_Settings().colourMode = 2;
  StrengthColorsToWeights(map);
  ASSERT_EQ(map->data.size(), 10u) << "the map follows the colours' count";
  EXPECT_EQ(map->data[0], 0);
  EXPECT_EQ(map->data[9], 255);
  StrengthTools_Settings().colourMode = 1;
  StrengthColorsToWeights(map);
  // Red is one half at each vertex: 0.5 * 255 = 127.5, which comes back as 127.
  EXPECT_EQ(map->data[4], 127);
}

// Two colours: the remembered ones, editable; one channel: that channel's
// colour over black, dimmed.
TEST_F(StrengthTools, TheVertexColourDialogShowsTheModesColours) {
  // Set before the dialog is built, since it takes the remembered colours as it opens.
  StrengthTools_Settings().fullWeight = FWColor::RGB(10, 20, 30);
  CVColorDialog dialog(false);
  auto colour = [&](std::int32_t id) { return dynamic_cast<ColorButton*>(dialog.ViewMngr().FindViewById(id))->GetColor(); };
  // 10, 20 and 30 are 0A, 14 and 1E in hexadecimal. The mask leaves out the top byte, which is not
  // in question here.
  EXPECT_EQ(colour(2) & 0xFFFFFFu, 0x0A141Eu);
  EXPECT_FALSE(dialog.ViewMngr().FindViewById(2)->IsDisabled());
  EXPECT_TRUE(dialog.ViewMngr().FindViewById(6)->IsDisabled()) << "no colours to read";
  FWSetPopupValue(&dialog, 4, 2, nullptr);
  // Choosing in the popup changes only its value; the press makes the dialog recolour and dim its
  // buttons.
  Press(dialog, 4);
  EXPECT_EQ(colour(2), 0xFF00FF00u);
  EXPECT_EQ(colour(3), 0xFF000000u);
  for (std::int32_t id : {2, 3, 8, 9}) EXPECT_TRUE(dialog.ViewMngr().FindViewById(id)->IsDisabled()) << id;
}

TEST_F(StrengthTools, TheUnfoldDialogKeepsTheLayoutsProportionsAndRefusesSizesOutOfRange) {
  // The layout is twice as wide as it is high, and the dialog opens with the same proportion: 640
  // by 320.
  CUnfoldDialog dialog(2.0f, 1.0f);
  auto field = [&](std::int32_t id) {
    FWDynamicString text;
    Dialog_GetFieldString(&dialog, id, &text);
    return std::string(text.CString());
  };
  EXPECT_EQ(field(4), "640");
  EXPECT_EQ(field(5), "320");
  FWSetEditTextString(&dialog, 4, FWDynamicString("101"), nullptr);
  // Half of 101 is 50.5, and the height becomes 51.
  Press(dialog, 4);
  EXPECT_EQ(field(5), "51") << "rounded up";
  EXPECT_TRUE(UnfoldDialogAccept(dialog));
  EXPECT_EQ(StrengthTools_Settings().unfoldWidth, 101);
  for (const char* refused : {"0", "40000"}) {
    // No press follows, so the accept has to read the field itself and cannot rely on an earlier
    // check of the entry. Zero lies below the range and 40000 above it.
    FWSetEditTextString(&dialog, 5, FWDynamicString(refused), nullptr);
    EXPECT_FALSE(UnfoldDialogAccept(dialog)) << refused;
  }
  // Still the height from the accepted pair: a refused size must not reach the settings.
  EXPECT_EQ(StrengthTools_Settings().unfoldHeight, 51);
}

}  // namespace
