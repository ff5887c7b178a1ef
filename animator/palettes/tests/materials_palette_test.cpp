/*
 * Runs the materials palette against a scratch library on disk: listing folders, opening them by
 * mouse, storing dropped materials and docking the strip. SetFolder only discards the list; the
 * next idle pass of a shown palette builds it, and later passes load one picture each. A drop goes
 * from its bundle through the name question, answered by the scripted dialog, to a file in the
 * target folder. When a test changes the disk or stores a file, it needs another DoIdle before it
 * uses the palette's items or drop targets again.
 */
#include "animator/palettes/materials_palette.h"

#include "animator/palettes/palette_record.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "animator/dialogs/ask_for_name_services.h"
#include "animator/files/chunk_body.h"
#include "animator/files/preview_image_form.h"
#include "animator/materials/material_drag_data.h"
#include "animator/palettes/library_browser.h"
#include "animator/palettes/library_palette.h"
#include "animator/palettes/palette_record.h"
#include "animator/shell/tests/shell_test_support.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_memory_stream.h"
#include "base/ticks.h"
#include "base/tests/scratch_folder.h"
#include "framework/drag_drop.h"
#include "framework/draw/image_buffer.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"

using Atlas::MakeFourCC;

namespace {

constexpr Atlas::FourCC kMaterialFile = MakeFourCC("AMML");

// Answers the name question with a scripted name (or Cancel, or a throw).
class ScriptedName final : public AskForNameServices {
 public:
  // The proposal and limit are recorded before the outcome is chosen, so a test can inspect them
  // after Cancel or a throw. The limit is not applied to the answer, which lets a test return a
  // name longer than the field. On Cancel the name is left as it came.
  bool AskForName(std::string& name, std::int32_t maximum) override {
    asked.push_back(name);
    maxima.push_back(maximum);
    if (raise) throw std::runtime_error("dialog failed");
    if (!answer) return false;
    name = *answer;
    return true;
  }
  std::optional<std::string> answer;  // none: Cancel
  bool raise = false;
  std::vector<std::string> asked;
  std::vector<std::int32_t> maxima;
};

// A material file: its preview (side by side pixels of one colour) and an
// empty surface form.
std::string MaterialBytes(int side, std::uint32_t colour) {
  Atlas::Strm_MemoryStream s;
  ImageBuffer preview(FWRect(0, 0, side, side), 32);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) preview.Row32(y)[x] = colour;
  // The preview is written ahead of the 'MATR' form, so a material file begins with its picture.
  WriteImageBlock(s, &preview);
  {
    FormScope form(s, MakeFourCC("MATR"));  // its size is written as it closes
    // The declared length of 4 has to match the single 32-bit value written next.
    ChunkWriteHeader(s, MakeFourCC("vers"), 4);
    Atlas::Strm_Write32(s, 1001);
    form.Complete();
  }
  // Copied after the form's scope has closed, because closing it writes the size; a copy taken
  // inside would lack it.
  return std::string(reinterpret_cast<const char*>(s.Data()), s.Size());
}

