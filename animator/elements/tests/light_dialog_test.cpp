// The light dialog on the headless window system: the type, the target
// distance, the flag check boxes and the copy to other lights, the range
// page's confirmation and curve reset, the shadow page's switches and the
// object list.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "animator/elements/light_dialog_parts.h"
#include "animator/elements/light_dialog_preview.h"
#include "animator/elements/light_fields.h"
#include "animator/elements/tests/light_dialog_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection_set.h"
#include "base/string_lists.h"
#include "animator/scene/undo_ring.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/slider.h"
#include "framework/controls/user_control.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/event.h"
#include "framework/headless/headless_window_system.h"
#include "framework/tests/golden_image.h"
#include "framework/view_manager.h"
#include "framework/window_system.h"

namespace {

using light_test::LightDialogTest;

// Popup entries count from 0 while the light type codes count from 1, so the tests choose a type
// as its code minus one and the dialog adds the one back when it stores.
TEST_F(LightDialogTest, TheTypePopupMakesOneUndoStepAndTheSameTypeNone) {
  LightElement* l = Shown(kLightRadial);
  EXPECT_EQ(FWGetPopupValue(LightDialog(), 2), kLightRadial - 1);
  EXPECT_FALSE(Shows(29));
  const std::int32_t depth = Undo_Depth();
  // Choosing the entry that is already shown still runs the dialog's handler, so the handler has
  // to compare the new type with the stored one before it records an undo step.
  Choose(2, kLightRadial - 1);
  EXPECT_EQ(Undo_Depth(), depth);
  Choose(2, kLightSpot - 1);
  EXPECT_EQ(l->type, kLightSpot);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_TRUE(Shows(29));  // the spot's edge exponent
  const std::vector<std::int32_t> codes = Codes(Drain());
  for (std::int32_t code : {6, 9, 1}) EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  Undo_PerformStep();
  EXPECT_EQ(l->type, kLightRadial);
}

TEST_F(LightDialogTest, ADistanceOfZeroLeavesTheTargetJustOffThePosition) {
  LightElement* l = Shown();
  const double p[3] = {1, 2, 3}, t[3] = {1, 2, 13};
  Element_SetPosition(l, p, 7, 0);
  Element_SetRotation(l, t, 7, 0);
  const std::int32_t depth = Undo_Depth();
  Type(20, "0");
  // The light's target point is kept in the element's rotation channel, so the rotation calls here
  // read and write a point and not angles.
  double aim[3];
  Element_GetRotation(l, nullptr, aim);
  EXPECT_NEAR(aim[2] - 3, 0.00001, 1e-12);
  EXPECT_EQ(aim[0], 1);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // A target on the position stays there whatever distance is typed.
  Element_SetRotation(l, p, 7, 0);
  // With the target on the position there is no direction to move it along, so the typed 5 must
  // leave the coordinates exactly as they were, without a division by the zero length showing up
  // in them.
  Type(20, "5");
  Element_GetRotation(l, nullptr, aim);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(aim[i], p[i]);
}

TEST_F(LightDialogTest, FlagCheckBoxesRecordTheirBytesAndPostTheirNotices) {
  struct Case {
    std::int32_t item;
    int flag;
    bool views;  // posts 9 and 1 besides 6
  };
  for (const Case& c : {Case{3, kLightShowCone, true}, Case{168, kLightLightsViews, true},
                        Case{30, kLightSpecularOn, false}, Case{113, kLightFogOn, true},
                        Case{110, kLightOption1, false}}) {
    // The starting value is read from the light and then inverted, so a case works whether its
    // flag starts on or off.
    LightElement* l = Shown();
    const bool before = l->flags[c.flag];
    Check(c.item, !before);
    EXPECT_EQ(bool(l->flags[c.flag]), !before) << c.item;
    const std::vector<std::int32_t> codes = Codes(Drain());
    // Code 9 is the one tested, in both directions: it must be there for the flags that affect the
    // views and absent for the others.
    const bool posted9 = std::find(codes.begin(), codes.end(), 9) != codes.end();
    EXPECT_EQ(posted9, c.views) << c.item;
    Undo_PerformStep();
    EXPECT_EQ(bool(l->flags[c.flag]), before) << c.item;
  }
}

// Item 112 belongs to the glow option and item 126 to the fog option. Checking the first writes
// both flags and refreshes the other check box, and a single undo has to take both flags back, so
// the two may not be recorded as separate steps.
TEST_F(LightDialogTest, TheThirdGlowAndFogOptionsChangeTogetherInOneStep) {
  LightElement* l = Shown();
  const std::int32_t depth = Undo_Depth();
  Check(112, true);
  EXPECT_TRUE(l->flags[kLightGlowOption3]);
  EXPECT_TRUE(l->flags[kLightFogOption3]);
  EXPECT_TRUE(FWGetCheckBoxValue(LightDialog(), 126));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_FALSE(l->flags[kLightGlowOption3]);
  EXPECT_FALSE(l->flags[kLightFogOption3]);
  // Glow option 1 switched on turns the shadows on; off leaves them.
  Check(105, true);
  EXPECT_TRUE(l->flags[kLightShadowsOn]);
  Check(105, false);
  EXPECT_TRUE(l->flags[kLightShadowsOn]);
}

TEST_F(LightDialogTest, AContextClickCopiesAFlagToTheOtherLightsAndItem25Nothing) {
  LightElement* l = Shown();
  LightElement* other = NewLight(kLightSpot);
  // The flag is written straight into the light without refilling the dialog, so the copy has to
  // take its value from the light's data.
  l->flags[kLightShowRange] = 1;
  const std::int32_t depth = Undo_Depth();
  ContextClick(4);
  EXPECT_EQ(other->flags[kLightShowRange], 1);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(other->flags[kLightShowRange], 0);
  const double intensity = Scalar(other, 2040);
  // The source is moved 3 away from the other light's value, because a copy between equal values
  // could not be told from no copy at all.
  SetScalar(l, 2040, intensity + 3);
  ContextClick(25);
  EXPECT_EQ(Scalar(other, 2040), intensity);
  // Channel 1000 goes to elements of any kind.
  Check(21, false);
  ASSERT_EQ(Scalar(l, 1000), 0);
  ContextClick(21);
  // This copy goes out through the fixture's others_ object, which counts the calls meant for
  // elements of any kind. Exactly one call is expected for one click.
  EXPECT_EQ(others_.anyKindCalls, 1);
  EXPECT_EQ(Scalar(other, 1000), 0);
}

// Each copyable item of the pages copies its own setting, only when it
// differs, and undo takes the copy back.
TEST_F(LightDialogTest, CopiedSettingsReachTheOtherLightAndUndoTakesThemBack) {
  // The source and the target get different types and settings, since a copy records an undo step
  // only when it changes something.
  LightElement* s = Shown(kLightSpot);
  LightElement* t = NewLight(kLightRadial);
  s->shadow.type = 1;
  s->dropoffType = 1;
  s->twoSided = 1;
  // Only the glow flag is set on the source, yet the case for item 112 expects the glow and the
  // fog flag on the target: the copy keeps the pair together just as the check box does.
  s->flags[kLightGlowOption3] = 1;
  // The mask 2u is bit number 1, the bit that the case for item 86 tests through LightBit.
  s->shadow.SetFlags(s->shadow.Flags() | 2u);
  LightSetShadowSampling(s, 3);
  struct Case {
    std::int32_t item;
    std::function<bool(const LightElement*)> copied;
  };
  const Case cases[] = {
      {2, [](const LightElement* l) { return l->type == kLightSpot; }},
      {72, [](const LightElement* l) { return l->shadow.type == 1; }},
      {37, [](const LightElement* l) { return l->dropoffType == 1; }},
      {147, [](const LightElement* l) { return l->twoSided == 1; }},
      {112, [](const LightElement* l) { return l->flags[kLightGlowOption3] && l->flags[kLightFogOption3]; }},
      {86, [](const LightElement* l) { return LightBit(l->shadow.Flags(), 1); }},
      {42, [](const LightElement* l) { return LightGetShadowOptimization(l) == 3; }},
  };
  for (const Case& c : cases) {
    // Guards the case itself: if the target already had the setting, the check after the click
    // would pass without any copy.
    ASSERT_FALSE(c.copied(t)) << c.item;
    const std::int32_t depth = Undo_Depth();
    ContextClick(c.item);
    EXPECT_TRUE(c.copied(t)) << c.item;
    EXPECT_EQ(Undo_Depth(), depth + 1) << c.item;
    // Undoing inside the loop also puts the target back for the next case, so the cases do not
    // build on each other; after the first one the target is a radial light again.
    Undo_PerformStep();
    EXPECT_FALSE(c.copied(t)) << c.item;
  }
}

TEST_F(LightDialogTest, TheRemoveButtonIsDimmedRightAfterFilling) {
  SelectionSet* first = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(nullptr, first);
  LightElement* l = NewLight();
  LightObjectList_Add(&l->objectList, first);
  OpenLightDialogFor(l);
  auto* list = FWFindControl<ListBox>(LightDialog(), 1174);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->Items().Head(), nullptr);
  // A row is selected before the refill, so the dimmed button afterwards cannot be explained by a
  // list that never had a selection.
  list->Items().Head()->item->SetSelected(true);
  LightDialogRebuild();
  EXPECT_TRUE(Dimmed(218));
  SelectionSet_FreeAll();
}

