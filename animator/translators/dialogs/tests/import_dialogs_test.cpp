/*
 * Drives the import dialogs without a user: a test builds a dialog, sets its controls by item
 * number, queues Return or Escape with Press() and then runs it or calls a handler directly.
 * KeyTaken() tells whether a dialog or alert consumed the queued key, which is how the tests prove
 * that something was shown or not. Import settings, the report list and the installed runner and
 * chooser are global, so tests set or clear the ones they depend on. Preset tests work on real
 * files in the fixture's folder.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "animator/translators/dialogs/import_art_dialog.h"
#include "animator/translators/dialogs/import_options_dialog.h"
#include "animator/translators/dialogs/import_preset_dialog.h"
#include "animator/translators/dialogs/import_presets.h"
#include "animator/translators/dialogs/import_report_dialog.h"
#include "animator/translators/dialogs/tests/import_dialogs_test_support.h"
#include "animator/translators/mesh/import_pipeline.h"
#include "animator/translators/model_road.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/popup.h"
#include "framework/controls/slider.h"
#include "framework/controls/static_text.h"
#include "framework/headless/headless_window_system.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"

namespace fs = std::filesystem;

namespace {

using OptionsDialog = ImportDialogsTest;
using ReportDialog = ImportDialogsTest;
using PresetDialog = ImportDialogsTest;
using ArtDialog = ImportDialogsTest;

// A missing popup, menu or entry also gives false, so the tests that expect a disabled entry check
// entry 1 of the same popup as enabled too.
bool EntryEnabled(FWWindow& dialog, std::int32_t popup, std::int32_t entry) {
  auto* p = FWFindControl<Popup>(&dialog, popup);
  FWUserOp* item = p && p->GetMenu() ? p->GetMenu()->GetItem(entry) : nullptr;
  return item && !(item->flags & kOpDisabled);
}

// The row texts from top to bottom, so a comparison checks the order as well as the content.
std::vector<std::string> Rows(ListBox& list) {
  std::vector<std::string> out;
  for (ListNode<ListBoxItem>* n = list.Items().Head(); n; n = n->next)
    out.emplace_back(n->item->GetText().Data(), n->item->GetText().Length());
  return out;
}

std::string Text(FWWindow& w, std::int32_t item) {
  const FWString& t = FWGetStaticText(&w, item);
  return std::string(t.Data(), t.Length());
}

TEST_F(OptionsDialog, TheDestinationFileIsOfferedForOneFileOnly) {
  // One file and several: entry 2 of popup 21 names a single destination file, so it must be
  // disabled for three files, while the folder entry stays enabled for both.
  for (int files : {1, 3}) {
    MeshImportOptions o;
    DImportOptionsDialog dialog(o);
    ASSERT_TRUE(dialog.Build(files));
    EXPECT_EQ(EntryEnabled(dialog, 21, 2), files == 1) << files;
    EXPECT_TRUE(EntryEnabled(dialog, 21, 1));
    const FWString& title = dialog.GetTitle();
    EXPECT_EQ(std::string(title.Data(), title.Length()),
              files == 1 ? "Import Options (chair.obj)" : "Import Options (3 files)");
  }
}

TEST_F(OptionsDialog, OkTakesTheControlsAndCancelLeavesTheOptions) {
  for (bool ok : {true, false}) {
    MeshImportOptions o;
    // Set before the dialog is built and not edited afterwards; it must show in popup 14 and come
    // through both OK and Cancel as 2.
    o.SeparateMode = 2;
    DImportOptionsDialog dialog(o);
    ASSERT_TRUE(dialog.Build(1));
    EXPECT_EQ(FWGetPopupValue(&dialog, 14), 2);
    FWSetEditTextFloat(&dialog, 6, 3.5f, nullptr);
    FWSetPopupValue(&dialog, 8, 2, nullptr);
    dialog.CheckList()->GetItem(4)->SetChecked(false);  // Fix Wind Order
    // The key is queued before RunModal(), which then takes it and returns.
    Press(ok ? FWKey::kReturn : FWKey::kEscape);
    EXPECT_EQ(dialog.RunModal() != 0, ok);
    EXPECT_EQ(o.Scale, ok ? 3.5f : 1.0f);
    EXPECT_EQ(o.ExchangeAxis, ok ? 2 : 0);
    // The check is on by default and was cleared above, so it is off after OK and still on after
    // Cancel.
    EXPECT_EQ(o.Chk_FixWind, !ok);
    EXPECT_EQ(o.SeparateMode, 2);
  }
}

TEST_F(OptionsDialog, ALoadedPresetShowsButTheOptionsChangeOnlyOnOk) {
  MeshImportOptions o;
  // Replaces the preset dialog with a runner that changes two values and reports a loaded preset.
  // What it receives are the values shown, not the caller's options.
  ImportOptions_SetPresetRunner([](MeshImportOptions& shown) {
    shown.Scale = 9;
    shown.HierarchyMode = 2;
    return true;
  });
  DImportOptionsDialog dialog(o);
  ASSERT_TRUE(dialog.Build(1));
  dialog.ShowPresets();
  // The runner is global, so it is removed as soon as it has been used and cannot reach a later
  // test.
  ImportOptions_SetPresetRunner(nullptr);
  EXPECT_EQ(FWGetEditTextFloat(&dialog, 6), 9);
  EXPECT_EQ(FWGetPopupValue(&dialog, 15), 2);
  EXPECT_EQ(o.Scale, 1.0f);  // not yet
  Press(FWKey::kEscape);
  EXPECT_EQ(dialog.RunModal(), 0);
  EXPECT_EQ(o.Scale, 1.0f);
  EXPECT_EQ(o.HierarchyMode, 0);
}

TEST_F(OptionsDialog, TheFolderEntryFollowsTheChooser) {
  const fs::path out = PresetFolder() / "out";
  fs::create_directories(out);
  for (bool chosen : {false, true}) {
    // Cleared in each round so that a true value at the end can only come from this round's
    // choice.
    BabelLib::ImportSettingsGet().customPathOn = false;
    ImportOptions_SetFolderChooser([&](const Atlas::FS_Locator&, const char* prompt, Atlas::FS_Locator& result) {
      EXPECT_STREQ(prompt, "Select a Folder to write FACT");
      // The result is filled in for a cancelled choice too, so that only the returned flag can
      // decide whether the folder is used.
      result = Atlas::FS_Locator(out.string().c_str());
      return chosen;
    });
    MeshImportOptions o;
    DImportOptionsDialog dialog(o);
    ASSERT_TRUE(dialog.Build(1));
    FWSetPopupValue(&dialog, 21, 1, nullptr);  // the user picks "A folder..."
    ChooseFactOutput(&dialog, 21);
    // A cancelled chooser must put the popup back on entry 0, though the user had already picked
    // entry 1.
    EXPECT_EQ(FWGetPopupValue(&dialog, 21), chosen ? 1 : 0);
    EXPECT_EQ(BabelLib::ImportSettingsGet().customPathOn, chosen);
  }
  ImportOptions_SetFolderChooser(nullptr);
  // The accepted round runs last, so its folder is what the settings hold here.
  EXPECT_EQ(BabelLib::ImportSettingsGet().customPathFolder.PathString(), out.string());
}

Slider& FlatnessSlider(FWWindow& dialog) {
  auto* slider = FWFindControl<Slider>(&dialog, 7);
  EXPECT_NE(slider, nullptr);
  return *slider;
}

// The kinds the importer leaves out, one row each as given, under the
// translators' note; Return goes on, Escape stops the import.
TEST_F(ArtDialog, LeftOutArtIsListedUnderItsNote) {
  for (bool ok : {true, false}) {
    // A plain modal dialog is enough, as the builder fills it and hands back its list.
    FWModalDialog dialog;
    ListBox* list = BuildIgnoredArtDialog(dialog, {"Text Object", "Image"});
    ASSERT_NE(list, nullptr);
    std::vector<std::string> rows;
    ListTraversal<ListBoxItem> walk(&list->Items());
    for (ListBoxItem* item = walk.First(); item; item = walk.Next())
      rows.emplace_back(item->GetText().Data(), item->GetText().Length());
    EXPECT_EQ(rows, (std::vector<std::string>{"Text Object", "Image"}));
    const FWString& note = FWGetStaticText(&dialog, 4);
    EXPECT_EQ(std::string(note.Data(), note.Length()),
              "This file contains items that cannot be imported. They will be left out.");
    Press(ok ? FWKey::kReturn : FWKey::kEscape);
    EXPECT_EQ(dialog.RunModal() != 0, ok);
  }
}

TEST_F(ArtDialog, OpeningShowsTheRecord) {
  struct Case {
    int files;
    float scale, flatness;
    int hierarchy;
    bool customPath;
  };
  // The cases cover both ends of the custom path switch, one and several files and the three
  // hierarchy modes. A flatness of 0.37 is no round step, so rounding in the field or the slider
  // would show.
  for (const Case& c : {Case{1, 2.5f, 0.25f, 0, false}, Case{3, 0.5f, 0.75f, 1, true}, Case{1, 1, 1, 2, false},
                        Case{1, 1, 0.5f, 0, false}, Case{1, 1, 0.37f, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.files << " files, flatness " << c.flatness << ", mode " << c.hierarchy);
    // The destination is read from the global settings, not from the options record.
    BabelLib::ImportSettingsGet().customPathOn = c.customPath;
    MeshImportOptions o;
    o.Scale = c.scale;
    o.artFlatness = c.flatness;
    o.HierarchyMode = c.hierarchy;
    DImportAIDialog dialog(o);
    ASSERT_TRUE(dialog.Build(c.files));
    const FWString& title = dialog.GetTitle();
    EXPECT_EQ(std::string(title.Data(), title.Length()),
              c.files == 1 ? "Import Options (chair.obj)" : "Import Options (3 files)");
    EXPECT_FLOAT_EQ(FWGetEditTextFloat(&dialog, 6), c.scale);
    EXPECT_FLOAT_EQ(FWGetEditTextFloat(&dialog, 8), c.flatness);
    Slider& slider = FlatnessSlider(dialog);
    EXPECT_EQ(slider.GetMinimum(), 0.0f);
    EXPECT_EQ(slider.GetMaximum(), 1.0f);
    EXPECT_FLOAT_EQ(slider.GetValue(), c.flatness);
    // Modes 1 and 2 both show as a ticked box; only 0 leaves it clear.
    EXPECT_EQ(FWGetCheckBoxValue(&dialog, 11), c.hierarchy != 0);
    EXPECT_EQ(FWGetPopupValue(&dialog, 12), c.customPath ? 1 : 0);
    EXPECT_EQ(EntryEnabled(dialog, 12, 2), c.files == 1);
    EXPECT_TRUE(EntryEnabled(dialog, 12, 1));
  }
}

TEST_F(ArtDialog, TheSliderWritesTheFieldAndTheFieldMovesTheSlider) {
  MeshImportOptions o;
  DImportAIDialog dialog(o);
  ASSERT_TRUE(dialog.Build(1));
  Slider& slider = FlatnessSlider(dialog);
  slider.SetValue(0.3f);
  // The test sends the notification itself after setting the value, and the dialog copies the
  // slider to the field in answer.
  slider.NotifyControl(0);  // as the slider reports a move
  EXPECT_FLOAT_EQ(FWGetEditTextFloat(&dialog, 8), 0.3f);
  // Still the default of 0.5: moving the slider changes what is shown, and the record waits for
  // OK.
  EXPECT_EQ(o.artFlatness, 0.5f);

  auto* field = FWFindControl<EditText>(&dialog, 8);
  ASSERT_NE(field, nullptr);
  FWSetEditTextString(&dialog, 8, FWDynamicString("0.75"), nullptr);
  field->NotifyControl(0);  // as the field reports an edit
  // The same link in the other direction: the edited text moves the slider.
  EXPECT_FLOAT_EQ(slider.GetValue(), 0.75f);
  // A value past the range holds the slider at its end.
  FWSetEditTextString(&dialog, 8, FWDynamicString("1.5"), nullptr);
  field->NotifyControl(0);
  EXPECT_FLOAT_EQ(slider.GetValue(), 1.0f);
  // Back inside the range before OK, so the final checks are about an ordinary value.
  FWSetEditTextString(&dialog, 8, FWDynamicString("0.75"), nullptr);
  field->NotifyControl(0);
  Press(FWKey::kReturn);
  ASSERT_NE(dialog.RunModal(), 0);
  EXPECT_FLOAT_EQ(slider.GetValue(), 0.75f);
  EXPECT_FLOAT_EQ(o.artFlatness, 0.75f);
}

// The merge box has two states and the mode three, so OK writes 2 when ticked and 0 when clear. A
// record that held 1 changes on OK either way, while Cancel keeps it.
TEST_F(ArtDialog, OkTakesScaleFlatnessAndMergingAndCancelLeavesTheRecord) {
  struct Case {
    bool ok;
    int hierarchy;
    bool merge;
  };
  for (const Case& c : {Case{true, 0, true}, Case{true, 1, false}, Case{true, 1, true}, Case{false, 0, true},
                        Case{false, 1, false}}) {
    SCOPED_TRACE(testing::Message() << c.ok << c.hierarchy << c.merge);
    MeshImportOptions o;
    o.HierarchyMode = c.hierarchy;
    // Differs from the values edited below and must survive both OK and Cancel.
    o.SmoothAngle = 30;
    DImportAIDialog dialog(o);
    ASSERT_TRUE(dialog.Build(1));
    FWSetEditTextFloat(&dialog, 6, 4.5f, nullptr);
    FWSetEditTextFloat(&dialog, 8, 0.125f, nullptr);
    FWSetCheckBoxValue(&dialog, 11, c.merge, nullptr);
    Press(c.ok ? FWKey::kReturn : FWKey::kEscape);
    EXPECT_EQ(dialog.RunModal() != 0, c.ok);
    EXPECT_EQ(o.Scale, c.ok ? 4.5f : 1.0f);
    // 0.125 and 4.5 are exact in binary, so plain equality holds after the trip through the text
    // fields.
    EXPECT_EQ(o.artFlatness, c.ok ? 0.125f : 0.5f);
    EXPECT_EQ(o.HierarchyMode, c.ok ? (c.merge ? 2 : 0) : c.hierarchy);
    EXPECT_EQ(o.SmoothAngle, 30.0f);
  }
}

// Art importers answer the options dialog at once: they show their own.
class ArtImporter : public NullImporter {
 public:
  // The extension is the only thing that sets this importer apart from the plain one used for the
  // mesh case below.
  const char* GetExtensions() const override { return "ai"; }
};

TEST_F(ArtDialog, TheOptionsDialogLeavesTheArtImporterToItsOwn) {
  ArtImporter art;
  art.meshImportOptions.Scale = 3;
  // Escape would make a shown dialog return false. True with the key still queued proves that no
  // dialog opened.
  Press(FWKey::kEscape);
  EXPECT_TRUE(RunImportOptionsDialog(art, 1));
  EXPECT_FALSE(KeyTaken());
  EXPECT_EQ(art.meshImportOptions.Scale, 3.0f);
  Press(FWKey::kReturn);
  // The art importer's own dialog does open, and it takes the Return.
  EXPECT_TRUE(ImportOptionsForArt(art, 1));
  EXPECT_TRUE(KeyTaken());
  NullImporter mesh;
  Press(FWKey::kEscape);
  // With a mesh importer the same call shows the dialog, so Escape now gives false.
  EXPECT_FALSE(RunImportOptionsDialog(mesh, 1));
}

// Adds a report of three entries to the fixture: Seat has concave quads, Leg has orphan vertices
// and Back has both. This overlap lets a filter by either kind give two entries.
class ReportWithEntries : public ReportDialog {
 protected:
  void SetUp() override {
    ReportDialog::SetUp();
    // The report list is global, so it is emptied before filling here and again in TearDown(),
    // ahead of the base class.
    ImportReportList().clear();
    const auto add = [](const char* name, const char* message, std::map<int, int> counters) {
      ImportReportEntry e;
      e.name = name;
      e.message = message;
      // Maps a problem kind to its count; kinds that are not named keep the entry's initial
      // counter.
      for (auto [k, v] : counters) e.counters[k] = v;
      ImportReportList().push_back(e);
    };
    add("Seat", "seat.obj", {{kReportConcaveQuads, 1}});
    add("Leg", "leg.obj", {{kReportOrphanVertices, 2}});
    add("Back", "back.obj", {{kReportOrphanVertices, 3}, {kReportConcaveQuads, 1}});
  }
  void TearDown() override {
    ImportReportList().clear();
    ReportDialog::TearDown();
  }
};

TEST_F(ReportWithEntries, KindsLeadingListOnlyTheEntriesWithTheSelectedKind) {
  DImportReportDialog dialog;
  // Built for two files because the message field is hidden for a single one.
  ASSERT_TRUE(dialog.Build(2));
  // Opening: the entries lead, the first selected, its kinds listed.
  EXPECT_EQ(Rows(*dialog.Entries()), (std::vector<std::string>{"Seat", "Leg", "Back"}));
  // Seat is selected on opening, and concave quads are its one kind.
  EXPECT_EQ(Rows(*dialog.Kinds()), (std::vector<std::string>{"Concave Quads"}));
  EXPECT_EQ(Text(dialog, 11), "seat.obj");

  dialog.SetKindsLead(true);
  // Both kinds are listed now, and the first, orphan vertices, is selected; that leaves Leg and
  // Back as entries.
  EXPECT_EQ(Rows(*dialog.Kinds()), (std::vector<std::string>{"Orphan Vertices", "Concave Quads"}));
  EXPECT_EQ(Rows(*dialog.Entries()), (std::vector<std::string>{"Leg", "Back"}));
  // Row 1 of the filtered list is Back, which is entry 2 of the report; entry 1 would be Leg.
  dialog.Entries()->SelectItem(1);
  // Called directly, in place of the notification that a click in the list would send.
  dialog.EntrySelectionChanged();
  // The listed entry's message, not the one at its place in the whole list.
  EXPECT_EQ(Text(dialog, 11), "back.obj");
  Press(FWKey::kEscape);
  EXPECT_EQ(dialog.RunModal(), 0);
}

// One dialog per key: the return value tells the import whether to go on.
TEST_F(ReportWithEntries, OkGoesOnAndCancelStops) {
  Press(FWKey::kReturn);
  EXPECT_TRUE(ShowImportReportDialog(1));
  Press(FWKey::kEscape);
  EXPECT_FALSE(ShowImportReportDialog(1));
}

TEST_F(ReportDialog, AnEmptyReportShowsNothing) {
  ImportReportList().clear();
  // Escape would turn the answer to false if the dialog opened, so true together with an untouched
  // key shows that it did not.
  Press(FWKey::kEscape);
  EXPECT_TRUE(ShowImportReportDialog(1));
  EXPECT_FALSE(KeyTaken());
}

TEST_F(PresetDialog, ANewPresetIsWrittenUnderAFileNameOnly) {
  MeshImportOptions o;
  o.Scale = 2;
  // Names with a "/" would leave the preset folder or point below it, so both must be refused.
  for (const char* bad : {"../x", "a/b"}) {
    names.answers = {bad};
    DImportPresetDialog dialog(o, "obj");
    ASSERT_TRUE(dialog.Build());
    // Queued for the alert: NewPreset() must show one and so consume the key.
    Press(FWKey::kReturn);
    dialog.NewPreset();
    EXPECT_TRUE(KeyTaken()) << bad << ": the alert";
  }
  // Neither attempt may leave a file, inside the folder or, for "../x", beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(PresetFolder()), {}), 0);
  EXPECT_FALSE(fs::exists(PresetFolder().parent_path() / "x.txt"));

  names.answers = {"Chair Set"};
  DImportPresetDialog dialog(o, "obj");
  ASSERT_TRUE(dialog.Build());
  Press(FWKey::kReturn);
  dialog.NewPreset();
  // The Return is still queued, so a good name was accepted without an alert.
  EXPECT_FALSE(KeyTaken());
  EXPECT_EQ(names.proposals.back(), "Preset 1");
  // Twelve characters cover the scale line, its "\r\n" and the first letter of FlipAxis, which
  // proves the line ending and the order of the first two keys.
  EXPECT_EQ(Read(PresetFolder() / "Chair Set.txt").substr(0, 12), "Scale=2.0\r\nF");
}

TEST_F(PresetDialog, AFailedWriteShowsTheAlertAndKeepsTheOldPreset) {
  Write(PresetFolder() / "Old.txt", "old");
  names.answers = {"New"};
  MeshImportOptions o;
  DImportPresetDialog dialog(o, "obj");
  ASSERT_TRUE(dialog.Build());
  // The folder is read-only only while the function runs. It must raise the alert, leave the old
  // preset's text as it was and create no new file.
  ExpectWithReadOnlyFolder(PresetFolder(), [&] {
    Press(FWKey::kReturn);
    dialog.NewPreset();
    return KeyTaken() && Read(PresetFolder() / "Old.txt") == "old" && !fs::exists(PresetFolder() / "New.txt");
  });
}

TEST_F(PresetDialog, TheDefaultMarkRenameDeleteAndLoad) {
  MeshImportOptions source;
  source.Scale = 4;
  // A complete preset, written by the real writer, to stand against the incomplete one below.
  ASSERT_TRUE(WritePresetFile(Atlas::FS_Locator((PresetFolder() / "b.txt").string().c_str()), source));
  Write(PresetFolder() / "A.txt", "Scale=6\r\n");  // incomplete
  MeshImportOptions o;
  DImportPresetDialog dialog(o, "obj");
  ASSERT_TRUE(dialog.Build());
  EXPECT_EQ(dialog.Names(), (std::vector<std::string>{"A", "b"}));
  EXPECT_EQ(Text(dialog, 7), "Default Preset: None");

  // Marking a row writes its name to the default file, and a second toggle of the same row clears
  // the mark.
  dialog.ToggleDefault(1);
  EXPECT_EQ(Text(dialog, 7), "Default Preset: b");
  EXPECT_EQ(Read(PresetFolder() / "default_preset.txt"), "Default = b\n\r");
  dialog.ToggleDefault(1);
  EXPECT_EQ(Text(dialog, 7), "Default Preset: None");
  // Marked a third time so that the rename below has a default to carry along.
  dialog.ToggleDefault(1);

  names.answers = {"Chairs"};
  dialog.List()->SelectItem(1);
  dialog.RenameSelected();
  EXPECT_EQ(dialog.Names(), (std::vector<std::string>{"A", "Chairs"}));
  EXPECT_TRUE(fs::exists(PresetFolder() / "Chairs.txt"));
  // The default follows the renamed preset, both in the dialog and in its file; otherwise start-up
  // would look for a preset that is gone.
  EXPECT_EQ(dialog.DefaultName(), "Chairs");
  EXPECT_EQ(Read(PresetFolder() / "default_preset.txt"), "Default = Chairs\n\r");

  // An incomplete preset asks first; declined, nothing is loaded.
  Press(FWKey::kEscape);
  // Row 0 has one key of the eighteen, so reading it reports an incomplete file. Escape declines
  // the question, and the scale keeps its default.
  EXPECT_FALSE(dialog.LoadRow(0));
  EXPECT_EQ(o.Scale, 1.0f);
  Press(FWKey::kReturn);
  // Accepted this time: the one value the file has is taken over.
  EXPECT_TRUE(dialog.LoadRow(0));
  EXPECT_EQ(o.Scale, 6.0f);
  // No key is queued for this load, as a complete preset asks nothing.
  EXPECT_TRUE(dialog.LoadRow(1));
  EXPECT_EQ(o.Scale, 4.0f);

  // Row 1 was selected for the rename; without clearing it, the deletion might cover more than row
  // 0.
  dialog.List()->ClearSelection();
  dialog.List()->SelectItem(0);
  // Answers the question that comes before a deletion.
  Press(FWKey::kReturn);
  dialog.DeleteSelected();
  EXPECT_EQ(dialog.Names(), (std::vector<std::string>{"Chairs"}));
  // The file must be gone from the disk, not just the name from the list.
  EXPECT_FALSE(fs::exists(PresetFolder() / "A.txt"));
}

}  // namespace
