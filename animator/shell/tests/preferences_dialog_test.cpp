// The preferences dialog on the headless backend, built from layout 500,
// and the Edit menu's preferences and undo items.
#include "animator/shell/preferences_dialog.h"

#include <gtest/gtest.h>

#include <limits>

#include "animator/channels/channel_prefs.h"
#include "animator/channels/curves/project_time.h"
#include "animator/files/project_state.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/map_record_defaults.h"
#include "animator/scene/undo_ring.h"
#include "base/files/strm_stream.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/preferences_commands.h"
#include "animator/shell/preferences_items.h"
#include "animator/shell/prefs_file.h"
#include "animator/shell/prefs_owners.h"
#include "animator/shell/tests/menu_test_support.h"
#include "animator/shell/tests/prefs_test_support.h"
#include "animator/shell/app_command_services.h"
#include "animator/shell/app_services.h"
#include "animator/shell/app_setup.h"
#include "animator/scene/shell_services.h"
#include "animator/shell/render_preferences.h"
#include "animator/shell/tw_dialog.h"
#include "base/files/fs_folders.h"
#include "base/small_settings.h"
#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/op_menu.h"

namespace {

using namespace prefs_test;

// Drives the dialog's controls directly, without running its modal loop. The edits go to the
// dialog's working copy, seen through Edited(), and reach the program when ApplySettings is
// called; the decimal places are an exception and act at once.
class PreferencesDialogTest : public PrefsFolderTest {
 protected:
  // The change queue is emptied so that Posted() returns just what the test causes. LoadSettings
  // fills the fields from the record as it is now, so a test that changes Prefs_Record()
  // afterwards has to call it again.
  void SetUp() override {
    PrefsFolderTest::SetUp();
    new FWApp;
    ChangeQueue_Clear();
    dialog = new DFWModalPreference;
    ASSERT_TRUE(dialog->Build()) << "layout 500 is missing";
    dialog->LoadSettings();
  }
  // The folder chooser, the change queue and the project time are global and would carry over into
  // the next test. A chooser may also hold references to a test's local variables, which are gone
  // by now.
  void TearDown() override {
    Preferences_SetFolderChooser(nullptr);
    ChangeQueue_Clear();
    gProjectTime = ProjectTime();
    PrefsFolderTest::TearDown();
  }
  std::string Text(std::int32_t id) {
    FWDynamicString t;
    FWGetEditTextString(dialog, id, t);
    return t.CString();
  }
  // Setting the text does not count as an edit; handing the control to the dialog does. Range
  // checks and corrections run in that second call, so Text() afterwards gives the corrected
  // value.
  void Type(std::int32_t id, const char* text) {
    FWSetEditTextString(dialog, id, FWDynamicString(text), nullptr);
    dialog->HandleControl(dialog->ViewMngr().FindViewById(id));
  }
  void Click(std::int32_t id) { dialog->DoControl(dialog->ViewMngr().FindViewById(id)); }
  // Sets the state before sending the click, so the dialog sees the value of "on" whatever the box
  // showed before; it is no toggle.
  void Tick(std::int32_t id, bool on) {
    FWSetCheckBoxValue(dialog, id, on, nullptr);
    Click(id);
  }
  // Sends the choice even when the popup already stands at that index, as a user picking the same
  // entry again would.
  void Choose(std::int32_t id, std::int32_t index) {
    FWSetPopupValue(dialog, id, index, nullptr);
    Click(id);
  }
  // Puts a press and its release in the queue. Call it before the step that opens an alert or a
  // modal dialog, since that step does not return until it has read its key.
  void Key(std::uint16_t vk) {
    ws->InjectKeyDown(vk);
    ws->InjectKeyUp(vk);
  }
  // Empties the queue while reading it, so a second call returns just the messages posted since
  // the first.
  std::vector<ChangeMessage> Posted() {
    std::vector<ChangeMessage> out;
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) out.push_back(m);
    return out;
  }
  DFWModalPreference* dialog = nullptr;
};