TEST_F(LightDialogTest, TheObjectListAddsRemovesAndSwitchesEntriesWithUndo) {
  SelectionSet* first = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(nullptr, first);
  SelectionSet* second = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(first, second);
  LightElement* l = Shown();
  // The order given here becomes the order of the entries: first is entry 1 and second is entry 2.
  // The entry functions count from 1, while the list box rows are reached from Head().
  sets_.toAdd = {first, second};
  Click(217);
  ASSERT_EQ(LightObjectList_Count(&l->objectList), 2);
  auto* list = FWFindControl<ListBox>(LightDialog(), 1174);
  ASSERT_NE(list, nullptr);
  // Unchecking the first row switches its entry off.
  list->Items().Head()->item->SetChecked(false);
  // SetChecked changes only the row. The click on the list is what makes the dialog carry the
  // row's state over into the light's object list.
  Click(1174);
  EXPECT_EQ(LightObjectList_FlagsAt(&l->objectList, 1) & kObjectEntryActive, 0u);
  EXPECT_NE(LightObjectList_FlagsAt(&l->objectList, 2) & kObjectEntryActive, 0u);
  // Removing the selected second row.
  list->Items().Head()->next->item->SetSelected(true);
  Click(218);
  ASSERT_EQ(LightObjectList_Count(&l->objectList), 1);
  EXPECT_EQ(LightObjectList_SelectionSetAt(&l->objectList, 1), first);
  // The selected row went away with its entry, so nothing is left for the remove button to act on
  // until another row is selected.
  EXPECT_TRUE(Dimmed(218));
  Undo_PerformStep();
  EXPECT_EQ(LightObjectList_Count(&l->objectList), 2);
  // The mode radio records the old mode.
  Choose(216, 1);
  EXPECT_EQ(LightObjectList_GetMode(&l->objectList), 1);
  Undo_PerformStep();
  EXPECT_EQ(LightObjectList_GetMode(&l->objectList), 0);
  // A refused add changes nothing.
  sets_.refuse = true;
  const std::int32_t depth = Undo_Depth();
  Click(217);
  EXPECT_EQ(Undo_Depth(), depth);
  SelectionSet_FreeAll();
}