// Each test gets its own scratch folder. The library lives in its "root" sub-folder while the
// dragged file lies beside it, so dragging never adds an entry to the listed folders.
class MaterialsPalette : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    new FWApp;
    Atlas::FS_RegisterFileType(kMaterialFile, "mtr", 0);
    std::filesystem::create_directories(library_.Path("root"));
    // The registry is created before the two folders are registered, since they are entered into
    // it.
    Atlas::FS_CreateFolderRegistry();  // each test's own library
    Atlas::FS_RegisterFolder(kMaterialLibraryFolder, library_.Locator("root"));
    Atlas::FS_RegisterFolder(kMaterialDragFolder, library_.Locator());  // where drag.mtr is written
    AskForNameDialogs::Install(&names);
  }
  void TearDown() override {
    // The installed pointer refers to a member of this fixture, so it is withdrawn before the
    // fixture is destroyed.
    AskForNameDialogs::Install(nullptr);
    Atlas::FS_ClearFolderRegistry();
    ShellTest::TearDown();
  }
  // The fixture library: root/Sub with two materials, a text file and a
  // folder.
  void FillLibrary() {
    std::filesystem::create_directories(library_.Path("root/Sub/Inner"));
    // The previews differ in size, 8 and 6 pixels, so a test can tell from a picture's width which
    // file it came from.
    library_.WriteFile("root/Sub/Brass.mtr", MaterialBytes(8, 0xffc08020u));
    library_.WriteFile("root/Sub/Alu.mtr", MaterialBytes(6, 0xffa0a0a0u));
    library_.WriteFile("root/Sub/notes.txt", "no material");
  }
  Atlas::FS_Locator Folder(const std::string& relative) const { return library_.Locator(relative); }
  // Show has to come before DoIdle, as a hidden palette does no idle work. The single pass builds
  // the list but loads no picture yet.
  TWPaletteMaterials* ShownPalette(const std::string& folder) {
    TWPaletteMaterials* palette = MaterialsPaletteCreate();
    EXPECT_NE(palette, nullptr);
    palette->SetFolder(Folder(folder));
    palette->Show();
    palette->DoIdle();
    return palette;
  }
  // The parent entry's locator carries the parent folder's real name, so it is replaced by a
  // marker that can't be mistaken for a sub-folder.
  std::vector<std::string> Leaves(const TWPaletteMaterials& p) const {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < p.ItemCount(); ++i)
      out.push_back(p.Item(i).isParentEntry ? "<parent>" : p.Item(i).locator.Leaf().CString());
    return out;
  }
  // A 'MAS%' bundle naming a material written into the drag folder.
  void DragBundle(FWDragBundle& bundle, const std::string& bytes) {
    // The scrap only names the file, so the file must be on disk by the time the bundle is
    // dropped.
    library_.WriteFile("drag.mtr", bytes);
    Atlas::FS_Locator dragged = library_.Locator("drag.mtr");
    dragged.SetKind(kMaterialFile);
    auto* scrap = new MaterialScrap;
    scrap->SetLibraryLocation(dragged);
    bundle.AddScrap(scrap);
  }
  ScratchFolder library_;
  ScriptedName names;
};

TEST_F(MaterialsPalette, AFolderListsItsMaterialsByNameThenTheParentThenItsFolders) {
  EXPECT_FALSE(PaletteMaterialsLibraryHasContent()) << "an empty root";
  TWPaletteMaterials* palette = ShownPalette("root");
  EXPECT_EQ(palette->ItemCount(), 0);
  EXPECT_FALSE(palette->FolderHasFiles()) << "the menu item is disabled";

  FillLibrary();
  EXPECT_TRUE(PaletteMaterialsLibraryHasContent()) << "a sub-folder is content";
  palette->SetFolder(Folder("root/Sub"));
  // Changing the folder leaves the list unbuilt until the next idle pass.
  EXPECT_FALSE(palette->ListBuilt());
  palette->DoIdle();
  ASSERT_TRUE(palette->ListBuilt());
  EXPECT_EQ(Leaves(*palette), (std::vector<std::string>{"Alu.mtr", "Brass.mtr", "<parent>", "Inner"}));
  EXPECT_TRUE(palette->Item(2).locator.Equals(Folder("root")));
  EXPECT_EQ(palette->Viewer()->ItemCount(), 4);
  EXPECT_EQ(palette->GetTitle(), "Materials: Sub");

  // The pictures come in one per idle pass.
  EXPECT_EQ(palette->Item(0).picture, nullptr);
  palette->DoIdle();
  ASSERT_NE(palette->Item(0).picture, nullptr);
  EXPECT_EQ(palette->Item(0).picture->Width(), 6) << "Alu's stored preview";
  EXPECT_EQ(palette->Item(1).picture, nullptr);
  // One pass for each remaining item: Brass, the parent entry and Inner.
  for (int i = 0; i < 3; ++i) palette->DoIdle();
  ASSERT_NE(palette->Item(2).picture, nullptr);
  EXPECT_EQ(palette->Item(2).picture->Width(), 64) << "the parent picture";
  ASSERT_NE(palette->Item(3).picture, nullptr);

  FWDynamicString tip;
  FWRect cell;
  ASSERT_TRUE(palette->Viewer()->ItemRect(1, cell));
  // FWPoint takes the vertical coordinate first, hence top before left. The tip is the leaf
  // without its extension.
  ASSERT_TRUE(palette->GetHelpText(FWPoint(std::int16_t(cell.top + 5), std::int16_t(cell.left + 5)), tip));
  EXPECT_EQ(tip, "Brass");
}

