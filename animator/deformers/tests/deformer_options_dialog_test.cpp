// The Taper and Bend options dialogs on the headless backend.
#include <gtest/gtest.h>

#include "framework/controls/popup.h"

#include <tuple>

#include "animator/deformers/deformer_kinds.h"
#include "animator/deformers/deformer_options_dialog.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/tests/deformers_test_support.h"
#include "animator/deformers/tests/kind_cases.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/group.h"
#include "framework/headless/headless_window_system.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/window_system.h"

namespace {

using deformers_test::DeformersTest;

// Keys are queued before a dialog runs, because RunModal does not return until something closes
// it. Tests either build a dialog themselves, to look at its state on the way, or go through
// RunOptions, which sends the message that the deformer table answers with a dialog of its own.
class DeformerOptionsDialogTest : public DeformersTest {
 protected:
  void Press(std::uint16_t key) {
    ws->InjectKeyDown(key);
    ws->InjectKeyUp(key);
  }
  // The caller must have queued the closing key already, except where no dialog is expected to
  // open. The message answers 0 for OK and Cancel alike, so the outcome is read from the block's
  // changed flag.
  std::uint8_t RunOptions(std::int32_t kind, DeformerRecord& record) {
    DeformerOptionsBlock b;
    b.deformer = &record;
    EXPECT_EQ(DeformerSend(kind, nullptr, DeformMessage::kOptions, b), 0);
    return b.changed;
  }
  static std::int32_t PictureOf(FWWindow& w, std::int32_t item) {
    // A missing view and a view of another class both end up as null here and give -1, which
    // matches none of the expected picture numbers.
    auto* p = dynamic_cast<PictureBox*>(w.ViewMngr().FindViewById(item));
    return p ? p->GetPictureId() : -1;
  }
  // Setting the value does not stand in for a click, so the control is also passed to DoControl,
  // where the dialog updates its shown state and picture.
  static void Toggle(DeformerOptionsDialog& d, std::int32_t item) {
    FWSetCheckBoxValue(&d, item, !FWGetCheckBoxValue(&d, item), nullptr);
    d.DoControl(d.ViewMngr().FindViewById(item));
  }
};

TEST_F(DeformerOptionsDialogTest, BendOkKeepsTheBoxAndCancelNothing) {
  for (bool ok : {true, false}) {
    DeformerRecord record;
    DeformFWModalBend dialog;
    ASSERT_TRUE(dialog.Build(DeformFWModalBend::kLayout));
    dialog.Setup(record);
    EXPECT_EQ(PictureOf(dialog, 4), 8008);
    Toggle(dialog, DeformFWModalBend::kCentredBox);
    // The dialog works on a shown copy: the flag and picture change at once, while the record is
    // written only by OK. The Cancel pass of the loop depends on this.
    EXPECT_EQ(dialog.shownCentred(), 1);
    EXPECT_EQ(PictureOf(dialog, 4), 8009);
    Press(ok ? FWKey::kReturn : FWKey::kEscape);
    EXPECT_EQ(dialog.RunModal(), ok ? 1 : 0);
    EXPECT_EQ(record.settings.centred, ok ? 1 : 0);
  }
  // Through 'DINT': OK marks the block changed, Cancel leaves it.
  DeformerRecord record;
  // The box is already on and nothing is toggled, yet OK answers 1. The changed flag records that
  // the dialog was confirmed, not that a value differs.
  record.settings.centred = 1;
  Press(FWKey::kReturn);
  EXPECT_EQ(RunOptions(4, record), 1);
  EXPECT_EQ(record.settings.centred, 1);
  Press(FWKey::kEscape);
  EXPECT_EQ(RunOptions(4, record), 0);
}

TEST_F(DeformerOptionsDialogTest, TaperPictureFollowsBothOptions) {
  DeformerRecord record;
  // The shown icon fits smooth plus twice sine, and the picture is 8002 plus the icon. {0, 1}
  // gives icon 2 and picture 8004; switching on the first option gives 3 and 8005.
  record.settings.taper = {0, 1};
  DeformFWModalTaper dialog;
  ASSERT_TRUE(dialog.Build(DeformFWModalTaper::kLayout));
  dialog.Setup(record);
  EXPECT_EQ(dialog.shownIcon(), 2);
  EXPECT_EQ(PictureOf(dialog, 6), 8004);
  Toggle(dialog, DeformFWModalTaper::kOptionABox);
  EXPECT_EQ(dialog.shownIcon(), 3);
  EXPECT_EQ(PictureOf(dialog, 6), 8005);
  Press(FWKey::kReturn);
  EXPECT_EQ(dialog.RunModal(), 1);
  EXPECT_EQ(record.settings.taper.smooth, 1);
  EXPECT_EQ(record.settings.taper.sine, 1);
}

TEST_F(DeformerOptionsDialogTest, BulgeShowsItsProfileAndStoresIt) {
  DeformerRecord record;
  {
    DeformFWModalBulge dialog;
    ASSERT_TRUE(dialog.Build(DeformFWModalBulge::kLayout));
    dialog.Setup(record);
    EXPECT_EQ(PictureOf(dialog, 4), 8006);
    Toggle(dialog, 3);
    EXPECT_EQ(PictureOf(dialog, 4), 8007);
    Press(FWKey::kReturn);
    EXPECT_EQ(dialog.RunModal(), 1);
    EXPECT_EQ(record.settings.squared, 1);
    // The Bend's flag lies in the same settings record, so this makes sure the Bulge's check box
    // did not write there.
    EXPECT_EQ(record.settings.centred, 0);
  }
  Press(FWKey::kEscape);
  record.settings.squared = 0;
  EXPECT_EQ(RunOptions(5, record), 0);
  EXPECT_EQ(record.settings.squared, 0);
}

// Typed texts, each followed by what OK keeps: a refused text keeps the
// value the dialog showed.
TEST_F(DeformerOptionsDialogTest, WaveFieldsStoreTypedNumbersAndKeepRefusedOnes) {
  struct Case {
    const char* waves;
    const char* phase;
    double wantWaves, wantPhase;
  };
  // Three outcomes are mixed here. A negative wave count is a number and is raised to 0; "nan" and
  // the overflowing "1e999" are refused and leave the 15 and the 2.5 shown. The good field beside
  // a refused one is still stored.
  for (const Case& c : {Case{"4", "-30", 4, -30}, Case{"-3", "nan", 0, 15}, Case{"1e999", "2.5", 2.5, 2.5}}) {
    SCOPED_TRACE(c.waves);
    DeformerRecord record;
    record.settings.linearWave = {2.5, 15, 0};
    DeformFWModalWaveLinear dialog;
    ASSERT_TRUE(dialog.Build(DeformFWModalWaveLinear::kLayout));
    dialog.Setup(record);
    // The texts are set without a DoControl call, so it is OK that must read the fields.
    FWSetEditTextString(&dialog, 3, FWStr<255>(c.waves), nullptr);
    FWSetEditTextString(&dialog, 4, FWStr<255>(c.phase), nullptr);
    auto* form = dynamic_cast<RadioButtonSet*>(dialog.ViewMngr().FindViewById(6));
    ASSERT_NE(form, nullptr);
    // The radio set, unlike the texts, is reported through DoControl, and the shown form must
    // follow before the dialog closes.
    form->SetValue(1);
    dialog.DoControl(form);
    EXPECT_EQ(dialog.shown().squared, 1);
    Press(FWKey::kReturn);
    EXPECT_EQ(dialog.RunModal(), 1);
    EXPECT_EQ(record.settings.linearWave.waves, c.wantWaves);
    EXPECT_EQ(record.settings.linearWave.phase, c.wantPhase);
    EXPECT_EQ(record.settings.linearWave.squared, 1);
  }
  // Escape through the options message must leave the record's own numbers in place.
  DeformerRecord record;
  record.settings.linearWave = {2.5, 15, 0};
  Press(FWKey::kEscape);
  EXPECT_EQ(RunOptions(6, record), 0);
  EXPECT_EQ(record.settings.linearWave.waves, 2.5);

  // Counts past what the record holds stay at its ends: a wrapped -40000
  // would switch on 25536 rings, 40000 switch them off.
  for (const auto& [text, want] : std::vector<std::pair<const char*, int>>{
           {"7", 7}, {"-2", -2}, {"1e999", 3}, {"40000", 32767}, {"-40000", -32768}, {"99999999999", 32767}}) {
    DeformerRecord wave;
    wave.settings.circularWaves = 3;
    DeformFWModalWaveCircular dialog;
    ASSERT_TRUE(dialog.Build(DeformFWModalWaveCircular::kLayout));
    dialog.Setup(wave);
    FWSetEditTextString(&dialog, 3, FWStr<255>(text), nullptr);
    Press(FWKey::kReturn);
    EXPECT_EQ(dialog.RunModal(), 1);
    EXPECT_EQ(wave.settings.circularWaves, want) << text;
  }
}

TEST_F(DeformerOptionsDialogTest, StretchCapturesTheRegionAndClosesAsOK) {
  DeformRegionRecord region;
  // Minimum and maximum are equal on the second axis, so the region is flat there. The capture has
  // to widen that side, and the check below expects a thickness of 2e-5 instead of 0.
  region.settings.box.minimum = {0, 1, 0};
  region.settings.box.maximum = {8, 1, 2};
  region.settings.box.toObject.m[3][0] = 3;
  DeformerRecord record;
  record.settings.stretch.fade = 1;
  {
    DeformFWModalStretch dialog;
    ASSERT_TRUE(dialog.Build(DeformFWModalStretch::kLayout));
    // The region is supplied before the capture button is used, since the box and the matrix are
    // copied from it.
    dialog.SetRegion(&region);
    dialog.Setup(record);
    FWSetEditTextString(&dialog, 3, FWStr<255>("0.5"), nullptr);
    // No key is queued and RunModal is not called: the button alone must finish the dialog with
    // OK's result. The 0.5 typed just before has to be stored too, as it would be by OK.
    dialog.DoControl(dialog.ViewMngr().FindViewById(DeformFWModalStretch::kCaptureButton));
    EXPECT_TRUE(dialog.IsDone());
    EXPECT_EQ(dialog.GetResult(), 1);
  }
  const StretchParameters& s = record.settings.stretch;
  EXPECT_EQ(s.captured, 1);
  EXPECT_EQ(s.boxMaximum[0], 8);
  EXPECT_NEAR(s.boxMaximum[1] - s.boxMinimum[1], 2e-5, 1e-12);
  EXPECT_EQ(s.capturedMatrix.m[3][0], 3);
  EXPECT_EQ(s.fade, 0.5);
  // Cancel keeps the record.
  DeformerRecord kept;
  kept.settings.stretch.fade = 2;
  Press(FWKey::kEscape);
  EXPECT_EQ(RunOptions(8, kept), 0);
  EXPECT_EQ(kept.settings.stretch.fade, 2);
}

// Counts outside their ranges keep the value shown; numbers go in as typed.
// The octaves take the range a project reads, 1 to 16.
TEST_F(DeformerOptionsDialogTest, RingAndNoiseDialogsKeepTheirRanges) {
  // Unlike the Circular Wave's count, which is held at its ends, a count outside the range is
  // refused here: 10001 leaves the 3 rather than becoming the largest count allowed.
  for (const auto& [count, want] : std::vector<std::pair<const char*, std::uint32_t>>{
           {"12", 12}, {"0", 3}, {"10001", 3}, {"1e999", 3}}) {
    DeformerRecord record;
    record.settings.circularWave2 = {3, 0, 1, 0.5, 1, 1.5};
    DeformFWModalCircleWave_II dialog;
    ASSERT_TRUE(dialog.Build(DeformFWModalCircleWave_II::kLayout));
    dialog.Setup(record);
    EXPECT_TRUE(dialog.GetTitle() == "Circular Wave II Options");
    FWSetEditTextString(&dialog, 3, FWStr<255>(count), nullptr);
    // A valid gap is typed next to each count, so the test also shows that a refused count does
    // not hold back the other fields.
    FWSetEditTextString(&dialog, 6, FWStr<255>("0.75"), nullptr);
    Press(FWKey::kReturn);
    EXPECT_EQ(dialog.RunModal(), 1);
    EXPECT_EQ(record.settings.circularWave2.waves, want) << count;
    EXPECT_EQ(record.settings.circularWave2.gap, 0.75);
  }
  for (const auto& [octaves, frequency, wantOctaves, wantFrequency] :
       std::vector<std::tuple<const char*, const char*, std::uint32_t, double>>{
           {"16", "250", 16, 250}, {"10", "0", 10, 0}, {"17", "-1", 4, 4}, {"0", "100001", 4, 4}}) {
    DeformerRecord record;
    record.settings.runWave = {4, 4, 1, {}, {1, 1, 1}};
    DeformFWModalRunWave dialog;
    ASSERT_TRUE(dialog.Build(DeformFWModalRunWave::kLayout));
    dialog.Setup(record);
    FWSetEditTextString(&dialog, 4, FWStr<255>(octaves), nullptr);
    FWSetEditTextString(&dialog, 3, FWStr<255>(frequency), nullptr);
    // Only the second of three equal sizes is changed, which ties this field to size[1].
    FWSetEditTextString(&dialog, 10, FWStr<255>("3"), nullptr);
    Press(FWKey::kReturn);
    EXPECT_EQ(dialog.RunModal(), 1);
    EXPECT_EQ(record.settings.runWave.octaves, wantOctaves) << octaves;
    EXPECT_EQ(record.settings.runWave.scale, wantFrequency);
    EXPECT_EQ(record.settings.runWave.size[1], 3);
  }
}

// A context click on the frequency or the octaves runs a test dialog of
// its own, which takes the Escape queued before it; elsewhere the Escape
// is left for the Run Wave dialog.
TEST_F(DeformerOptionsDialogTest, RunWaveContextClicksOpenTheControlTestDialogs) {
  for (const auto& [item, opens] : std::vector<std::pair<std::int32_t, bool>>{
           {DeformFWModalRunWave::kFrequencyField, true}, {DeformFWModalRunWave::kOctavesField, true},
           {DeformFWModalRunWave::kExponentField, false}}) {
    DeformerRecord record;
    record.settings.runWave = {4, 4, 1, {}, {1, 1, 1}};
    DeformFWModalRunWave dialog;
    ASSERT_TRUE(dialog.Build(DeformFWModalRunWave::kLayout));
    dialog.Setup(record);
    // The order of the two keys decides the result. If the click opens a test dialog, that dialog
    // uses up the Escape and the Return closes Run Wave with 1; otherwise the Escape is still
    // first in the queue and RunModal answers 0.
    Press(FWKey::kEscape);
    dialog.DoControlContextClick(dialog.ViewMngr().FindViewById(item));
    // Closing the inner dialog by Escape must not close the outer one with it.
    EXPECT_FALSE(dialog.IsDone()) << item;
    Press(FWKey::kReturn);
    EXPECT_EQ(dialog.RunModal(), opens ? 1 : 0) << item;
  }
}

// Every kind's dialog through 'DINT', on settings away from the defaults:
// Cancel answers unchanged and keeps every byte, OK with nothing typed
// answers changed and keeps the values it showed.
TEST_F(DeformerOptionsDialogTest, EachKindsDialogMarksOKAndKeepsItsValues) {
  std::vector<deformers_test::KindCase> kinds = {{3, [](DeformerSettings& d) { d.taper = {1, 0}; }},
                                                 {4, [](DeformerSettings& d) { d.centred = 1; }}};
  for (const auto& k : deformers_test::KindsWithParameters())
    if (k.kind != 9 && k.kind != 10) kinds.push_back(k);
  for (const auto& k : kinds) {
    for (bool ok : {false, true}) {
      DeformerRecord record;
      record.settings.kind = static_cast<std::int16_t>(k.kind);
      k.set(record.settings);
      // The comparison is made on bytes, so a change in a field that the dialog does not show is
      // caught as well. After OK it also means that a shown number must read back from its text
      // unchanged.
      const std::vector<std::uint8_t> before = deformers_test::SettingsBytes(record.settings);
      Press(ok ? FWKey::kReturn : FWKey::kEscape);
      EXPECT_EQ(RunOptions(k.kind, record), ok ? 1 : 0) << k.kind;
      EXPECT_EQ(deformers_test::SettingsBytes(record.settings), before) << k.kind << (ok ? " OK" : " Cancel");
    }
  }
}

TEST_F(DeformerOptionsDialogTest, BonesPopupsShowAndStoreTheBlendAndThePower) {
  DeformerRecord record;
  record.settings.kind = 11;
  record.settings.bones.blendMode = 7;  // acts as 1: shown as the first entry
  record.settings.bones.blendPower = 0;
  DeformFWModalKnochen dialog;
  ASSERT_TRUE(dialog.Build(DeformFWModalKnochen::kLayout));
  dialog.Setup(record);
  // Entries count from 0 and the stored values from 1. The stored 7 and 0 have no entry of their
  // own and show the first; entries 2 and 5 chosen below are stored as 3 and 6.
  EXPECT_EQ(FWGetPopupValue(&dialog, DeformFWModalKnochen::kBlendPopup), 0);
  EXPECT_EQ(FWGetPopupValue(&dialog, DeformFWModalKnochen::kPowerPopup), 0);
  FWSetPopupValue(&dialog, DeformFWModalKnochen::kBlendPopup, 2, nullptr);
  FWSetPopupValue(&dialog, DeformFWModalKnochen::kPowerPopup, 5, nullptr);
  Press(FWKey::kReturn);
  EXPECT_EQ(dialog.RunModal(), 1);
  EXPECT_EQ(record.settings.bones.blendMode, 3);
  EXPECT_EQ(record.settings.bones.blendPower, 6);
}

TEST_F(DeformerOptionsDialogTest, TheWavePreviewFollowsFormAndPhase) {
  // 100 wide, 50 high: the middle at 25, the amplitude 23.
  const std::vector<std::int32_t> sine = LinearWavePreview({1, 0, 0}, 100, 50);
  // A width of 100 gives 99 heights, one fewer than the columns, which is why a width of 1 gives
  // an empty list further down.
  ASSERT_EQ(sine.size(), 99u);
  EXPECT_EQ(sine[0], 25);
  // Heights count downwards, so a crest has the smaller number. Column 50 of 100 is a quarter turn
  // into the half wave, where the sine is 1 and the height 25 - 23 = 2.
  EXPECT_EQ(sine[50], 25 - 23);  // the crest halfway across one half wave
  const std::vector<std::int32_t> cosine = LinearWavePreview({1, 0, 1}, 100, 50);
  EXPECT_EQ(cosine[0], 2);
  // A phase of 90 degrees starts the sine on its crest, the same height at which the cosine form
  // starts.
  EXPECT_EQ(LinearWavePreview({1, 90, 0}, 100, 50)[0], 2);
  EXPECT_TRUE(LinearWavePreview({1, 0, 0}, 1, 50).empty());
  // Half waves the field takes but the sine cannot follow (the angle runs
  // past the largest double) draw on the middle line, inside the picture.
  for (std::int32_t y : LinearWavePreview({1e308, 0, 0}, 100, 50)) {
    EXPECT_GE(y, 0);
    EXPECT_LT(y, 50);
  }
}

TEST_F(DeformerOptionsDialogTest, AMissingLayoutChangesNothing) {
  DeformFWModalBend dialog;
  EXPECT_FALSE(dialog.Build(9999));
  // With the resource file closed the Taper's layout cannot be found either. No key is queued,
  // because no dialog should get as far as waiting for one.
  CloseResourceFile(resources_);
  DeformerRecord record;
  record.settings.taper = {1, 0};
  // The message is still answered with 0, as RunOptions checks, and the block stays unchanged just
  // as after Cancel.
  EXPECT_EQ(RunOptions(3, record), 0);
  EXPECT_EQ(record.settings.taper.smooth, 1);
  // The file is opened again so that resources_ refers to an open file when the fixture is torn
  // down.
  resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
}

}  // namespace
