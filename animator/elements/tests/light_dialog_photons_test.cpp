// The light dialog's area-light, photon and flare pages on the headless
// window system, with a double of the flare plug-ins and of the photon-map
// dialogs, and its texture-map list over a double of the map lists.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "animator/channels/channel_edit.h"
#include "animator/elements/light_dialog_parts.h"
#include "animator/elements/light_flare_photon_services.h"
#include "animator/elements/tests/light_dialog_test_support.h"
#include "animator/materials/map_list_services.h"
#include "animator/scene/map_record.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/outline_view.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_helpers.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/controls/slider.h"
#include "framework/controls/static_text.h"
#include "framework/event.h"
#include "framework/op_menu.h"

namespace {

using light_test::LightDialogTest;

// Flares are the double's own instances, by gallery index; the bake dialog
// sets the segment length it holds, or is cancelled.
class FlaresAndFiles : public LightFlarePhotonServices {
 public:
  // The index is noted before the failure check, so a refused choice still counts as asked.
  // Indexes from 1 up map to the three instances and anything above 3 shares the last; 0 takes the
  // flare away.
  bool SelectLightFlare(Element* light, std::int32_t index) override {
    selected.push_back(index);
    if (fail) return false;
    Light_Record(light)->flareInstance = index > 0 ? &instances[std::min(index, 3) - 1] : nullptr;
    return true;
  }
  // The comma operator counts the call and then returns false; the file dialog below does the same
  // with true.
  bool EditLightFlare(Element*) override { return ++edits, false; }
  bool EditLightPhotonMapFile(Element*) override { return ++fileDialogs, true; }
  bool RunPhotonMapBakeDialog(PhotonBakeSettings* settings, const FWString&, double radius) override {
    ++bakeDialogs;
    askedRadius = radius;
    // A negative length plays the cancelled dialog. It returns before the settings are written,
    // though the call and the radius it was given are already noted.
    if (bakeLength < 0) return false;
    settings->segmentLength = bakeLength;
    return true;
  }
  PlugInInstance instances[3];
  std::vector<std::int32_t> selected;
  bool fail = false;
  int edits = 0, fileDialogs = 0, bakeDialogs = 0;
  float bakeLength = -1;
  double askedRadius = 0;
};

// Puts the flare and photon double in place of the real services and keeps the scene's bake
// settings, which are shared by all tests, from leaking out of one test into the next.
class LightPhotonPageTest : public LightDialogTest {
 protected:
  void SetUp() override {
    LightDialogTest::SetUp();
    LightFlarePhoton::Install(&flares_);
    savedBake_ = PhotonBakeSettings::Current();
  }
  // The flare pointers are cleared first, while the lights still exist, and the base fixture is
  // taken down last, after the double is uninstalled.
  void TearDown() override {
    for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e))
      Light_Record(e)->flareInstance = nullptr;  // the double's, not the light's
    PhotonBakeSettings::Current() = savedBake_;
    LightFlarePhoton::Install(nullptr);
    LightDialogTest::TearDown();
  }
  // A missing control and an empty label both give an empty string. The leading colons are needed
  // because this method's name hides the control class.
  std::string StaticText(std::int32_t id) {
    auto* text = FWFindControl<::StaticText>(LightDialog(), id);
    if (!text) return "";
    const FWString& s = text->GetLabelText();
    return std::string(s.Data(), s.Length());
  }
  // Every step may be missing: the popup, its menu or the entry. Each of these gives an empty
  // string rather than a crash.
  std::string PopupEntry(std::int32_t id, std::int32_t entry) {
    auto* popup = FWFindControl<Popup>(LightDialog(), id);
    FWUserOp* item = popup && popup->GetMenu() ? popup->GetMenu()->GetItem(entry) : nullptr;
    return item ? std::string(item->text.Data(), item->text.Length()) : "";
  }
  // Walks the menu until GetItem returns null, so the count includes the entry 0 that stands for
  // no choice. A missing popup counts as 0.
  std::int32_t PopupCount(std::int32_t id) {
    auto* popup = FWFindControl<Popup>(LightDialog(), id);
    std::int32_t n = 0;
    while (popup && popup->GetMenu() && popup->GetMenu()->GetItem(n)) ++n;
    return n;
  }

  FlaresAndFiles flares_;
  PhotonBakeSettings savedBake_;
};