TEST_F(MaterialsPalette, APipeInTheFolderIsNeverOpenedAndALinkToAMaterialIsListed) {
  FillLibrary();
  // Opening a pipe for reading blocks until something opens it for writing, so the scan has to
  // leave it out by its file type, before the callback is asked. The link passes because it leads
  // to a regular file.
  ASSERT_EQ(::mkfifo(library_.Path("root/Sub/Pipe.mtr").c_str(), 0600), 0);
  std::filesystem::create_symlink(library_.Path("root/Sub/Alu.mtr"), library_.Path("root/Sub/Link.mtr"));
  std::vector<std::string> asked;
  // Accepting whatever is offered shows exactly which files the scan asks about. The text file is
  // among them; the palette's own test of the contents is what drops it from the list further
  // down.
  ListLibraryFolder(Folder("root/Sub"), Folder("root"), [&](const Atlas::FS_Locator& file) {
    asked.push_back(file.Leaf().CString());
    return true;
  });
  // Sorted because the order of the questions is not part of what is checked.
  std::sort(asked.begin(), asked.end());
  // Asked about the pipe, the palette below would wait for a writer.
  ASSERT_EQ(asked, (std::vector<std::string>{"Alu.mtr", "Brass.mtr", "Link.mtr", "notes.txt"}));
  TWPaletteMaterials* palette = ShownPalette("root/Sub");
  ASSERT_TRUE(palette->ListBuilt());
  EXPECT_EQ(Leaves(*palette), (std::vector<std::string>{"Alu.mtr", "Brass.mtr", "Link.mtr", "<parent>", "Inner"}));
}

TEST_F(MaterialsPalette, ALongFolderNameIsCutInTheTitleBetweenCharacters) {
  std::string name;
  for (int i = 0; i < 15; ++i) name += "\u00e9";  // two bytes each
  std::filesystem::create_directories(library_.Path("root/" + name));
  TWPaletteMaterials* palette = ShownPalette("root/" + name);
  // 30 bytes at most: "Materials: " and nine whole characters, not half a tenth.
  EXPECT_EQ(palette->GetTitle(), ("Materials: " + name.substr(0, 18)).c_str());
}

TEST_F(MaterialsPalette, AHiddenPaletteDoesNoWork) {
  FillLibrary();
  TWPaletteMaterials* palette = MaterialsPaletteCreate();
  // Show is left out on purpose: the folder is set and an idle pass runs, yet the list must stay
  // unbuilt.
  palette->SetFolder(Folder("root/Sub"));
  palette->DoIdle();
  EXPECT_FALSE(palette->ListBuilt());
}

TEST_F(MaterialsPalette, ADoubleClickOpensAFolderExceptWithShift) {
  FillLibrary();
  TWPaletteMaterials* palette = ShownPalette("root/Sub");
  FWRect cell;
  ASSERT_TRUE(palette->Viewer()->ItemRect(3, cell));
  FWRect material;
  ASSERT_TRUE(palette->Viewer()->ItemRect(0, material));
  // Shift goes first because it leaves the folder as it is. The plain double click moves to Inner,
  // after which item 3 is no longer the one measured above.
  for (const bool shift : {true, false}) {
    FWEvent other(kMouseDownEvent, palette, 0);
    other.where = FWPoint(std::int16_t(material.top + 4), std::int16_t(material.left + 4));
    // A press on another item makes the next press on the folder a first click again; otherwise it
    // could pair with the last press of the previous round.
    EXPECT_TRUE(palette->DoMouseDown(&other));
    FWEvent press(kMouseDownEvent, palette, shift ? kShiftModifier : 0);
    press.where = FWPoint(std::int16_t(cell.top + 4), std::int16_t(cell.left + 4));
    EXPECT_TRUE(palette->DoMouseDown(&press));
    // The same event sent again, on the same item and within the double-click time, completes the
    // double click.
    EXPECT_TRUE(palette->DoMouseDown(&press));
    EXPECT_EQ(palette->Folder().Leaf().CString(), std::string(shift ? "Sub" : "Inner")) << shift;
  }
}