// The alert opens inside the call that changes the control, so its answer has to be queued before
// that call. An answer serves one alert, which is why Escape is queued again for the popup. After
// a cancel both the light and the control must show the old value, because the control had already
// changed when the question came up.
TEST_F(LightDialogTest, TurningRangeOffOnAPhysicalAreaLightAsksAndACancelKeepsIt) {
  LightElement* l = Shown(kLightArea);
  // Written directly into the light, so setting up the state raises no question of its own.
  l->flags[kLightRangeOn] = 1;
  l->dropoffType = 1;
  AnswerNextAlert(FWKey::kEscape);
  Check(35, false);
  EXPECT_EQ(l->flags[kLightRangeOn], 1);
  EXPECT_TRUE(FWGetCheckBoxValue(LightDialog(), 35));
  AnswerNextAlert(FWKey::kEscape);
  Choose(37, 0);
  EXPECT_EQ(l->dropoffType, 1);
  EXPECT_EQ(FWGetPopupValue(LightDialog(), 37), 1);
  // A radial light without photons goes ahead without asking.
  LightElement* radial = Shown(kLightRadial);
  radial->flags[kLightRangeOn] = 1;
  radial->dropoffType = 1;
  Check(35, false);
  EXPECT_EQ(radial->flags[kLightRangeOn], 0);
}