TEST_F(LightPhotonPageTest, TheBakeStepTextFollowsItsValue) {
  LightElement* l = Shown(kLightRadial);
  PhotonBakeSettings& scene = PhotonBakeSettings::Current();
  // With the percent switch off, the step is the stored length itself, so the cases can set it
  // directly. Whole numbers show one decimal, others two, and a value too small for two decimals
  // switches to exponent form.
  scene.useSegmentPercent = 0;
  struct Case {
    float step;
    const char* text;
  };
  for (const Case& c : {Case{3, "Bake Step: 3.0"}, Case{2.5f, "Bake Step: 2.50"}, Case{0.25f, "Bake Step: 0.25"},
                        Case{0, "Bake Step: 0.0"}, Case{1e-5f, "Bake Step: 1e-05"}}) {
    scene.segmentLength = c.step;
    LightDialogRefreshBakeStep(LightDialog(), l);
    EXPECT_EQ(StaticText(243), c.text) << c.step;
  }
  // In percent of the smallest photon radius: no light bakes into the
  // database, so there is no step; one that does gives its radius's share.
  scene.useSegmentPercent = 1;
  // 200 percent makes the step twice the smallest photon radius, which is the float(r * 2)
  // expected below once the light qualifies.
  scene.segmentPercent = 200;
  scene.bakeTarget = 2;
  l->photonMapSettings.SetFlag(PhotonMapSettings::kBaking, false);
  LightDialogRefreshBakeStep(LightDialog(), l);
  EXPECT_EQ(StaticText(243), "Bake Step: N/A");
  EXPECT_FALSE(Shows(243));
  // Both flags are needed before the light counts as baking: the photon map has to be on and the
  // bake flag set.
  l->photonMapSettings.SetFlag(PhotonMapSettings::kPhotonMapOn, true);
  l->photonMapSettings.SetFlag(PhotonMapSettings::kBaking, true);
  const double r = LightPhotonRadius(l, nullptr, nullptr, 0);
  ASSERT_GT(r, 0);
  EXPECT_FLOAT_EQ(scene.SegmentLength(), float(r * 2));
  LightDialogRefreshBakeStep(LightDialog(), l);
  EXPECT_TRUE(Shows(243));
}

TEST_F(LightPhotonPageTest, ARadiusTypedStoresItsPhotonCountInOneStepAndMovesTheSlider) {
  LightElement* l = Shown(kLightSpot);
  const std::int32_t hundred = 100;
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", LightPhotonRadius(l, &hundred, nullptr, 0));
  const double radius = std::strtod(text, nullptr);
  // The field receives a radius cut to six significant digits, so the expected count is worked out
  // from the parsed text and not taken as 100. With a radius passed, the function returns a count,
  // and the 0.5 rounds it.
  const auto expected = std::int32_t(LightPhotonRadius(l, nullptr, &radius, 0) + 0.5);
  ASSERT_NEAR(expected, 100, 1);
  const std::int32_t depth = Undo_Depth();
  Type(158, text);
  EXPECT_EQ(std::int32_t(Scalar(l, 5440)), expected);
  EXPECT_EQ(FWGetEditTextLong(LightDialog(), 157), expected);
  EXPECT_EQ(std::int32_t(Dialog_GetSliderValue(LightDialog(), 229)), expected);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // The same radius again still sets the slider and records the count.
  Dialog_SetSliderValueFloat(LightDialog(), 229, 60);
  Type(158, text);
  EXPECT_EQ(std::int32_t(Dialog_GetSliderValue(LightDialog(), 229)), expected);
  EXPECT_EQ(Undo_Depth(), depth + 2);
  // A count typed shows its radius.
  Type(157, "200");
  const std::int32_t n = 200;
  EXPECT_NEAR(FieldValue(158), LightPhotonRadius(l, &n, nullptr, 0), 0.006);
  // A radius whose count the channel cannot hold stores the largest count.
  const std::int32_t before = Undo_Depth();
  Type(158, "1e30");
  EXPECT_EQ(Scalar(l, 5440), 2147483647.0);
  EXPECT_EQ(Undo_Depth(), before + 1);
  Undo_PerformStep();
  Channel_ReevaluateForTimeMode(ChannelById(l, 5440));
  EXPECT_EQ(Scalar(l, 5440), 200);
}