TEST_F(PreferencesDialogTest, ShowsTheSettingsAndOKAppliesTheEditsWithTheirCorrections) {
  EXPECT_EQ(Text(kItemDecimals), "4");
  EXPECT_EQ(Text(127), "0.0001");
  EXPECT_EQ(Text(kItemFramesPerSecond), "30");
  EXPECT_TRUE(FWGetCheckBoxValue(dialog, 11));
  EXPECT_EQ(FWGetPopupValue(dialog, 12), 0);

  // A rate of 0 is raised to the smallest one allowed, 0.0001, and the field shows this straight
  // away, before OK.
  Type(kItemFramesPerSecond, "0");
  EXPECT_EQ(Text(kItemFramesPerSecond), "0.0001");
  Type(40, "0");
  Type(50, "0");
  Tick(6, true);
  Choose(kItemKeyCode, 5);  // code 5 also turns speed curves off
  // Choosing the key code changes another control in the dialog at once; ApplySettings then
  // carries that into speedOnNewChannels as 0.
  EXPECT_TRUE(FWGetCheckBoxValue(dialog, kItemNoSpeedCurves));
  Type(146, "20");
  EXPECT_TRUE(dialog->ApplySettings());

  const PreferencesRecord& r = Prefs_Record();
  EXPECT_EQ(gProjectTime.framesPerSecond, 0.0001);
  // The zeros typed into items 40 and 50 arrive as 1e-10, so neither the spacing nor the extent
  // can be zero. The second spacing was not touched and keeps its 100.
  EXPECT_EQ(r.grid.spacing[0], 1e-10);
  EXPECT_EQ(r.grid.spacing[1], 100);
  EXPECT_EQ(r.grid.extent, 1e-10);
  EXPECT_EQ(AnimationPrefs().allChannelsLocked, 1);
  EXPECT_EQ(AnimationPrefs().defaultInterpolation, 5);
  EXPECT_EQ(AnimationPrefs().speedOnNewChannels, 0);
  EXPECT_EQ(r.project.undoDepth, 20);
  const std::vector<ChangeMessage> posted = Posted();
  // Looks for the code anywhere in the list instead of comparing the whole list, because the other
  // edits may post messages of their own.
  const bool rateCode = std::any_of(posted.begin(), posted.end(), [](const ChangeMessage& m) {
    return m.code == kChangeSnapTime;
  });
  EXPECT_TRUE(rateCode);
}

TEST_F(PreferencesDialogTest, ANumberOutOfRangeAsksNamingTheFieldAndCancelPutsThePreviousValueBack) {
  FWDynamicString name;
  DFWModalPreference::FieldName(kItemDecimals, name);
  EXPECT_STREQ(name.CString(), "Decimal places");
  // The alert opens inside Type() and waits for a key, so its Escape has to be in the queue
  // beforehand.
  Key(FWKey::kEscape);  // the range alert's cancel
  Type(kItemDecimals, "13");
  EXPECT_EQ(Text(kItemDecimals), "4");
  // The refused 13 must be gone from all three places: the field, the working copy and the number
  // of places the framework is using.
  EXPECT_EQ(dialog->Edited().numbers.decimals, 4);
  EXPECT_EQ(FWGetDecimalPlaces(), 4);
}

TEST_F(PreferencesDialogTest, TheDecimalsPostCode16AndTheNumberFieldsShowThem) {
  Type(kItemDecimals, "2");
  // No ApplySettings comes before this: changing the places posts its message and takes effect
  // while the dialog is still open.
  const std::vector<ChangeMessage> posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].code, kChangeShowInEditor);
  EXPECT_EQ(posted[0].object, nullptr);
  EXPECT_EQ(posted[0].mask, 0x7FFFF0FFu);
  EXPECT_EQ(FWGetDecimalPlaces(), 2);
  EXPECT_EQ(Text(127), "0");     // 0.0001
  // Trailing zeros are dropped: with two places this reads "0.1", not "0.10", and 0.0001 above
  // rounds to a plain "0".
  EXPECT_EQ(Text(149), "0.1");
  EXPECT_EQ(Text(31), "0.03");
}