// Items 39 and 40 are two ways to enter the same kind of distance, absolute and percent, and only
// the one matching the option bit stays enabled. Item 38 needs the physical dropoff, while item 34
// is dimmed by it.
TEST_F(LightDialogTest, TheDropoffModeDimsTheDistanceFieldsThatDoNotApply) {
  LightElement* l = Shown(kLightSpot);
  Choose(37, 1);
  EXPECT_EQ(l->dropoffType, 1);
  EXPECT_FALSE(Dimmed(38));
  EXPECT_TRUE(Dimmed(34));
  // Percent mode (the default) with physical dropoff: the absolute field is dimmed.
  EXPECT_TRUE(Dimmed(39));
  EXPECT_FALSE(Dimmed(40));
  // Entry 0 of the radio set clears the percent bit, which swaps the two fields: 39 becomes usable
  // and 40 is dimmed.
  Choose(215, 0);
  EXPECT_FALSE(LightBit(l->optionBits, kLightOptionDropoffPercent));
  EXPECT_FALSE(Dimmed(39));
  EXPECT_TRUE(Dimmed(40));
  Type(39, "4");
  EXPECT_EQ(Scalar(l, 5180), 4);
}

// The reset acts on the curve that the graph shows. The second curve's channels 5360 to 5390
// become 0.25, 0.25, 0.75 and 0.75, while the 0.5 typed beforehand for the first curve must
// survive in channel 5310.
TEST_F(LightDialogTest, TheCurveResetWritesTheShownCurvesQuarterPoints) {
  LightElement* l = Shown();
  Type(52, "0.5");
  Choose(50, 1);  // the graph shows the second curve
  EXPECT_TRUE(LightBit(l->optionBits, kLightOptionGraphShowsSecond));
  Click(219);
  EXPECT_EQ(Scalar(l, 5360), 0.25);
  EXPECT_EQ(Scalar(l, 5370), 0.25);
  EXPECT_EQ(Scalar(l, 5380), 0.75);
  EXPECT_EQ(Scalar(l, 5390), 0.75);
  EXPECT_EQ(Scalar(l, 5310), 0.5);
  EXPECT_NEAR(FieldValue(57), 0.75, 1e-6);
}

TEST_F(LightDialogTest, ChangingTheShadowTypeTurnsShadowsOnInTheSameStep) {
  LightElement* l = Shown();
  ASSERT_FALSE(l->flags[kLightShadowsOn]);
  const std::int32_t depth = Undo_Depth();
  Choose(72, 1);
  EXPECT_EQ(l->shadow.type, 1);
  EXPECT_EQ(l->shadow.samples, 12);
  EXPECT_TRUE(l->flags[kLightShadowsOn]);
  EXPECT_TRUE(FWGetCheckBoxValue(LightDialog(), 71));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // One undo has to bring back the type and the shadow flag together; two records in separate
  // steps would leave shadows on with the old type.
  Undo_PerformStep();
  EXPECT_EQ(l->shadow.type, 0);
  EXPECT_FALSE(l->flags[kLightShadowsOn]);
}