TEST_F(LightPhotonPageTest, TheSliderShowsItsCountWhileMovingAndStoresItOnRelease) {
  LightElement* l = Shown(kLightRadial);
  auto* slider = FWFindControl<Slider>(LightDialog(), 229);
  ASSERT_NE(slider, nullptr) << "made in place of the layout's view";
  EXPECT_EQ(std::int32_t(slider->GetValue()), std::int32_t(Scalar(l, 5440)));
  const double before = Scalar(l, 5440);
  // A fraction is used on purpose: the count field and the channel must both end at 123 and not at
  // 123.2.
  Dialog_SetSliderValueFloat(LightDialog(), 229, 123.2f);
  // Phase 1 is a move of the slider. The field follows it while the channel keeps its old count,
  // until the click stores it in one step.
  std::int32_t phase = 1;
  LightDialog()->DoControlTracking(LightDialog()->ViewMngr().FindViewById(229), reinterpret_cast<FWEvent*>(&phase));
  EXPECT_EQ(FWGetEditTextLong(LightDialog(), 157), 123);
  EXPECT_EQ(Scalar(l, 5440), before);
  const std::int32_t depth = Undo_Depth();
  Click(229);
  EXPECT_EQ(Scalar(l, 5440), 123);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  Channel_ReevaluateForTimeMode(ChannelById(l, 5440));
  EXPECT_EQ(Scalar(l, 5440), before);
}

TEST_F(LightPhotonPageTest, TheFlarePopupListsTheGalleryAndAFlareFromElsewhere) {
  ASSERT_TRUE(CreatePlugInGalleries([](const FWString&) {}));
  PlugInGallery* gallery = PlugInGetGallery(PlugInGalleryId::kFlare);
  gallery->Add(FWStr<63>("Glow"), Atlas::FS_Locator("/plugins/Glow.flr"));
  // Entry 0 means no flare and the gallery fills entries 1 to count, so the popup has count + 1
  // entries and the plug-in added last sits at entry count.
  const std::int32_t count = gallery->Count();
  LightElement* l = Shown(kLightSpot);
  EXPECT_EQ(PopupCount(62), count + 1);
  EXPECT_EQ(PopupEntry(62, count), "Flare: Glow");
  EXPECT_TRUE(Dimmed(220));
  // A flare whose plug-in the gallery does not list gets an entry of its own.
  PlugInInstance elsewhere;
  elsewhere.location = Atlas::FS_Locator("/other/Rays.flr");
  // The light now points at a local object. The later choice of entry 0 sets the pointer to null
  // again before that object goes out of scope.
  l->flareInstance = &elsewhere;
  LightDialogRebuild();
  EXPECT_EQ(PopupCount(62), count + 2);
  EXPECT_EQ(PopupEntry(62, count + 1), "Flare: Rays.flr");
  EXPECT_EQ(FWGetPopupValue(LightDialog(), 62), count + 1);
  EXPECT_FALSE(Dimmed(220));
  // One that names no file still gets its entry.
  PlugInInstance nameless;
  // Without a file there is no name to show, so the label is the bare prefix. The entry has to
  // exist anyway, or the popup could not show that a flare is present.
  l->flareInstance = &nameless;
  EXPECT_NO_THROW(LightDialogRebuild());
  EXPECT_EQ(PopupEntry(62, count + 1), "Flare: ");
  l->flareInstance = &elsewhere;
  LightDialogRebuild();
  // Choosing it again asks the plug-in host nothing.
  Choose(62, count + 1);
  EXPECT_TRUE(flares_.selected.empty());
  // A failed choice keeps the flare, and the popup shows it.
  flares_.fail = true;
  Choose(62, count);
  EXPECT_EQ(l->flareInstance, &elsewhere);
  // The popup had already moved to the new entry, so after the refusal it must be set back to the
  // flare the light still has.
  EXPECT_EQ(FWGetPopupValue(LightDialog(), 62), count + 1);
  // Entry 0 removes the flare, dims the settings button and still sets bit 0.
  flares_.fail = false;
  // Cleared so that the bit 0 found afterwards can come only from the choice of entry 0.
  l->flareFlags = 0;
  const std::int32_t depth = Undo_Depth();
  Choose(62, 0);
  EXPECT_EQ(flares_.selected.back(), 0);
  EXPECT_EQ(l->flareInstance, nullptr);
  EXPECT_TRUE(Dimmed(220));
  EXPECT_EQ(l->flareFlags, 1u);
  EXPECT_TRUE(FWGetCheckBoxValue(LightDialog(), 63));
  // The extra entry disappears with the flare that needed it, which leaves entry 0 and the
  // gallery.
  EXPECT_EQ(PopupCount(62), count + 1);
  EXPECT_EQ(Undo_Depth(), depth) << "a flare choice writes no undo record";
  // An ambient light has no flare: its popup does nothing.
  LightElement* ambient = Shown(kLightAmbient);
  Choose(62, count);
  EXPECT_EQ(ambient->flareInstance, nullptr);
  // The two requests are the refused one and the removal. Neither choosing the current entry nor
  // the ambient light's popup has reached the service.
  EXPECT_EQ(flares_.selected.size(), 2u);
}