TEST_F(PreferencesDialogTest, CancelAppliesNothing) {
  // A copy taken before the edits, so the whole record can be compared afterwards and not just the
  // fields touched here.
  const PreferencesRecord before = Prefs_Record();
  Type(kItemDecimals, "2");
  Type(4, "7");
  Tick(141, false);
  Type(kItemFramesPerSecond, "24");
  dialog->CancelSettings();
  EXPECT_TRUE(Prefs_Record() == before);
  // The 2 was already in use when it was typed, so cancelling has to put the 4 back actively;
  // dropping the working copy would not be enough.
  EXPECT_EQ(FWGetDecimalPlaces(), 4);
  EXPECT_EQ(gProjectTime.framesPerSecond, 30);

  // The whole run: Escape ends it and nothing is kept.
  Key(FWKey::kEscape);
  // The run reads the Escape queued just before; without it the modal loop would have no key to
  // end on.
  EXPECT_FALSE(Preferences_Run());
  EXPECT_TRUE(Prefs_Record() == before);
}

TEST_F(PreferencesDialogTest, DefaultsWithF1HeldKeepTheValuesButResetThePlacesAndTheFontSize) {
  // A second window whose bounds are saved at 40, 40 and which is then moved to 300, 300, so that
  // it no longer stands where it was saved. The check on its position further down shows that
  // Defaults settled this.
  auto* other = new TWDialog(403, 0);
  other->CreateInRect(nullptr, FWRect(40, 40, 240, 140));
  other->SaveBounds();
  other->MoveTo(300, 300);
  Prefs_Record().numbers.decimals = 7;
  // Gives the icons something other than their defaults. They are not among the values that F1
  // protects and must come back as PrefsIcons{}.
  Prefs_Record().icons.groups[0] = {1, 1, 1, 1};
  Prefs_ApplyRecord();
  SaveMinimumFontSize(false, 14);
  dialog->LoadSettings();

  // The key has to be down while the click is being handled, so the release is injected after it.
  ws->InjectKeyDown(FWKey::kF1);
  Click(kItemDefaults);
  ws->InjectKeyUp(FWKey::kF1);
  ASSERT_EQ(alerts.yesNoQuestions.size(), 1u);
  EXPECT_EQ(Prefs_Record().numbers.decimals, 7);
  EXPECT_EQ(Text(kItemDecimals), "7");
  EXPECT_EQ(Prefs_Record().icons, PrefsIcons{});
  bool flag = false;
  std::uint8_t size = 0;
  LoadMinimumFontSize(flag, size);
  EXPECT_TRUE(flag);
  EXPECT_EQ(size, 9);
  std::int32_t h = 0, v = 0;
  other->GetPosition(h, v);
  EXPECT_FALSE(other->PositionDiffers(h, v));

  // Without F1 the values go back to their defaults too; declined, nothing.
  alerts.yes = false;
  Click(kItemDefaults);
  // The question was declined, so the 7 set at the start of the test survives a click without F1.
  EXPECT_EQ(Prefs_Record().numbers.decimals, 7);
  alerts.yes = true;
  Click(kItemDefaults);
  EXPECT_EQ(Prefs_Record().numbers.decimals, 4);
  EXPECT_EQ(Text(kItemDecimals), "4");
}

TEST_F(PreferencesDialogTest, ThePresetPopupSetsItsItemsAndShowsTheOneTheyMatch) {
  Choose(kItemPreset, 1);
  // Refers to the dialog's working copy, so the later checks through it see each following edit
  // without fetching it again.
  const PreferencesRecord& e = dialog->Edited();
  EXPECT_EQ(e.viewDisplay.displayMode, 3);
  EXPECT_EQ(e.redraw.interruptTime, 0.5);
  EXPECT_EQ(FWGetPopupValue(dialog, kItemPreset), 1);
  // Touching one of its items keeps preset 1 while they still match.
  Tick(18, true);
  EXPECT_EQ(FWGetPopupValue(dialog, kItemPreset), 1);
  Tick(19, false);
  // Index 0 stands for no matching preset: one item that differs is enough to leave preset 1.
  EXPECT_EQ(FWGetPopupValue(dialog, kItemPreset), 0);
  Choose(kItemPreset, 2);
  EXPECT_EQ(e.viewDisplay.displayMode, 9);
  // Typing into a field breaks the match in the same way as ticking a box; 0.01 is not the
  // interrupt time of preset 2.
  Type(kItemInterruptTime, "0.01");
  EXPECT_EQ(FWGetPopupValue(dialog, kItemPreset), 0);
}