TEST_F(MaterialsPalette, ADoubleClickOnAFolderGoneSinceTheScanReadsTheFolderAgain) {
  FillLibrary();
  TWPaletteMaterials* palette = ShownPalette("root/Sub");
  FWRect cell;
  ASSERT_TRUE(palette->Viewer()->ItemRect(3, cell));  // "Inner"
  // Removed after the list was built, so the palette still shows an item whose folder is gone. The
  // double click must keep the current folder and cause a new scan at the next idle pass.
  std::filesystem::remove_all(library_.Path("root/Sub/Inner"));
  FWEvent press(kMouseDownEvent, palette, 0);
  press.where = FWPoint(std::int16_t(cell.top + 4), std::int16_t(cell.left + 4));
  EXPECT_TRUE(palette->DoMouseDown(&press));
  EXPECT_TRUE(palette->DoMouseDown(&press));
  EXPECT_TRUE(palette->Folder().Equals(Folder("root/Sub")));
  palette->DoIdle();
  EXPECT_EQ(Leaves(*palette), (std::vector<std::string>{"Alu.mtr", "Brass.mtr", "<parent>"}));
}

TEST_F(MaterialsPalette, AContextDoubleClickOpensTheFolderInOneWindowOfItsOwnThatTheProjectDoesNotKeep) {
  FillLibrary();
  TWPaletteMaterials* palette = ShownPalette("root/Sub");
  FWRect cell;
  ASSERT_TRUE(palette->Viewer()->ItemRect(3, cell));  // "Inner"
  auto doubleClick = [&] {
    FWEvent press(kMouseDownEvent, palette, kContextModifier);
    press.where = FWPoint(std::int16_t(cell.top + 4), std::int16_t(cell.left + 4));
    EXPECT_TRUE(palette->DoMouseDown(&press));
    EXPECT_TRUE(palette->DoMouseDown(&press));
  };
  // Walks the registered palettes and picks those on Inner whether visible or not, so a duplicate
  // window would show up in the count.
  auto windowsOnInner = [] {
    std::vector<TWPaletteMaterials*> found;
    ForEachPalette([&](TWPalette& p) {
      auto* m = dynamic_cast<TWPaletteMaterials*>(&p);
      if (m && m->Folder().Leaf().CString() == std::string("Inner")) found.push_back(m);
    });
    return found;
  };
  doubleClick();
  EXPECT_EQ(palette->Folder().Leaf().CString(), std::string("Sub")) << "the palette keeps its folder";
  const std::vector<TWPaletteMaterials*> opened = windowsOnInner();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]->Kind(), kMaterialsSecondaryKind);
  EXPECT_TRUE(opened[0]->IsVisible());
  EXPECT_EQ(opened[0]->Arrangement(), kArrangeField);
  // A form type of 0 means that this kind has no record in the project.
  EXPECT_EQ(PaletteFormType(opened[0]->Kind()), 0u) << "not stored in the project";

  // Hidden, not destroyed: the next double click has to show this same window. Comparing the
  // pointers proves that no second one was made.
  opened[0]->Hide();
  doubleClick();
  EXPECT_EQ(windowsOnInner(), opened) << "found again by its folder";
  EXPECT_TRUE(opened[0]->IsVisible());
}