TEST_F(LightPhotonPageTest, FlareLinkAndOptionCheckBoxesStoreTheirBits) {
  struct Case {
    std::int32_t item;
    // A pointer to member lets one loop cover three different words of the light. An inverted item
    // is checked while its bit is 0, and posts tells whether a change sends message 9.
    std::uint32_t LightElement::*word;
    int bit;
    bool inverted, posts;
  };
  for (const Case& c : {Case{64, &LightElement::flareFlags, 2, false, false},
                        Case{70, &LightElement::flareFlags, 6, true, false},
                        Case{127, &LightElement::optionBits, 0, false, false},
                        Case{49, &LightElement::optionBits, 9, false, false},
                        Case{131, &LightElement::linkMask, 2, false, true},
                        Case{134, &LightElement::linkMask, 8, false, true},
                        Case{139, &LightElement::linkMask, 10, false, false}}) {
    LightElement* l = Shown(kLightSpot);
    const std::uint32_t before = l->*c.word;
    const bool wasOn = before >> c.bit & 1u;
    const std::int32_t depth = Undo_Depth();
    // Always the opposite of what the box shows now. For an inverted item the box shows !wasOn, so
    // its new state is wasOn.
    Check(c.item, c.inverted ? wasOn : !wasOn);
    // The shift binds tighter than the exclusive or, so exactly one bit differs from before and
    // the rest of the word is compared too.
    EXPECT_EQ(l->*c.word, before ^ 1u << c.bit) << c.item;
    EXPECT_EQ(Undo_Depth(), depth + 1) << c.item;
    const std::vector<std::int32_t> codes = Codes(Drain());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 9) > 0, c.posts) << c.item;
    // The same state again records nothing.
    Click(c.item);
    EXPECT_EQ(Undo_Depth(), depth + 1) << c.item;
    Undo_PerformStep();
    EXPECT_EQ(l->*c.word, before) << c.item;
  }
}

TEST_F(LightPhotonPageTest, TheExclusiveOptionMovesFromTheOtherLight) {
  LightElement* other = NewLight(kLightRadial);
  // Given directly to the other light, so the check box has to take it away there. The single undo
  // then has to restore both lights.
  other->optionBits |= 1u << kLightOptionExclusive;
  LightElement* l = Shown(kLightArea);
  Check(61, true);
  EXPECT_TRUE(l->optionBits >> kLightOptionExclusive & 1u);
  EXPECT_FALSE(other->optionBits >> kLightOptionExclusive & 1u);
  Undo_PerformStep();
  EXPECT_TRUE(other->optionBits >> kLightOptionExclusive & 1u);
  EXPECT_FALSE(l->optionBits >> kLightOptionExclusive & 1u);
}

TEST_F(LightPhotonPageTest, TheAreaEmissionPopupShowsAndStoresItsBits) {
  LightElement* l = Shown(kLightArea);
  EXPECT_TRUE(Shows(128));
  // Bit 1 without exactly one texture shows entry 0, and entry 2 is disabled.
  l->optionBits |= 1u << 1;
  LightDialogRefreshAreaEmission(LightDialog(), l);
  EXPECT_EQ(FWGetPopupValue(LightDialog(), 128), 0);
  auto* popup = FWFindControl<Popup>(LightDialog(), 128);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->GetMenu()->GetItem(2)->flags & kOpDisabled);
  const std::int32_t depth = Undo_Depth();
  Choose(128, 1);
  // The mask 0xA covers bits 1 and 3, which the popup treats as one choice. Entry 1 sets bit 3 and
  // clears bit 1, leaving 8; undo returns to the 2 from before.
  EXPECT_EQ(l->optionBits & 0xAu, 8u);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Choose(128, 1);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(l->optionBits & 0xAu, 2u);
  // Other types do not show it.
  OpenLightDialogFor(NewLight(kLightSpot));
  LightDialogRebuild();
  EXPECT_FALSE(Shows(128));
}