TEST_F(PreferencesDialogTest, TheSearchPathListEditsTheKindShown) {
  Choose(kItemPathKind, kSearchPlugIns);
  ListBox* list = dynamic_cast<ListBox*>(dialog->ViewMngr().FindViewById(kItemPathList));
  ASSERT_NE(list, nullptr);
  // Asserted because the next line reads row 1, which needs at least two rows.
  ASSERT_EQ(list->Items().Count(), 2);
  EXPECT_STREQ(list->GetItem(1)->GetText().CString(), "{Animator}TW Sockets");

  // No project open: asking for base 1 asks for a project folder; declined,
  // the entry keeps its base.
  list->SelectItem(1);
  // Selecting a row in code does not reach the dialog; this click makes it take the row up, so
  // that the base popup acts on that entry.
  Click(kItemPathList);
  alerts.yes = false;
  Choose(kItemPathBase, kSearchBaseProject);
  EXPECT_EQ(dialog->Edited().searchPaths.Entries(kSearchPlugIns)[1].base, kSearchBaseProgram);
  EXPECT_EQ(FWGetPopupValue(dialog, kItemPathBase), kSearchBaseProgram);
  EXPECT_EQ(alerts.yesNoQuestions.size(), 1u);

  // Add puts the chosen folder after the selected row; Remove takes rows out.
  Preferences_SetFolderChooser([](const Atlas::FS_Locator&, const FWString&, Atlas::FS_Locator& out) {
    out.SetFromPath("/opt/plugins");
    return true;
  });
  // Leaves row 0 as the sole selection, so the new folder has to land at index 1, between the two
  // rows already there.
  list->ClearSelection();
  list->SelectItem(0);
  Click(kItemPathAdd);
  // Refers to the working copy's own list, so the size read after Remove below is the current one.
  const auto& entries = dialog->Edited().searchPaths.Entries(kSearchPlugIns);
  ASSERT_EQ(entries.size(), 3u);
  FWDynamicString t;
  entries[1].GetText(t);
  EXPECT_STREQ(t.CString(), "/opt/plugins");
  // The added row is now the selected one, which is why Remove can follow without another
  // selection and takes out just that row.
  EXPECT_EQ(list->GetFirstSelectedIndex(), 1);
  Click(kItemPathRemove);
  EXPECT_EQ(entries.size(), 2u);

  // OK makes the dialog's search paths the program's.
  dialog->ApplySettings();
  EXPECT_TRUE(SearchPaths_Global() == dialog->Edited().searchPaths);
}