// Typing a value for a switched-off setting also switches its bit on and checks its box. Code 9
// belongs to that switch and not to the value, so a second value typed while the bit is on must
// not post it again.
TEST_F(LightDialogTest, ShadowValuesSwitchTheirBitOnOnceAndPostOnlyThen) {
  LightElement* l = Shown();
  l->shadow.SetFlags(l->shadow.Flags() & ~2u);
  Type(87, "20");
  EXPECT_EQ(l->shadow.samples, 20);
  EXPECT_TRUE(LightBit(l->shadow.Flags(), 1));
  EXPECT_TRUE(FWGetCheckBoxValue(LightDialog(), 86));
  // Taking the notices out here also empties the queue, so the search after the next value sees
  // only what that value posted.
  std::vector<std::int32_t> codes = Codes(Drain());
  EXPECT_NE(std::find(codes.begin(), codes.end(), 9), codes.end());
  Type(87, "30");
  EXPECT_EQ(l->shadow.samples, 30);
  codes = Codes(Drain());
  EXPECT_EQ(std::find(codes.begin(), codes.end(), 9), codes.end());
  // Only the change from 30 to 20 is taken back; the two typed values are separate steps.
  Undo_PerformStep();
  EXPECT_EQ(l->shadow.samples, 20);
  Type(85, "0.5");
  EXPECT_TRUE(LightBit(l->shadow.Flags(), 0));
  EXPECT_TRUE(FWGetCheckBoxValue(LightDialog(), 84));
}

TEST_F(LightDialogTest, AShadowMapSizeOutOfRangeAsksAndItsCancelChangesNothing) {
  LightElement* l = Shown();
  const double before = Scalar(l, 4010);
  const std::int32_t depth = Undo_Depth();
  AnswerNextAlert(FWKey::kEscape);
  // The size lies outside the accepted range, so the dialog asks first. With Escape queued,
  // neither the channel nor the undo ring may change. The 512 typed later is stored with no answer
  // queued for it.
  Type(75, "20000");
  EXPECT_EQ(Scalar(l, 4010), before);
  EXPECT_EQ(Undo_Depth(), depth);
  Type(75, "512");
  EXPECT_EQ(Scalar(l, 4010), 512);
}

// Items 93 and 42 are two popups for one stored setting, so a choice in one has to refresh the
// other or the dialog would show two different values.
TEST_F(LightDialogTest, TheOptimisationPopupsFollowEachOther) {
  LightElement* l = Shown();
  const std::int32_t before = LightGetShadowOptimization(l);
  Choose(93, 3);
  EXPECT_EQ(LightGetShadowOptimization(l), 3);
  EXPECT_EQ(FWGetPopupValue(LightDialog(), 42), 3);
  Undo_PerformStep();
  EXPECT_EQ(LightGetShadowOptimization(l), before);
}

TEST_F(LightDialogTest, LiveValuesShowOnlyForTheDialogsLight) {
  LightElement* l = Shown();
  LightElement* other = NewLight();
  const double moved[3] = {7, 8, 9};
  // Live values come in for whichever light is being moved. The call compares the element with the
  // dialog's light and ignores the others; for its own light the three coordinates go to items 9
  // to 11.
  LightDialogShowLiveValue(other, 1, moved);
  EXPECT_NE(FieldValue(9), 7);
  LightDialogShowLiveValue(l, 1, moved);
  EXPECT_EQ(FieldValue(9), 7);
  EXPECT_EQ(FieldValue(11), 9);
}

TEST_F(LightDialogTest, ThePreviewMatchesItsReviewedPicturesForBothDropoffTypes) {
  LightElement* l = NewLight();
  DiskImage* background = DiskImage::Acquire(5050, Atlas::MakeFourCC("PICT"));
  ASSERT_NE(background, nullptr);
  // The rectangle takes left, top, right and bottom, so it is 254 - 20 = 234 wide and 184 - 64 =
  // 120 high, the size the golden pictures are compared at.
  const FWRect frame(20, 64, 254, 184);
  for (auto [type, name] : {std::pair{0, "light_falloff_range"}, {1, "light_falloff_physical"}}) {
    l->dropoffType = type;
    const auto image = LightRenderFalloffPreview(l, frame, 0.5, 2, background);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(MatchesGolden(name, image->GetPixels(), 234, 120, image->GetRowBytes())) << name;
  }
  // Pairs with the Acquire above; the image has to stay held until both previews have been drawn
  // from it.
  DiskImage::Release(background);
}