TEST_F(LightPhotonPageTest, APortSetIsChosenWithUndoAndDimsTheItemsThatDoNotApply) {
  FWStr<63> name("Ports");
  SelectionSet* set = SelectionSet_Create(&name);
  SelectionSet_AddToList(nullptr, set);
  LightElement* l = Shown(kLightArea);
  // Entry 0 for no port set, plus the one set created above.
  EXPECT_EQ(PopupCount(47), 2);
  EXPECT_EQ(PopupEntry(47, 1), "Ports");
  EXPECT_TRUE(Dimmed(48));
  EXPECT_FALSE(Dimmed(43));
  EXPECT_TRUE(Shows(194));
  Choose(47, 1);
  EXPECT_EQ(l->portSet, set);
  EXPECT_FALSE(Dimmed(48));
  // Items 43 and 48 swap: choosing a set dims the first and frees the second, and it hides item
  // 194. The new set is empty, hence the polygon count of 0.
  EXPECT_TRUE(Dimmed(43));
  EXPECT_FALSE(Shows(194));
  EXPECT_EQ(StaticText(231), "Light Polygons: 0");
  // Undo restores the light without a port set (the record is the set's).
  Undo_PerformStep();
  EXPECT_EQ(l->portSet, nullptr);
  Choose(47, 1);
  const std::int32_t depth = Undo_Depth();
  Choose(47, 1);
  // This popup differs from the emission popup, where choosing the same entry again records
  // nothing.
  EXPECT_EQ(Undo_Depth(), depth + 1) << "recorded even when the same entry is chosen";
  Choose(47, 0);
  EXPECT_EQ(l->portSet, nullptr);
  EXPECT_EQ(StaticText(231), "");
  Undo_PerformStep();
  EXPECT_EQ(l->portSet, set);
  // Detached before the sets are freed, so the light is not left pointing at freed memory when the
  // fixture is taken down.
  l->portSet = nullptr;
  SelectionSet_FreeAll();
}