TEST_F(PreferencesDialogTest, TheRenderItemsAndOutputFoldersReachTheRenderHandOff) {
  // The program's folder is where both output folders start.
  const std::filesystem::path programs = Folder().parent_path() / "renderer";
  // The order matters: the defaults take both output folders from the registered programs folder,
  // so it is registered before Prefs_SetDefaults. The dialog was loaded in SetUp with the earlier
  // values and has to load again.
  std::filesystem::create_directories(programs);
  Atlas::FS_RegisterFolder(kFolderPrograms, Atlas::FS_Locator(programs.c_str()));
  Prefs_SetDefaults();
  Prefs_InstallRenderPreferences();
  dialog->LoadSettings();
  RenderPreferenceServices* source = RenderPreferenceSource::Get();
  ASSERT_NE(source, nullptr);
  {
    const RenderPreferences p = source->GetRenderPreferences();
    EXPECT_EQ(p.renderValue, 255);
    EXPECT_EQ(p.viewFactor, 1.0f);
    // The location mode is the popup's index plus one: index 1 is mode 2 here, and the choices 2
    // and 3 made below arrive as modes 3 and 4.
    EXPECT_EQ(p.locationMode1, 2);
    EXPECT_EQ(p.locationMode2, 2);
    EXPECT_EQ(p.userFolder1.PathString(), programs.string());
    EXPECT_EQ(FWGetPopupValue(dialog, kItemOutputFolder1), 1);
  }

  Tick(85, true);
  Tick(87, true);
  Type(91, "17");
  Type(92, "0.5");
  Choose(kItemOutputFolder1, 2);  // the project folder
  // The last entry asks for the folder; cancelled, the popup goes back.
  int asked = 0;
  std::string prompt;
  // Answers differently by turn: the first call is a cancel, the second returns a folder. It holds
  // references to the two locals above, which is why TearDown removes it.
  Preferences_SetFolderChooser([&](const Atlas::FS_Locator&, const FWString& text, Atlas::FS_Locator& out) {
    prompt = text.CString();
    if (++asked == 1) return false;
    out.SetFromPath("/srv/renders");
    return true;
  });
  Choose(kItemOutputFolder2, 3);
  // Back at the entry chosen before, not left on the one whose folder was never given.
  EXPECT_EQ(FWGetPopupValue(dialog, kItemOutputFolder2), 1);
  EXPECT_EQ(prompt, "Choose the folder for rendered movies:");
  // The same entry once more; now the chooser returns a folder, which becomes userFolder2 after
  // OK.
  Choose(kItemOutputFolder2, 3);
  EXPECT_EQ(asked, 2);
  // Nothing reaches the hand-off before OK.
  EXPECT_EQ(source->GetRenderPreferences().renderValue, 255);

  EXPECT_TRUE(dialog->ApplySettings());
  const RenderPreferences p = source->GetRenderPreferences();
  // The two boxes ticked above set bits 0 and 2.
  EXPECT_EQ(p.preferenceBits, 0b101u);
  EXPECT_EQ(p.optionWord, 0b101u);
  EXPECT_EQ(p.renderValue, 17);
  EXPECT_EQ(p.viewFactor, 0.5f);
  EXPECT_EQ(p.locationMode1, 3);
  EXPECT_EQ(p.locationMode2, 4);
  EXPECT_EQ(p.userFolder2.PathString(), "/srv/renders");
  EXPECT_EQ(p.userFolder1.PathString(), programs.string());
  // The source is global and would otherwise stay installed for the tests that follow.
  RenderPreferenceSource::Install(nullptr);
}

TEST_F(PreferencesDialogTest, TheHierarchyItemsReachNewElementsOnOK) {
  ShellServices_Install();
  EXPECT_EQ(Shell::Get()->NewGroupDefaults().hierarchyWord, 1u);
  // The word starts as 1, bit 0 set, so this box starts out unticked. Ticking it clears bit 0, and
  // item 109 then sets bit 6: 1 becomes 0, then 64.
  Tick(108, true);  // ticked when bit 0 is clear
  Tick(109, true);  // bit 6
  // Still the old word, as ticking alone changes nothing outside the dialog.
  EXPECT_EQ(Shell::Get()->NewGroupDefaults().hierarchyWord, 1u);
  dialog->ApplySettings();
  EXPECT_EQ(Shell::Get()->NewGroupDefaults().hierarchyWord, 1u << 6);
  // ShellServices_Install also puts the app commands and the render preferences in place, so the
  // three are removed together.
  Shell::Install(nullptr);
  AppCommands::Install(nullptr);
  RenderPreferenceSource::Install(nullptr);
}

// Items 120 and 121 are the repeat modes new maps start with; a mode out of
// range from a damaged file keeps the one in force.
TEST_F(PreferencesDialogTest, TheRepeatItemsReachNewMapsOnOK) {
  // The map defaults are global and TearDown does not reset them, so the test keeps a copy and
  // writes it back at the end.
  const MapRecordDefaults saved = MapRecord_Defaults();
  Choose(120, 1);
  Choose(121, 2);
  EXPECT_EQ(MapRecord_Defaults().repeatH, saved.repeatH);
  dialog->ApplySettings();
  EXPECT_EQ(MapRecord_Defaults().repeatH, 1);
  EXPECT_EQ(MapRecord_Defaults().repeatV, 2);
  // One mode too high and one too low, so both ends of the range are tried. The 1 and 2 applied
  // before must remain in force.
  Prefs_Record().objects.choice1 = 7;
  Prefs_Record().objects.choice2 = -1;
  Prefs_ApplyRecord();
  EXPECT_EQ(MapRecord_Defaults().repeatH, 1);
  EXPECT_EQ(MapRecord_Defaults().repeatV, 2);
  MapRecord_Defaults() = saved;
}