// Item 36 reads a channel a damaged project can make any double: a value
// that is not a number draws as 0, one of infinity as 1.
TEST_F(LightDialogTest, APreviewOfValuesThatAreNotNumbersDrawsTheNearestSoundCurve) {
  LightElement* l = NewLight();
  l->dropoffType = 1;
  const FWRect frame(0, 0, 234, 120);
  const auto sound = LightRenderFalloffPreview(l, frame, 0, 1, nullptr);
  // The picture must equal the one for 0 and 1, so a first value that is not a number acts as 0
  // and a second one gives the same curve as 1.
  const auto damaged = LightRenderFalloffPreview(l, frame, std::nan(""), std::nan(""), nullptr);
  ASSERT_TRUE(sound && damaged);
  // Whole rows are compared, including any bytes past the last pixel, so the renderer must leave
  // those the same from one call to the next as well.
  const std::size_t bytes = std::size_t(sound->GetRowBytes()) * 120;
  EXPECT_EQ(std::memcmp(sound->GetPixels(), damaged->GetPixels(), bytes), 0);
}

TEST_F(LightDialogTest, APopupWithoutAChosenEntryStoresNothing) {
  LightElement* l = Shown();
  l->dropoffType = 1;
  LightDialogRebuild();
  const std::int32_t depth = Undo_Depth();
  for (std::int32_t id : {2, 37, 72, 169}) {
    // Index -1 means that no entry is chosen. The click then reports a choice as a user's would,
    // and the handler has to drop it instead of turning -1 into a stored value.
    FWFindControl<Popup>(LightDialog(), id)->SelectItem(-1);
    Click(id);
  }
  EXPECT_EQ(l->type, kLightRadial);
  EXPECT_EQ(l->dropoffType, 1);
  EXPECT_EQ(l->shadow.type, 0);
  EXPECT_EQ(l->modeWord, 1);
  EXPECT_EQ(Undo_Depth(), depth);
}

// The curve area is the frame inset by 17 at the sides and 10 at top and bottom, which leaves 200
// by 100. The handle is centred at column 137, the middle of 37 and 237, and its rectangle starts
// 2 before its centre. The centre lies height / t above the bottom, held at the top edge for t of
// 1 or less.
TEST_F(LightDialogTest, BelowOneTheHandleSitsOnTheTopEdge) {
  const FWRect area = LightPreviewCurveArea(FWRect(20, 64, 254, 184));
  EXPECT_EQ(area, FWRect(37, 74, 237, 174));
  for (double t : {0.25, 1.0}) {
    const FWRect handle = LightPreviewHandle(area, t);
    EXPECT_EQ(handle.top, area.top - 2) << t;
    EXPECT_EQ(handle.left, 137 - 2) << t;
  }
  // For t = 2 the centre is 100 / 2 = 50 above the bottom edge at 174, which is row 124.
  EXPECT_EQ(LightPreviewHandle(area, 2).top + 2, area.bottom - 1 - 49);
}

TEST_F(LightDialogTest, AHandleDragStoresTheFirstParameterOnceAndADragBackNothing) {
  LightElement* l = Shown();
  Choose(37, 1);
  Type(38, "2");
  DFWDialogLight* d = LightDialog();
  auto* preview = FWFindControl<FWUserControl>(d, 173);
  ASSERT_NE(preview, nullptr);
  const FWRect area = LightPreviewCurveArea(preview->GetFrame());
  const FWRect handle = LightPreviewHandle(area, 2);
  const FWPoint start(std::int16_t(handle.top + 2), std::int16_t(handle.left + 2));
  // Plays one drag: each number is a vertical offset from the handle's centre with the button
  // down, and a last state releases the button at the final place. The list may not be empty,
  // since that last state copies the one before it.
  auto drag = [&](std::initializer_list<int> moves) {
    std::vector<FWPointerState> states;
    for (int dv : moves) {
      FWPoint p(std::int16_t(start.v + dv), start.h);
      // Scripted pointer states are in screen coordinates and take h before v, while the press
      // below stays in the dialog's own coordinates.
      d->LocalToGlobal(p);
      states.push_back({{p.h, p.v}, true});
    }
    states.push_back({states.back().screen, false});
    // The script must be in place before DoMouseDown, which follows the pointer until the release
    // and returns only then.
    ws_->ScriptPointer(states);
    FWEvent press(kMouseDownEvent, d, 0);
    press.where = start;
    preview->DoMouseDown(&press);
    ws_->EndPointerScript();
  };
  const std::int32_t depth = Undo_Depth();
  // The pointer ends where it began, so the parameter must be exactly 2 again and no undo step may
  // remain from the moves in between.
  drag({-10, 10, 0});
  EXPECT_EQ(Scalar(l, 5190), 2);
  EXPECT_EQ(Undo_Depth(), depth);
  drag({-10, -20});
  // The handle's position solved for the parameter. In an area with its bottom at 174 and a height
  // of 100, a drag from row 124 to 104 gives 100 / (174 - 104), about 1.43. Both moves together
  // make one undo step.
  const double expected = double(area.bottom - area.top) / (area.bottom - (start.v - 20));
  EXPECT_NEAR(Scalar(l, 5190), expected, 1e-4);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // A press outside the handle does nothing.
  l->dropoffType = 0;
  // The press still lands at the old starting point, which the handle left by 20 rows in the
  // previous drag.
  drag({-30});
  EXPECT_NEAR(Scalar(l, 5190), expected, 1e-4);
}