TEST_F(MaterialsPalette, ADroppedMaterialIsStoredInTheFolderItLandsOn) {
  FillLibrary();
  TWPaletteMaterials* palette = ShownPalette("root/Sub");
  const PaletteMatDragDrop* onFolder = nullptr;
  // A target may have no item, so that is checked before its leaf is compared.
  for (const auto& target : palette->DropTargets())
    if (target->Item() && target->Item()->locator.Leaf() == "Inner") onFolder = target.get();
  ASSERT_NE(onFolder, nullptr);
  FWDragBundle bundle;
  const std::string bytes = MaterialBytes(4, 0xff00ff00u);
  DragBundle(bundle, bytes);
  names.answer = "Green";
  const_cast<PaletteMatDragDrop*>(onFolder)->Drop(&bundle);
  EXPECT_EQ(library_.ReadFile("root/Sub/Inner/Green.mtr"), bytes);
  EXPECT_FALSE(std::filesystem::exists(library_.Path("drag.mtr"))) << "the dragged file is gone";
  EXPECT_FALSE(palette->ListBuilt()) << "built again at the next idle pass";
  ASSERT_EQ(names.asked.size(), 1u);
  EXPECT_EQ(names.asked[0], "Untitled Material");
  // The file name may have 30 characters; the three letters of "mtr" leave 27 for the typed part.
  EXPECT_EQ(names.maxima[0], 27) << "30 less the extension";

  // A scrap naming a file outside the drag folder (here a library material)
  // stores a copy and leaves the file where it is.
  Atlas::FS_Locator alu = Folder("root/Sub/Alu.mtr");
  alu.SetKind(kMaterialFile);
  FWDragBundle other;
  auto* scrap = new MaterialScrap;
  scrap->SetLibraryLocation(alu);
  other.AddScrap(scrap);
  names.answer = "Copy";
  // Storing the first material discarded the list, so the earlier target can't be used again. This
  // pass makes new targets, and Inner's is looked up afresh.
  palette->DoIdle();  // the targets of the list built again
  onFolder = nullptr;
  for (const auto& target : palette->DropTargets())
    if (target->Item() && target->Item()->locator.Leaf() == "Inner") onFolder = target.get();
  ASSERT_NE(onFolder, nullptr);
  const_cast<PaletteMatDragDrop*>(onFolder)->Drop(&other);
  EXPECT_EQ(library_.ReadFile("root/Sub/Inner/Copy.mtr"), library_.ReadFile("root/Sub/Alu.mtr"));
  EXPECT_TRUE(std::filesystem::exists(library_.Path("root/Sub/Alu.mtr")));
}

TEST_F(MaterialsPalette, TheDroppingFlagIsClearedHoweverTheDropEnds) {
  FillLibrary();
  TWPaletteMaterials* palette = ShownPalette("root/Sub");
  FWRect cell;
  ASSERT_TRUE(palette->Viewer()->ItemRect(0, cell));
  const FWPoint inside(std::int16_t(cell.top + 3), std::int16_t(cell.left + 3));
  // The first round ends in Cancel and the second in an exception out of the dialog. Raising is
  // tested before the answer, so the empty answer serves both rounds.
  for (const bool raise : {false, true}) {
    FWDragBundle bundle;
    DragBundle(bundle, MaterialBytes(4, 0xff0000ffu));
    names.answer.reset();  // Cancel
    names.raise = raise;
    if (raise)
      EXPECT_THROW(palette->DropMaterial(&palette->Item(0), &bundle), std::runtime_error);
    else
      palette->DropMaterial(&palette->Item(0), &bundle);
    EXPECT_FALSE(palette->Dropping()) << raise;
    FWDynamicString tip;
    // Help text is held back during a drop, so getting a tip here confirms from outside that the
    // flag was cleared.
    EXPECT_TRUE(palette->GetHelpText(inside, tip)) << "tool tips after the drop";
    EXPECT_EQ(names.asked.back(), "Alu") << "a material item proposes its own name";
  }
}