// Text that parses to no finite number leaves the area and photon fields'
// channels as they were; an infinite radius asks for the largest count.
TEST_F(LightPhotonPageTest, TypedValuesThatAreNoFiniteNumberStoreNothing) {
  LightElement* l = Shown(kLightArea);
  struct Case {
    std::int32_t item, channel;
    const char* text;
  };
  // The value 1e400 is too large for a double and parses to infinity, so it belongs here with the
  // texts that spell out nan or inf.
  const Case cases[] = {
      {22, 5040, "nan"}, {22, 5040, "1e400"}, {23, 5050, "inf"}, {43, 5120, "nan"},
      {44, 5130, "1e400"}, {152, 5220, "nan"}, {155, 5460, "inf"}, {156, 5470, "nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SCOPED_TRACE(c.item);
    const double before = Scalar(l, c.channel);
    const std::int32_t depth = Undo_Depth();
    Type(c.item, c.text);
    EXPECT_EQ(Scalar(l, c.channel), before);
    EXPECT_EQ(Undo_Depth(), depth);
    // Compared in single precision, since the stored double does not come back from the field with
    // all its digits.
    EXPECT_EQ(FieldValue(c.item), float(before)) << "the field shows the stored value again";
  }
  // Counts: a negative count is 0, one past the channel's reach its largest.
  for (const auto& [text, count] : {std::pair{"-5", 0.0}, std::pair{"99999999999", 2147483647.0}}) {
    Type(157, text);
    EXPECT_EQ(Scalar(l, 5440), count) << text;
  }
  // A radius of no finite number is refused; one past the count's reach asks
  // for the largest count.
  Type(157, "200");
  Type(158, "inf");
  EXPECT_EQ(Scalar(l, 5440), 200);
  Type(158, "1e30");
  EXPECT_EQ(Scalar(l, 5440), 2147483647.0);
}

TEST_F(LightPhotonPageTest, PhotonsOnAndTheirModeComeBackWithUndo) {
  LightElement* l = Shown(kLightRadial);
  const std::uint8_t before = l->photonFlags;
  Check(148, true);
  Choose(170, 2);
  EXPECT_TRUE(LightGetPhotonsOn(l));
  EXPECT_EQ(LightGetPhotonMode(l), 2);
  // The check box and the popup made one step each, so the first undo takes back the mode and the
  // second the switch. Both live in the same byte, which must end exactly as it began.
  Undo_PerformStep();
  EXPECT_EQ(LightGetPhotonMode(l), 0);
  Undo_PerformStep();
  EXPECT_EQ(l->photonFlags, before);
}

TEST_F(LightPhotonPageTest, SwitchingThePhotonMapOnOffersPhysicalDropoffInTheSameStep) {
  LightElement* l = Shown(kLightRadial);
  // All three settings start opposite to what the offer would set, so each change made by
  // accepting it can be seen.
  l->flags[kLightRangeOn] = 0;
  l->dropoffType = 0;
  l->optionBits &= ~(1u << kLightOptionDropoffPercent);
  const std::int32_t depth = Undo_Depth();
  // The answer has to be queued before the click, because the alert opens and waits inside the
  // click's own handling. Return accepts the offer and Escape declines it.
  AnswerNextAlert(FWKey::kReturn);
  Check(151, true);
  EXPECT_TRUE(l->photonMapSettings.IsOn());
  EXPECT_EQ(l->flags[kLightRangeOn], 1);
  EXPECT_EQ(l->dropoffType, 1);
  EXPECT_TRUE(l->optionBits >> kLightOptionDropoffPercent & 1u);
  EXPECT_TRUE(FWGetCheckBoxValue(LightDialog(), 35));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // The step was opened before the alert and must be closed after it, or later edits would join
  // it. The one undo below takes back the map switch and the dropoff together.
  EXPECT_FALSE(Undo_IsRecording());
  Undo_PerformStep();
  EXPECT_FALSE(l->photonMapSettings.IsOn());
  EXPECT_EQ(l->flags[kLightRangeOn], 0);
  EXPECT_EQ(l->dropoffType, 0);
  // Declined: the photon map still goes on, the range stays as it was.
  AnswerNextAlert(FWKey::kEscape);
  Check(151, true);
  EXPECT_TRUE(l->photonMapSettings.IsOn());
  EXPECT_EQ(l->flags[kLightRangeOn], 0);
  // With range on and physical dropoff nothing is asked: an alert would
  // take the key below and leave the light's range alone.
  Check(151, false);
  l->flags[kLightRangeOn] = 1;
  l->dropoffType = 1;
  Check(151, true);
  EXPECT_TRUE(l->photonMapSettings.IsOn());
}

TEST_F(LightPhotonPageTest, ChangingToAnAreaLightTakesTheOfferedDropoffInItsStep) {
  LightElement* l = Shown(kLightRadial);
  l->flags[kLightRangeOn] = 0;
  const std::int32_t depth = Undo_Depth();
  // Queued ahead as the type change itself raises the offer. Accepting it must not open a second
  // step: the type and the range come back with one undo.
  AnswerNextAlert(FWKey::kReturn);
  Choose(2, kLightArea - 1);
  EXPECT_EQ(l->type, kLightArea);
  EXPECT_EQ(l->flags[kLightRangeOn], 1);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_FALSE(Undo_IsRecording());
  Undo_PerformStep();
  EXPECT_EQ(l->type, kLightRadial);
  EXPECT_EQ(l->flags[kLightRangeOn], 0);
}

TEST_F(LightPhotonPageTest, BakingIntoTheDatabaseRunsItsDialogAndUndoBringsTheSettingsBack) {
  LightElement* l = Shown(kLightSpot);
  // With the flag off the popup starts at entry 0, which is the choice a cancelled dialog has to
  // return to.
  l->photonMapSettings.SetFlag(PhotonMapSettings::kBaking, false);
  PhotonBakeSettings& scene = PhotonBakeSettings::Current();
  scene.bakeTarget = 1;
  scene.segmentLength = 10;
  LightDialogRebuild();
  ASSERT_EQ(FWGetPopupValue(LightDialog(), 165), 0);
  // Cancelled: the popup shows the old choice and nothing is recorded.
  const std::int32_t depth = Undo_Depth();
  Choose(165, 2);
  EXPECT_EQ(flares_.bakeDialogs, 1);
  EXPECT_EQ(FWGetPopupValue(LightDialog(), 165), 0);
  EXPECT_FALSE(l->photonMapSettings.IsBaking());
  EXPECT_EQ(Undo_Depth(), depth);
  // OK: the edited record and the bake mode in one step.
  flares_.bakeLength = 4;
  Choose(165, 2);
  EXPECT_EQ(scene.segmentLength, 4);
  EXPECT_EQ(l->photonMapSettings.GetBakeTarget(), 2);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(scene.segmentLength, 10);
  EXPECT_FALSE(l->photonMapSettings.IsBaking());
}

TEST_F(LightPhotonPageTest, TheScenePhotonModeIsRefusedWhileGlobalIlluminationIsOn) {
  Element* world = Add(kKindWorld);
  // A value of 1 in this channel is what makes the scene count as having global illumination on.
  // It has to be set before the photon mode is chosen.
  WithValue(AddChannel(world, 2510), 1);
  Shown(kLightRadial);
  PhotonBakeSettings& scene = PhotonBakeSettings::Current();
  scene.mode = 0;
  AnswerNextAlert(FWKey::kReturn);  // the error
  Choose(161, 2);
  // After the error the scene keeps mode 0, and the popup, already moved by the choice, has to be
  // put back to match.
  EXPECT_EQ(scene.mode, 0);
  EXPECT_EQ(FWGetPopupValue(LightDialog(), 161), 0);
  // Without channel 2600 mode 1 needs only the decision.
  const std::int32_t depth = Undo_Depth();
  // Here Return accepts a question instead of closing an error, so the mode changes, as one undo
  // step.
  AnswerNextAlert(FWKey::kReturn);
  Choose(161, 1);
  EXPECT_EQ(scene.mode, 1);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(scene.mode, 0);
}

TEST_F(LightPhotonPageTest, PhotonSettingsAreCopiedToOtherLights) {
  LightElement* s = Shown(kLightSpot);
  LightElement* radial = NewLight(kLightRadial);
  LightElement* ambient = NewLight(kLightAmbient);
  s->photonMapSettings.SetFlag(PhotonMapSettings::kWiderLookup, true);
  // Bits 0 and 2 together are 5. The targets start from 0, so what they hold afterwards shows
  // which bits were copied to them.
  s->flareFlags = 1u | 1u << 2;
  for (LightElement* t : {radial, ambient}) t->flareFlags = 0;
  for (std::int32_t item : {159, 63, 64}) ContextClick(item);
  EXPECT_TRUE(radial->photonMapSettings.TestFlag(PhotonMapSettings::kWiderLookup));
  EXPECT_EQ(radial->flareFlags, 5u);
  EXPECT_EQ(ambient->flareFlags, 1u) << "only item 63 reaches lights without flares";
  Undo_PerformStep();
  // Each context click is a step of its own. Undoing the last one, item 64, takes bit 2 away and
  // leaves the 1 that item 63 copied.
  EXPECT_EQ(radial->flareFlags, 1u);
}

}  // namespace