// Items 123 and 122 switch the automatic bump scale of older maps on and
// give its factor; a factor that is no number keeps the one in force.
TEST_F(PreferencesDialogTest, TheBumpScaleItemsReachTheMapsReadFromOlderFiles) {
  const MapRecordDefaults saved = MapRecord_Defaults();
  Tick(123, true);
  Type(122, "2.5");
  dialog->ApplySettings();
  EXPECT_TRUE(MapRecord_Defaults().autoBumpScale);
  EXPECT_DOUBLE_EQ(MapRecord_Defaults().bumpScaleFactor, 2.5);
  // Goes past the dialog straight into the record, as a damaged file could. The factor stays at
  // 2.5 because a value that is no number is skipped.
  Prefs_Record().objects.real = std::numeric_limits<float>::quiet_NaN();
  Prefs_ApplyRecord();
  EXPECT_DOUBLE_EQ(MapRecord_Defaults().bumpScaleFactor, 2.5);
  // The record still holds the unusable factor, yet the switch is taken over: the two are applied
  // independently.
  Prefs_Record().objects.flagA = false;
  Prefs_ApplyRecord();
  EXPECT_FALSE(MapRecord_Defaults().autoBumpScale);
  MapRecord_Defaults() = saved;
}

// Item 27 is the camera-view tracking preference a drag elsewhere asks for;
// it is on by default.
TEST_F(PreferencesDialogTest, TheInteractiveRedrawItemDecidesWhetherTheCameraViewFollowsDrags) {
  ShellServices_Install();
  EXPECT_TRUE(Shell::Get()->DragRedrawsCameraView());
  Tick(27, false);
  dialog->ApplySettings();
  EXPECT_FALSE(Shell::Get()->DragRedrawsCameraView());
  // Ticked again to show that the setting follows the box both ways and does not merely switch
  // off.
  Tick(27, true);
  dialog->ApplySettings();
  EXPECT_TRUE(Shell::Get()->DragRedrawsCameraView());
  Shell::Install(nullptr);
  AppCommands::Install(nullptr);
  RenderPreferenceSource::Install(nullptr);
}

// Numbers no field type holds are held to its range, not converted out of it.
TEST_F(PreferencesDialogTest, NumbersBeyondAFieldsTypeAreHeldToIt) {
  // Converting 40000 to 16 bits would wrap to a negative number; it is held to 32767, and the
  // field shows that too.
  Type(1153, "40000");    // a 16-bit level
  Type(28, "-2147483648");  // shown as the stored value + 1
  Type(122, "1e300");     // a single-precision real
  EXPECT_EQ(dialog->Edited().imageDisplay.level, 32767);
  EXPECT_EQ(Text(1153), "32767");
  // The field shows the stored value plus one, so the number typed would be stored as -2147483649,
  // one below what 32 bits hold. It stops at the minimum.
  EXPECT_EQ(dialog->Edited().keys.keyInt1, std::numeric_limits<std::int32_t>::min());
  // 1e300 is far above the largest single-precision value, about 3.4e38, and would otherwise
  // become infinity.
  EXPECT_EQ(dialog->Edited().objects.real, std::numeric_limits<float>::max());

  // A file's largest key integer 1 shows as the largest number the field holds.
  Prefs_Record().keys.keyInt1 = std::numeric_limits<std::int32_t>::max();
  Prefs_ApplyRecord();
  dialog->LoadSettings();
  // The same offset at the other end: 2147483647 plus one does not fit either, so the field shows
  // the maximum itself.
  EXPECT_EQ(Text(28), "2147483647");
}

// Reaches the preferences through the Edit menu's commands and builds no dialog beforehand; a test
// that opens one has to queue the key that closes it.
class PreferencesMenuTest : public PrefsFolderTest {
 protected:
  void SetUp() override {
    PrefsFolderTest::SetUp();
    shell_test::ProgramMenus_Install(&state);
    PreferencesMenu_Install();
  }
  void TearDown() override {
    shell_test::ProgramMenus_Remove();
    PrefsFolderTest::TearDown();
  }
  shell_test::MenuStateDouble state;
};