TEST_F(MaterialsPalette, AStoredNameStaysInTheFolderAndAFailedCopyKeepsTheOldFile) {
  FillLibrary();
  const Atlas::FS_Locator sub = Folder("root/Sub");
  const std::string old = library_.ReadFile("root/Sub/Brass.mtr");
  struct Case {
    std::string name;
    MaterialStoreResult result;
  };
  // Names that would lead out of the folder or into another one: "../x" in root/Sub would become
  // root/x.mtr, which is checked for after the loop.
  const Case refused[] = {{"../x", MaterialStoreResult::kRefusedName},
                          {"a/b", MaterialStoreResult::kRefusedName},
                          {"..", MaterialStoreResult::kRefusedName}};
  for (const Case& c : refused) {
    // Written anew for each case, so a refusal is due to the name and not to a missing dragged
    // file.
    library_.WriteFile("drag.mtr", "bytes");
    Atlas::FS_Locator dragged = library_.Locator("drag.mtr");
    dragged.SetKind(kMaterialFile);
    names.answer = c.name;
    EXPECT_EQ(StoreDroppedMaterial(dragged, sub, "x"), c.result) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(library_.Path("root/x.mtr"))) << "nothing outside the folder";
  EXPECT_EQ(alerts.alerts.size(), 3u);

  // The user agrees to replace Brass, but the dragged file cannot be read.
  Atlas::FS_Locator gone = library_.Locator("gone.mtr");
  gone.SetKind(kMaterialFile);
  // Brass exists, so the replace question comes up, and its answer is yes. The copy then fails,
  // and the old file must still be whole: it may not be removed or emptied before the new bytes
  // have been read.
  names.answer = "Brass";
  alerts.answer = kAnswerFirst;
  EXPECT_EQ(StoreDroppedMaterial(gone, sub, "x"), MaterialStoreResult::kFailed);
  EXPECT_EQ(library_.ReadFile("root/Sub/Brass.mtr"), old);
  ASSERT_EQ(alerts.questions.size(), 1u);
  EXPECT_NE(alerts.questions[0].find("\"Brass\""), std::string::npos);

  // Declining keeps it; agreeing with a readable file replaces it.
  library_.WriteFile("drag.mtr", "new");
  Atlas::FS_Locator dragged = library_.Locator("drag.mtr");
  dragged.SetKind(kMaterialFile);
  // The second answer declines: the result differs from a failure, and the file keeps its old
  // bytes.
  alerts.answer = kAnswerSecond;
  EXPECT_EQ(StoreDroppedMaterial(dragged, sub, "x"), MaterialStoreResult::kDeclined);
  EXPECT_EQ(library_.ReadFile("root/Sub/Brass.mtr"), old);
  library_.WriteFile("drag.mtr", "new");
  alerts.answer = kAnswerFirst;
  EXPECT_EQ(StoreDroppedMaterial(dragged, sub, "x"), MaterialStoreResult::kStored);
  EXPECT_EQ(library_.ReadFile("root/Sub/Brass.mtr"), "new");

  // A long proposal is cut to the field.
  library_.WriteFile("drag.mtr", "new");
  names.answer.reset();
  // Forty letters are cut to the 27 the field holds before the question is asked.
  EXPECT_EQ(StoreDroppedMaterial(dragged, sub, std::string(40, 'n')), MaterialStoreResult::kCancelled);
  EXPECT_EQ(names.asked.back(), std::string(27, 'n'));
  EXPECT_TRUE(std::filesystem::exists(library_.Path("drag.mtr"))) << "a cancelled drop keeps the dragged file";
}

// Names proposed or typed are cut to the field between characters; the
// dragged file dropped on its own folder under its own name stays stored.
TEST_F(MaterialsPalette, ANameIsCutBetweenCharactersAndTheDraggedFileNamedAsItselfStays) {
  FillLibrary();
  const Atlas::FS_Locator sub = Folder("root/Sub");
  std::string accents;
  for (int i = 0; i < 20; ++i) accents += "\xc3\xa9";  // 40 bytes of two-byte characters
  library_.WriteFile("drag.mtr", "bytes");
  Atlas::FS_Locator dragged = library_.Locator("drag.mtr");
  dragged.SetKind(kMaterialFile);
  names.answer.reset();
  EXPECT_EQ(StoreDroppedMaterial(dragged, sub, accents), MaterialStoreResult::kCancelled);
  // A cut at 27 bytes would split the fourteenth character, so the proposal ends after thirteen,
  // at 26 bytes.
  EXPECT_EQ(names.asked.back(), accents.substr(0, 26)) << "13 whole characters of the 27 bytes";
  // The scripted dialog hands back all 40 bytes, so the name has to be cut again after the answer
  // for the file to end up under the 26-byte name.
  names.answer = accents;  // an answer past the field
  EXPECT_EQ(StoreDroppedMaterial(dragged, sub, "x"), MaterialStoreResult::kStored);
  EXPECT_EQ(library_.ReadFile("root/Sub/" + accents.substr(0, 26) + ".mtr"), "bytes");

  const std::string bytes = MaterialBytes(4, 0xff00ff00u);
  library_.WriteFile("drag.mtr", bytes);
  names.answer = "drag";
  alerts.answer = kAnswerFirst;
  // Source and destination are the same file here. The usual removal of the dragged file after
  // storing would delete the material just stored, so it has to be skipped.
  EXPECT_EQ(StoreDroppedMaterial(dragged, library_.Locator(), "x"), MaterialStoreResult::kStored);
  EXPECT_EQ(library_.ReadFile("drag.mtr"), bytes);
  EXPECT_TRUE(alerts.alerts.empty());

  // A folder gone since the list was read: the alert names the file.
  names.answer = "Lost";
  // The dragged file survived the step above, so the missing folder is the reason for this
  // failure.
  EXPECT_EQ(StoreDroppedMaterial(dragged, Folder("root/Gone"), "x"), MaterialStoreResult::kFailed);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_NE(alerts.alerts[0].second.find(library_.Path("root/Gone/Lost.mtr")), std::string::npos)
      << alerts.alerts[0].second;
}