// The texture-map list over a double of the materials' map lists.
namespace {

using camera_test::ActingList;
using camera_test::MapListDouble;

class LightMapListTest : public LightDialogTest {
 protected:
  void SetUp() override {
    // Installed before the base fixture sets up, since the list is registered with the map lists
    // during that setup. The first test relies on finding that registration already there.
    MapLists::Install(&maps_);
    LightDialogTest::SetUp();
    FreeMapsWithTheirElements();
  }
  void TearDown() override {
    // The reverse of the setup: the base fixture goes first, while the double can still take its
    // calls.
    LightDialogTest::TearDown();
    MapLists::Install(nullptr);
  }
  // One list row as the tests compare it. The defaulted comparison lets whole vectors of rows be
  // checked at once, order included.
  struct Row {
    std::string text;
    std::int32_t id;
    bool checked, marked;
    bool operator==(const Row&) const = default;
  };
  // Reads the rows in list order. A missing list gives an empty vector, which a test could take
  // for a list without maps.
  static std::vector<Row> Rows() {
    std::vector<Row> out;
    if (ActingList* box = MapListDouble::List(1182))
      for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next)
        out.push_back({n->item->GetText().CString(), n->item->GetId(), n->item->IsChecked(), n->item->IsMarked()});
    return out;
  }
  MapListDouble maps_;
};