TEST_F(PreferencesMenuTest, BothItemsAreEnabledAndTheResetWritesTheDefaults) {
  EXPECT_NE(App_FindEnabledCommand(kMenuEdit, kEditItemPreferences), nullptr);
  EXPECT_NE(App_FindEnabledCommand(kMenuEdit, kEditItemResetPreferences), nullptr);
  EXPECT_EQ(App_FindEnabledCommand(kMenuEdit, 1), nullptr);  // the rest keeps its resource state

  Prefs_Record().numbers.decimals = 9;
  alerts.yes = false;
  PreferencesMenu_Command(kEditItemResetPreferences);
  EXPECT_EQ(Prefs_Record().numbers.decimals, 9);
  // Declining leaves the disk alone as well: no preferences file has been created.
  EXPECT_FALSE(std::filesystem::exists(Current()));
  alerts.yes = true;
  PreferencesMenu_Command(kEditItemResetPreferences);
  EXPECT_EQ(Prefs_Record().numbers.decimals, 4);
  // The reset writes the file at once, without a dialog or an OK, and it holds exactly what a
  // default record gives.
  EXPECT_EQ(Contents(Current()), Written(PreferencesRecord{}));
}

TEST_F(PreferencesMenuTest, OKThatCannotSaveSaysSoNamingTheFile) {
  // Puts a folder where the preferences file belongs. The entry inside keeps it from being empty,
  // so it cannot simply be replaced by a file.
  std::filesystem::create_directories(Current() / "in the way");
  // Queued ahead because the command below runs the dialog and returns once Return has pressed OK.
  ws->InjectKeyDown(FWKey::kReturn);
  ws->InjectKeyUp(FWKey::kReturn);
  PreferencesMenu_Command(kEditItemPreferences);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_NE(alerts.alerts[0].second.find("could not be saved"), std::string::npos) << alerts.alerts[0].second;
  EXPECT_NE(alerts.alerts[0].second.find(Current().string()), std::string::npos) << alerts.alerts[0].second;
  EXPECT_TRUE(std::filesystem::is_directory(Current()));
}

// Undo is offered only with a project open and a step to undo, and undoes
// the newest step.
TEST_F(PreferencesMenuTest, UndoIsOfferedWithAProjectAndAStepAndUndoesTheNewestStep) {
  constexpr std::uint16_t kKind = 900;
  Undo_CreateRing(4);
  std::vector<std::uint32_t> replayed;
  // The replayer gets a whole step and walks its records. Each callback must read exactly what was
  // written for the record, here one 32-bit value.
  Undo_SetStepReplayer([&](Atlas::Strm_Stream& stream, std::int32_t length) {
    Undo_WalkStep(stream, length, [&](std::uint16_t) { replayed.push_back(Atlas::Strm_Read32Native(stream)); });
  });
  // Cleans up when the test returns early on a failed assertion too. Declared after "replayed", it
  // is destroyed first, so the replayer is gone before the vector it refers to.
  struct Reset {
    ~Reset() {
      Project_State() = ProjectState();
      Undo_SetStepReplayer(nullptr);
      Undo_DestroyRing();
    }
  } reset;
  for (std::uint32_t value : {1u, 2u}) {
    // Each value gets a step of its own, so one Undo replays one value. The record is finished
    // before its step is closed.
    Undo_BeginStep();
    UndoRecordWriter record(kKind);
    ASSERT_TRUE(record.Active());
    Atlas::Strm_Write32Native(record.Stream(), value);
    record.Finish();
    Undo_EndStep();
  }
  // Two steps are waiting at this point, so the missing project alone keeps the item dimmed.
  EXPECT_EQ(App_FindEnabledCommand(kMenuEdit, kEditItemUndo), nullptr) << "no project";
  Project_State().open = true;
  for (std::uint32_t newest : {2u, 1u}) {
    // Looked up again for each round, because whether the item is enabled depends on the steps
    // still left: 2 is undone first, then 1, and after that the item is dimmed.
    FWUserOp* undo = App_FindEnabledCommand(kMenuEdit, kEditItemUndo);
    ASSERT_NE(undo, nullptr) << newest;
    App_RunMenuCommand(undo);
    ASSERT_FALSE(replayed.empty());
    EXPECT_EQ(replayed.back(), newest);
  }
  EXPECT_EQ(replayed.size(), 2u);
  EXPECT_EQ(App_FindEnabledCommand(kMenuEdit, kEditItemUndo), nullptr) << "nothing left to undo";
}

}  // namespace