TEST_F(LightDialogTest, TheGeometrySourceChangesInOneUndoStepAndACancelChangesNothing) {
  LightElement* l = Shown();
  // Neither refused choice may count as a step: the radio set has already moved when the choice
  // fails, so the dialog has to put it back to 0 and leave the light alone.
  const std::int32_t depth = Undo_Depth();
  Choose(227, 1);  // the file choice is cancelled
  EXPECT_EQ(l->geometryKind, 0);
  EXPECT_EQ(FWGetRadioButtonSetValue(LightDialog(), 227), 0);
  Choose(227, 2);  // no group in the scene
  EXPECT_EQ(l->geometryKind, 0);
  EXPECT_EQ(Undo_Depth(), depth);
  // From here on the fixture answers the file choice with this path, so the same radio entry now
  // succeeds.
  files_.file = "/models/bulb.fact";
  Choose(227, 1);
  EXPECT_EQ(l->geometryKind, 1);
  EXPECT_TRUE(l->flags[kLightGeometryOn]);
  EXPECT_EQ(std::string(l->geometryFile.Leaf().CString()), "bulb.fact");
  EXPECT_TRUE(Shows(207));
  Type(143, "2.5");
  EXPECT_EQ(l->geometryScale[1], 2.5);
  // Two steps in all: one for the source, which covers the kind, the flag and the file, and one
  // for the scale. They come back in reverse order, the scale first.
  EXPECT_EQ(Undo_Depth(), depth + 2);
  Undo_PerformStep();
  EXPECT_EQ(l->geometryScale[1], 1);
  EXPECT_EQ(l->geometryKind, 1);
  Undo_PerformStep();
  EXPECT_EQ(l->geometryKind, 0);
  EXPECT_FALSE(l->flags[kLightGeometryOn]);
  EXPECT_EQ(l->geometryFile.Count(), 0);
}

TEST_F(LightDialogTest, AfterADragTheIdleTurnShowsTheNewDistanceOnce) {
  LightElement* l = Shown();
  const double p[3] = {0, 0, 0}, t[3] = {0, 0, 6};
  Element_SetPosition(l, p, 7, 0);
  Element_SetRotation(l, t, 7, 0);
  // The position and target were set without telling the dialog, so an idle turn on its own leaves
  // the old distance showing. Only a marked distance is worked out again, here |6 - 0| = 6, and
  // the idle turn clears the mark so the work is done once.
  LightDialog()->DoIdle();
  EXPECT_NE(FieldValue(20), 6);  // nothing told the dialog
  LightDialogMarkDistance();
  LightDialog()->DoIdle();
  EXPECT_EQ(FieldValue(20), 6);
  EXPECT_FALSE(LightDialog()->distanceFlag);
}

TEST_F(LightDialogTest, AMovingSliderShowsItsValueAndTheReleaseStoresItOnce) {
  LightElement* l = Shown();
  DFWDialogLight* d = LightDialog();
  auto* slider = FWFindControl<Slider>(d, 214);
  ASSERT_NE(slider, nullptr);
  const double before = Scalar(l, 5200);
  const std::int32_t depth = Undo_Depth();
  slider->SetValue(0.75f);
  std::int32_t moving = 1;
  // The tracking call carries a pointer to a 32-bit integer in its event parameter, with 1 meaning
  // that the slider is still moving. The receiver must read it as that integer and not as an
  // FWEvent.
  EXPECT_TRUE(d->DoControlTracking(slider, reinterpret_cast<FWEvent*>(&moving)));
  EXPECT_NEAR(FieldValue(36), 0.75, 1e-6);
  // While the slider moves only the number field follows. Storing at every move would fill the
  // undo ring, so the channel waits for the release.
  EXPECT_EQ(Scalar(l, 5200), before);
  Click(214);  // the release
  EXPECT_NEAR(Scalar(l, 5200), 0.75, 1e-6);
  EXPECT_EQ(Undo_Depth(), depth + 1);
}