TEST_F(LightMapListTest, TheListShowsTheLightsProjectedMapsWithTheirMarks) {
  ASSERT_EQ(maps_.installed.size(), 1u);
  const MapListSetup& s = maps_.installed[0];
  EXPECT_EQ((std::vector<std::int32_t>{s.list, s.placeholder, s.newButton, s.replaceButton, s.deleteButton}),
            (std::vector<std::int32_t>{1182, 182, 222, 224, 223}));
  LightElement* l = NewLight(kLightArea);
  MapRecord* slide = camera_test::AddTextureMap(l, 23, "/tmp/maps/slide.png");
  // This map has 12 where the others have 23, so it must not appear among the rows at all.
  camera_test::AddTextureMap(l, 12, "/tmp/maps/other.png")->options = 1;
  MapRecord* off = camera_test::AddTextureMap(l, 23, "/tmp/maps/off.png");
  off->options = 1;
  // Bit 7 is what gives a row its mark, while options 1 shows as an unchecked row. The two rows
  // differ in both, so neither column can pass by accident.
  slide->mapFlags = 1u << 7;
  OpenLightDialogFor(l);
  EXPECT_EQ(*maps_.shown, l);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"slide.png", slide->id, true, true}, {"off.png", off->id, false, false}}));
  // No row is selected after opening, so Delete and Replace have nothing to act on.
  EXPECT_TRUE(Dimmed(223));
  EXPECT_TRUE(Dimmed(224));
  // One map on: the emission popup's texture entry is offered.
  off->options = 0;
  slide->options = 1;
  LightDialogFillMapList(LightDialog(), l);
  auto* popup = FWFindControl<Popup>(LightDialog(), 128);
  EXPECT_FALSE(popup->GetMenu()->GetItem(2)->flags & kOpDisabled);
}

TEST_F(LightMapListTest, ButtonsClicksDropsAndTheFocusReachTheMapLists) {
  LightElement* l = NewLight(kLightSpot);
  MapRecord* slide = camera_test::AddTextureMap(l, 23, "/tmp/maps/slide.png");
  OpenLightDialogFor(l);
  ActingList* box = MapListDouble::List(1182);
  ASSERT_NE(box, nullptr);
  Click(222);
  EXPECT_EQ(maps_.made, (std::vector<std::vector<std::int32_t>>{{2, 23, 1}}));
  // The selection is made on the item directly and the list is told afterwards through Act.
  // Buttons that depend on the selection are correct once those notices have run.
  box->Items().Head()->item->SetSelected(true);
  box->Act(kOutlineChecksChanged);
  box->Act(kOutlineActivated);
  EXPECT_EQ(maps_.applied, (std::vector<MapListDouble::Call>{{1, 1182}}));
  EXPECT_EQ(maps_.opened, (std::vector<Atlas::ObjectNode*>{slide}));
  EXPECT_FALSE(Dimmed(223)) << "a selected row undims Delete";
  Click(223);
  EXPECT_EQ(maps_.deleted, (std::vector<std::int32_t>{1182}));
  // The Copy command asks the list while it has the focus.
  box->Items().Head()->item->SetSelected(true);
  bool selected = false;
  // The row is selected already, but the list does not have the focus yet, so the answer is no.
  // The selection is reported once the focus has moved to the list.
  EXPECT_FALSE(LightDialogListFocus(&selected));
  LightDialog()->FocusChanged(box);
  EXPECT_TRUE(LightDialogListHasFocus());
  EXPECT_TRUE(LightDialogListFocus(&selected));
  EXPECT_TRUE(selected);
  LightDialogCopyMaps();
  EXPECT_EQ(maps_.copied, (std::vector<std::int32_t>{1182}));
  LightDialog()->FocusChanged(nullptr);
  EXPECT_FALSE(LightDialogListHasFocus());
  // Dropped maps become the light's projected maps.
  FillLightDialogList(nullptr, nullptr);
  EXPECT_EQ(maps_.added, (std::vector<std::vector<std::int32_t>>{{23, 2, 0}}));
  // The same through the list's drop target.
  ASSERT_NE(maps_.drop, nullptr);
  // Dropping on the list has to reach the map lists as the direct call did, which makes two
  // additions in all.
  maps_.drop->AddMaps(nullptr, nullptr, 1182);
  EXPECT_EQ(maps_.added.size(), 2u);
}

}  // namespace