// Kept outside the test because the tick source's lambda captures nothing and can only reach a
// variable with static storage.
std::uint64_t gTickNanoseconds = 0;

// A second press on the item within the double-click time is a double click,
// also when the tick counter passes the middle of its range or wraps between
// the presses.
TEST_F(MaterialsPalette, ASecondPressInTimeIsADoubleClickWhereverTheTicksStand) {
  const FWTickSource previous = FWSetTickSource({[] { return gTickNanoseconds; }, [](std::uint64_t) {}});
  std::uint64_t ticks = 0;
  const auto at = [&](std::uint64_t t) {
    ticks = t;
    // A tick is a sixtieth of a second, 50,000,000/3 nanoseconds. Adding 2 rounds the division up:
    // tick 1 starts at 16,666,667, while 16,666,666 would still count as tick 0.
    gTickNanoseconds = (t * 50'000'000 + 2) / 3;  // the first nanosecond of tick t
  };
  const std::uint64_t late = FWDoubleClickTicks() + 1;
  // Four ticks after 0x7ffffffe the counter is past the middle, at 0x80000002. Four after
  // 0xfffffffe it has wrapped to 2, and the unsigned difference is still 4.
  for (const std::uint64_t first : {std::uint64_t(1000), std::uint64_t(0x7ffffffe), std::uint64_t(0xfffffffe)}) {
    SCOPED_TRACE(first);
    LibraryClickMemory clicks;
    at(first);
    ASSERT_EQ(FWTickCount(), std::uint32_t(first));
    EXPECT_FALSE(clicks.IsSecond(3));
    at(ticks + 4);
    EXPECT_TRUE(clicks.IsSecond(3));
    // This press is on item 4, so it becomes the remembered one. The last call repeats the item,
    // and only the delay, one tick over the limit, makes it a first click.
    at(ticks + 4);
    EXPECT_FALSE(clicks.IsSecond(4)) << "another item";
    at(ticks + late);
    EXPECT_FALSE(clicks.IsSecond(4)) << "too late";
  }
  // The tick source is shared by the program, so the previous one is put back for the tests that
  // follow.
  FWSetTickSource(previous);
}

TEST_F(MaterialsPalette, TheZoomBoxTurnsAHorizontalStripVertical) {
  FillLibrary();
  TWPaletteMaterials* palette = ShownPalette("root/Sub");
  palette->ChangeArrangement(kArrangeStrip, false);
  ASSERT_EQ(palette->layoutState, 0);
  const FWRect screen = MainScreenBounds();
  // Called directly in place of a click on the zoom box; the horizontal strip set up above has to
  // come out vertical.
  palette->PlacementChanged();
  EXPECT_EQ(palette->layoutState, 1);
  auto* strip = dynamic_cast<TWPaletteNodeViewerStrip*>(palette->Viewer());
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(strip->Vertical());
  std::int32_t h = 0, v = 0;
  palette->GetPosition(h, v);
  // The position is the left edge, so adding the width gives the right one: on a screen ending at
  // 1920, a palette 64 wide stands at 1856.
  EXPECT_EQ(h + palette->GetClientRect().Width(), screen.right) << "docked to the right edge";
  EXPECT_EQ(v, screen.top);
  EXPECT_EQ(palette->GetClientRect().Height(), screen.Height());
  EXPECT_EQ(palette->GetContentRect().Width(), 64) << "one large cell wide";
}

}  // namespace