TEST_F(LightDialogTest, TheDialogFollowsItsLightAndDoesNothingWithoutOne) {
  LightElement* l = Shown();
  EXPECT_TRUE(IsLightDialogElement(l));
  FWDynamicString title;
  GetIndStringToFWString(title, 25500, 1);
  title.SubstituteParam(Element_NameString(l), 0);
  EXPECT_EQ(LightDialog()->GetTitle(), title);
  l->flags[kLightShowCone] = 1;
  LightDialogRebuild();
  EXPECT_TRUE(FWGetCheckBoxValue(LightDialog(), 3));
  // Closing lets go of the light, but the test goes on using the controls. Their handlers
  // therefore have to check for a missing light before they read or write one.
  CloseLightDialog();
  EXPECT_EQ(LightDialogElement(), nullptr);
  const double before = Scalar(l, 2040);
  Type(25, "9");  // no light: nothing happens
  Check(3, false);
  EXPECT_EQ(Scalar(l, 2040), before);
  EXPECT_EQ(l->flags[kLightShowCone], 1);
}

// A damaged project can store any type, shadow type and dropoff type: the
// dialog fills, and its pages stay as they were.
TEST_F(LightDialogTest, ALightWithTypesOutOfRangeFillsTheDialog) {
  LightElement* l = NewLight();
  l->type = 9;
  l->shadow.type = 7;
  l->dropoffType = 5;
  OpenLightDialogFor(l);
  EXPECT_TRUE(Shows(29));  // type codes outside 1-7 show the edge exponent
  EXPECT_TRUE(Dimmed(34));
  // Filling only reads: the odd codes are neither clamped nor replaced, so opening the dialog does
  // not alter the project's data.
  EXPECT_EQ(l->type, 9);
  EXPECT_EQ(l->shadow.type, 7);
  EXPECT_EQ(l->dropoffType, 5);
}

// Undo records of the light's own fields come back whole; a record of the
// wrong width restores nothing.
TEST_F(LightDialogTest, LightFieldsRecordedForUndoComeBack) {
  LightElement* l = NewLight();
  struct Case {
    std::int32_t field;
    std::size_t width;
  };
  for (const Case& c : {Case{kLightFieldShadowSettings, 22}, Case{kLightFieldObjectListMode, 4},
                        Case{kLightFieldDropoffType, 4}, Case{26, 1}, Case{kLightFieldLuxValue, 8}}) {
    // One byte more than the field's width must be refused, which keeps a restore from copying a
    // record that does not fit its field.
    EXPECT_FALSE(LightRestoreField(l, c.field, std::vector<std::uint8_t>(c.width + 1))) << c.field;
  }
  l->shadow.samples = 7;
  l->shadow.values[0][1] = 3;
  // The record is packed as type in bytes 0 to 1, values in 2 to 17 and samples in 18 to 21, 22 in
  // all. It is built member by member because the struct itself may hold padding.
  std::vector<std::uint8_t> bytes(22);
  std::memcpy(bytes.data(), &l->shadow.type, 2);
  std::memcpy(bytes.data() + 2, l->shadow.values, 16);
  std::memcpy(bytes.data() + 18, &l->shadow.samples, 4);
  // Overwrites the settings after the record was taken, so the checks below can pass only if the
  // restore really writes them back.
  ShadowSettingsInit(l->shadow, 1);
  ASSERT_TRUE(LightRestoreField(l, kLightFieldShadowSettings, bytes));
  EXPECT_EQ(l->shadow.type, 0);
  EXPECT_EQ(l->shadow.samples, 7);
  EXPECT_EQ(l->shadow.values[0][1], 3);
}

}  // namespace
