// The open-file questions: titles, filters, start folders and what each
// makes of the chosen file, answered on the headless screen.
#include "animator/dialogs/open_file_dialogs.h"

#include <filesystem>

#include "animator/dialogs/file_dialog_panels.h"
#include "animator/dialogs/object_file_chooser_services.h"
#include "animator/dialogs/shader_preview_services.h"
#include "animator/dialogs/small_dialogs_install.h"
#include "animator/dialogs/tests/open_file_test_support.h"
#include "animator/media/image_file_dialog_services.h"
#include "animator/scene/change_queue.h"
#include "animator/shell/file_dialog_commands.h"
#include "animator/shell/scene_import_services.h"
#include "animator/translators/translator_registry.h"
#include "base/string_lists.h"
#include "framework/controls/popup.h"
#include "framework/controls/push_button.h"

namespace {

namespace fs = std::filesystem;
using Atlas::FourCCText;
using Atlas::FS_Locator;
using VideoImage::Vid_FileLocator;

// Expected titles are read from the string lists instead of being spelled out, so a changed
// wording does not break the tests.
std::string ListString(std::int16_t list, std::int16_t item) {
  FWDynamicString text;
  text.SetFromStringList(list, item);
  return text.CString();
}

// An empty locator gives an empty string, so a question that chose no file can be compared in the
// same way.
std::string Leaf(const FS_Locator& file) { return file.IsEmpty() ? "" : file.Leaf().CString(); }

// Decides by the leaf name alone: wood.shd is a shader and other files are not, whatever they
// hold.
class ShaderDouble : public ShaderPreviewServices {
 public:
  bool IsClassicShaderPlugIn(const FS_Locator& file) override { return Leaf(file) == "wood.shd"; }
  // The comma counts the call and then answers true, as if the preview had been drawn.
  bool RenderShaderPreview(const FS_Locator&, ImageBuffer&) override { return ++renders, true; }
  int renders = 0;
};

// Records the FBX imports instead of reading the file, and reports success. The flags are kept
// with the leaf, so a test can tell a merge from a motion import.
class ImportDouble : public SceneImportServices {
 public:
  bool ImportFbxScene(const FS_Locator& scene, bool merge, bool motionOnly) override {
    calls.push_back({Leaf(scene), merge, motionOnly});
    return true;
  }
  bool ImportLightWaveScene(const FS_Locator&, const FS_Locator&) override { return false; }
  bool IsLightWaveScene(const FS_Locator&) override { return false; }
  struct Call {
    std::string leaf;
    bool merge, motionOnly;
  };
  std::vector<Call> calls;
};

// An importer that exists for its entry in the filter list: it has a code and a description,
// recognises no file and imports nothing.
class TestImporter : public BabelLib::Bab_Importer {
 public:
  TestImporter(std::uint32_t code, std::string description) : code_(code), description_(std::move(description)) {}
  std::uint32_t GetFormatCode() const override { return code_; }
  const char* GetExtensions() const override { return "tst"; }
  const char* GetDescription() const override { return description_.c_str(); }
  bool Probe(Atlas::Strm_Stream&) override { return false; }
  void Import(BabelLib::Bab_ImportTarget&, Atlas::Strm_Stream&, ImportOptions&) override {}
  // The copy carries code and description, so it yields the same filter entry as the importer it
  // was made from.
  std::unique_ptr<BabelLib::Bab_Importer> Clone() const override {
    return std::make_unique<TestImporter>(code_, description_);
  }

 private:
  std::uint32_t code_;
  std::string description_;
};

class OpenFileDialogs : public OpenFileTest {};

TEST_F(OpenFileDialogs, TheImageQuestionStartsInTheProgramFolderThenInTheLastImageFolder) {
  Png("back.png", 100, 100);
  // The picture is made in the scratch folder and copied to the program folder under another name.
  // The bare name "first.png" can then be found only if the question starts in the program folder.
  fs::copy_file(Png("other.png", 8, 8), programs + "/first.png");
  FWDynamicString name("Back");
  Vid_FileLocator source;
  std::string title;
  std::vector<FWFileFilter> filters;
  std::string shown;
  // The callback runs while the dialog is open, since its title, filters and controls have to be
  // read before it closes.
  Answer("first.png", [&](FWWindow* d) {
    title = TitleOf(d), filters = RunningFilters();
    // The panel's pop-up shows its entry.
    for (FWView* v = d->ViewMngr().GetViewTree()->FirstChild(); v; v = v->NextPeer())
      if (auto* popup = dynamic_cast<Popup*>(v); popup && popup->GetItemCount() == 3) shown = popup->GetTitle().CString();
  });
  // The name passed in goes into the title. Without one, as in the later calls, the title is the
  // plain string from list 25126.
  ASSERT_TRUE(AskForImageFile(source, &name));
  EXPECT_EQ(source.Locator().PathString(), programs + "/first.png");
  EXPECT_EQ(title, "Where is the image \"Back\"?");
  ASSERT_EQ(Names(filters), (std::vector<std::string>{"All Files", "Native Image Files", "QuickTime Files",
                                                      "IFF Image Files"}));
  EXPECT_EQ(Types(filters[0]), std::vector<std::string>{"****"});
  EXPECT_EQ(Types(filters[1]), std::vector<std::string>{"TWDI"});
  EXPECT_EQ(Types(filters[2]), (std::vector<std::string>{"MooV", "PICT", "JPEG", "BMP ", "TIFF"}));
  EXPECT_EQ(Types(filters[3]), (std::vector<std::string>{"IFF ", "TEXT"}));
  EXPECT_FALSE(source.IsSequence());
  EXPECT_EQ(shown, "Color");

  // Elsewhere, then a bare name is looked for in that folder.
  Answer(scratch.Path("back.png"));
  // Choosing by full path also makes that folder the start for the next question.
  ASSERT_TRUE(AskForImageFile(source));
  Answer("other.png", [&](FWWindow* d) { title = TitleOf(d); });
  ASSERT_TRUE(AskForImageFile(source));
  EXPECT_EQ(source.Locator().PathString(), scratch.Path("other.png"));
  EXPECT_EQ(title, ListString(25126, 1));
  // Cancel leaves the source alone.
  Answer("");
  // An empty answer stands for Cancel throughout these tests.
  EXPECT_FALSE(AskForImageFile(source));
  EXPECT_EQ(Leaf(source.Locator()), "other.png");
}

TEST_F(OpenFileDialogs, TheProjectionQuestionStartsAtTheCurrentImageAndListsNoTiff) {
  fs::create_directories(scratch.Path("maps"));
  Png("maps/a.png", 4, 4);
  Png("maps/b.png", 4, 4);
  // The current image sets the start folder. The bare name "b.png" is found because it lies beside
  // a.png in maps; it is not in the scratch folder itself.
  Vid_FileLocator source(FS_Locator(scratch.Path("maps/a.png").c_str()));
  std::vector<FWFileFilter> filters;
  Answer("b.png", [&](FWWindow*) { filters = RunningFilters(); });
  ASSERT_TRUE(AskForProjectionImage(source));
  EXPECT_EQ(source.Locator().PathString(), scratch.Path("maps/b.png"));
  ASSERT_EQ(filters.size(), 4u);
  // The third group is the image question's list without TIFF, so the two questions cannot share
  // one table of types unchanged.
  EXPECT_EQ(Types(filters[2]), (std::vector<std::string>{"MooV", "PICT", "JPEG", "BMP "}));
}

TEST_F(OpenFileDialogs, AShaderChosenWithMultiFileFramesOnIsNoSequenceAnImageIs) {
  ShaderDouble shaders;
  // The question asks this service whether the chosen file is a shader. It is a local object, so
  // the slot is emptied again at the end of the test.
  ShaderPreviews::Install(&shaders);
  Text("wood.shd", "shader");
  Png("walk0001.png", 4, 4);
  Vid_FileLocator source;
  std::string title;
  Answer(scratch.Path("wood.shd"), [&](FWWindow* d) {
    title = TitleOf(d);
    Tick(d, "Use Multi-file frames");
  });
  ASSERT_TRUE(AskForTextureFile(source));
  EXPECT_EQ(title, ListString(25126, 2));
  EXPECT_EQ(Leaf(source.Locator()), "wood.shd");
  // The box is ticked, but a shader is one file, so the tick must not turn it into a sequence.
  EXPECT_FALSE(source.IsSequence());
  // The box kept its state.
  FWDynamicString name("walk");
  // This callback does not touch the box. That walk0001.png comes back as a sequence therefore
  // shows that the tick from the first question is still in force.
  Answer(scratch.Path("walk0001.png"), [&](FWWindow* d) { title = TitleOf(d); });
  ASSERT_TRUE(AskForTextureFileTitled(source, name));
  EXPECT_TRUE(source.IsSequence());
  EXPECT_EQ(title, "Where is the texture \"walk\"?");
  ShaderPreviews::Install(nullptr);
}

TEST_F(OpenFileDialogs, TheModelQuestionReadsDoneFromItsSecondRun) {
  const std::string model = Text("cube.fac", "FACT");
  // One object serves both runs, as the button's title depends on whether it has run before.
  OpenObjectFileOptions options;
  std::vector<std::string> cancels;
  auto look = [&](FWWindow* d) {
    auto* cancel = dynamic_cast<PushButton*>(d->ViewMngr().FindViewById(FD_FileDialogWindow::kCancelItem));
    // A missing button is noted as "?", so the list still has one entry per run and the index
    // below stays right.
    cancels.push_back(cancel ? cancel->GetTitle().CString() : "?");
  };
  FS_Locator file;
  Answer(model, look);
  ASSERT_TRUE(options.Run(file));
  EXPECT_EQ(FourCCText(file.Kind()), "FACT");
  Answer("", look);
  // Leaving after the first file was chosen is no failure, which is why the button reads "Done",
  // yet Run still answers false.
  EXPECT_FALSE(options.Run(file));
  ASSERT_EQ(cancels.size(), 2u);
  EXPECT_NE(cancels[0], "Done");
  EXPECT_EQ(cancels[1], ListString(25125, 3));
  EXPECT_EQ(Names(options.Dialog().Filters()), (std::vector<std::string>{"FACT files", "All Files"}));
}

class ModelImportDialog : public OpenFileDialogs {
 protected:
  void SetUp() override {
    OpenFileDialogs::SetUp();
    BabelLib::TranslatorRegistryStartup();
  }
  // The GoZ command is static and would reach the next test, so it is cleared along with the
  // registry.
  void TearDown() override {
    BabelLib::TranslatorRegistryShutdown();
    OpenModelFileOptions::SetGoZSettingsCommand(nullptr);
    OpenFileDialogs::TearDown();
  }
  // Takes at most six, the number of codes in the table. The filter list puts one entry before the
  // importers and one after, so three importers make five filters and importer 2 is filter 3.
  void Register(int count) {
    static const char codes[][5] = {"TSA ", "TSB ", "TSC ", "TSD ", "TSE ", "TSF "};
    for (int i = 0; i < count; ++i)
      BabelLib::TranslatorRegistry::RegisterImporter(
          TestImporter(Atlas::MakeFourCC(codes[i]), "Test models " + std::to_string(i + 1)));
  }
  // Filter numbers start at 1 and pop-up items at 0, hence the subtraction. Selecting the item
  // changes just the pop-up; DoControl is what tells the dialog about it, as a user's choice
  // would.
  static void ChooseFilter(FWWindow* d, std::int32_t index) {
    auto* popup = dynamic_cast<Popup*>(d->ViewMngr().FindViewById(FD_FileDialogWindow::kFilterItem));
    ASSERT_NE(popup, nullptr);
    popup->SelectItem(index - 1);
    d->DoControl(popup);
  }
  // Gives the number counted from 1, or -1 when the dialog has no filter pop-up.
  static std::int32_t ShownFilter(FWWindow* d) {
    auto* popup = dynamic_cast<Popup*>(d->ViewMngr().FindViewById(FD_FileDialogWindow::kFilterItem));
    return popup ? popup->GetSelectedItem() + 1 : -1;
  }
};

TEST_F(ModelImportDialog, TheFilterAndFolderAreRememberedAfterOKOnly) {
  Register(3);
  fs::create_directories(scratch.Path("models"));
  Text("models/a.tst", "a");
  Text("models/b.tst", "b");
  std::vector<FS_Locator> files;
  std::vector<FWFileFilter> filters;
  std::vector<std::int32_t> shown;
  {
    // Lives in its own block, so the next object starts afresh. What it shows must come from state
    // kept outside the object.
    OpenModelFileOptions options;
    Answer(scratch.Path("models/a.tst"), [&](FWWindow* d) {
      filters = RunningFilters();
      shown.push_back(ShownFilter(d));
      ChooseFilter(d, 3);
    });
    ASSERT_TRUE(options.Run(files));
    EXPECT_EQ(options.FilterIndex(), 3);
  }
  EXPECT_EQ(Names(filters), (std::vector<std::string>{"Add FACT files", "Test models 1", "Test models 2",
                                                      "Test models 3", "All Files"}));
  // Index 2 in this vector is filter 3, the one chosen above.
  EXPECT_EQ(Types(filters[2]), std::vector<std::string>{"TSB "});
  {
    OpenModelFileOptions options;
    // A bare name is looked for in the last model folder; a cancelled run
    // with another filter changes nothing.
    Answer("", [&](FWWindow* d) {
      shown.push_back(ShownFilter(d));
      ChooseFilter(d, 5);
    });
    EXPECT_FALSE(options.Run(files));
    Answer("b.tst", [&](FWWindow* d) { shown.push_back(ShownFilter(d)); });
    ASSERT_TRUE(options.Run(files));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].PathString(), scratch.Path("models/b.tst"));
  }
  // The first dialog starts at filter 1. The second shows the 3 confirmed with OK, and the third
  // still shows 3, because the 5 was chosen in a cancelled run.
  EXPECT_EQ(shown, (std::vector<std::int32_t>{1, 3, 3}));
}

// At namespace scope so that the command's lambda can count without a capture.
int gGoZRuns = 0;

TEST_F(ModelImportDialog, ControlWithTheEighthFilterClosesTheDialogAndOpensTheGoZSettings) {
  // Six importers and the two fixed entries make exactly eight filters, so the eighth exists and
  // is the last.
  Register(6);
  gGoZRuns = 0;
  OpenModelFileOptions::SetGoZSettingsCommand([] { ++gGoZRuns; });
  OpenModelFileOptions options;
  std::vector<FS_Locator> files;
  // Without the key the filter only changes.
  Answer("", [&](FWWindow* d) { ChooseFilter(d, 8); });
  EXPECT_FALSE(options.Run(files));
  EXPECT_EQ(gGoZRuns, 0);
  bool stillOpen = true;
  // No file is answered here: the dialog has to close by itself when the filter is chosen.
  clicker->LookNext(
      [&](FWWindow* d) {
        ws->InjectKeyDown(FWKey::kControl);
        // Filter 7 with Control held must not start the command, or the count below would be 2.
        ChooseFilter(d, 7);
        ChooseFilter(d, 8);
        auto* modal = dynamic_cast<FWModalDialog*>(d);
        // A window that is not a modal dialog counts as still open, so a failed cast fails the
        // test instead of passing it.
        stillOpen = !modal || !modal->IsDone();
      },
      [] {});
  // To the caller, the way out to the settings looks like a cancelled question.
  EXPECT_FALSE(options.Run(files));
  // Released after the run, so that Control does not stay down on the screen.
  ws->InjectKeyUp(FWKey::kControl);
  EXPECT_FALSE(stillOpen);
  EXPECT_EQ(gGoZRuns, 1);
}

TEST_F(OpenFileDialogs, TheMotionQuestionTellsFbxFilesFromOthers) {
  // The upper-case extension is deliberate: the answer must not depend on its case.
  const std::string fbx = Text("x.FBX", "fbx"), bvh = Text("x.bvh", "HIERARCHY");
  FS_Locator file;
  std::vector<FWFileFilter> filters;
  Answer("", [&](FWWindow*) { filters = RunningFilters(); });
  EXPECT_EQ(AskForMotionFile(file), kMotionFileCancelled);
  EXPECT_TRUE(file.IsEmpty());
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(Types(filters[0]),
            (std::vector<std::string>{"TEXT", "BAN ", "RZ3 ", "BVA ", "BVH ", "OBM ", "FBX "}));
  Answer(fbx);
  EXPECT_EQ(AskForMotionFile(file), kMotionFileFbx);
  Answer(bvh);
  EXPECT_EQ(AskForMotionFile(file), kMotionFileMotion);
  EXPECT_EQ(FourCCText(file.Kind()), "BVH ");
}

TEST_F(OpenFileDialogs, TheSceneQuestionTypesTheFileByWhatItHolds) {
  struct Case {
    std::string path;
    bool accepted;
    const char* kind;
  };
  // Content and name both count. LWSC text is typed LWSC under .txt as well as .lws, while an .lws
  // without it is refused. A project keeps the kind TEXT when its name ends in .txt and is AMSU
  // otherwise, even as .bin. The .fbx file is accepted by its extension.
  const Case cases[] = {
      {ProjectFile("scene.prj"), true, "AMSU"},
      {ProjectFile("saved.txt"), true, "TEXT"},
      {ProjectFile("project.bin"), true, "AMSU"},
      {Text("scene.txt", "LWSC\n3\n"), true, "LWSC"},
      {Text("scene.lws", "LWSC\n3\n"), true, "LWSC"},
      {Text("fake.lws", "not a scene"), false, ""},
      {Text("notes.txt", "just some words"), false, ""},
      {Text("model.fbx", "Kaydara"), true, "FBX "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FS_Locator file;
    Answer(c.path);
    EXPECT_EQ(AskForSceneFile(file), c.accepted);
    // Refused files have no expected kind, so just the answer is checked for them.
    if (c.accepted) EXPECT_EQ(FourCCText(file.Kind()), c.kind);
  }
}

TEST_F(OpenFileDialogs, AnFbxSceneIsMergedAtOnceAndTheQuestionAnswersFalse) {
  ImportDouble imports;
  SceneImports::Install(&imports);
  // Leftover messages would end up in the list compared below, which must match in number and
  // order.
  ChangeQueue_Clear();
  const std::string fbx = Text("rig.FbX", "fbx");
  FS_Locator file;
  bool parent = false;
  Answer(fbx);
  // False means that the caller has nothing left to merge, not that the import failed. The import
  // has already run, and the empty locator keeps the caller from merging the file a second time.
  EXPECT_FALSE(AskForMergeProject(file, parent));
  EXPECT_TRUE(file.IsEmpty());
  ASSERT_EQ(imports.calls.size(), 1u);
  EXPECT_EQ(imports.calls[0].leaf, "rig.FbX");
  EXPECT_TRUE(imports.calls[0].merge);
  EXPECT_FALSE(imports.calls[0].motionOnly);
  std::vector<std::pair<std::int32_t, std::uint32_t>> posted;
  // Empties the queue in posting order. Codes and masks are compared as pairs, so a change to
  // either, or to the order, fails the test.
  for (ChangeMessage m; ChangeQueue_TakeNext(&m);) posted.emplace_back(m.code, m.mask);
  EXPECT_EQ(posted, (std::vector<std::pair<std::int32_t, std::uint32_t>>{
                        {45, 0x3fffffff}, {6, 0x7fffff00}, {1, 0x7fffffff}, {39, 0x7fffffff}, {42, 0x7fffffff}}));

  // A project takes the check box's state, which stays for the next use.
  const std::string project = ProjectFile("other.prj");
  Answer(project, [](FWWindow* d) { Tick(d, "Merge project using parent node"); });
  ASSERT_TRUE(AskForMergeProject(file, parent));
  EXPECT_TRUE(parent);
  // Set back to false, so that the true found after the next question comes from the remembered
  // box, which that callback-free answer does not tick.
  parent = false;
  Answer(ProjectFile("saved.txt"));
  ASSERT_TRUE(AskForMergeProject(file, parent));
  EXPECT_TRUE(parent);
  EXPECT_EQ(FourCCText(file.Kind()), "TEXT");
  Answer(Text("notes.txt", "words"));
  EXPECT_FALSE(AskForMergeProject(file, parent));
  // Still one call: neither the projects nor the refused text went to the FBX import.
  EXPECT_EQ(imports.calls.size(), 1u);
  SceneImports::Install(nullptr);
  ChangeQueue_Clear();
}

TEST_F(OpenFileDialogs, AnEnvelopeIsANativeOneOrTextStartingWithLWEN) {
  // The extension .env is enough whatever the file holds. A .txt must begin with LWEN in capitals,
  // so lower case and an empty file are refused, and LWEN in a .bin does not help.
  const struct {
    std::string path;
    bool accepted;
  } cases[] = {{Text("a.txt", "LWEN\n1\n"), true},
               {Text("b.txt", "lwen\n1\n"), false},
               {Text("c.txt", ""), false},
               {Text("d.env", "anything"), true},
               {Text("e.bin", "LWEN"), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FS_Locator file;
    Answer(c.path);
    EXPECT_EQ(AskForEnvelopeFile(file), c.accepted);
  }
}

TEST_F(OpenFileDialogs, TheProgramReachesTheQuestionsThroughItsSlots) {
  // Fills the slots used below. The calls go through Get() as the program's do, so a question left
  // out of the installation fails here even if its own test passes.
  SmallDialogs_Install();
  // The pictures go into the program folder because the bare names below are looked for there.
  fs::copy_file(Png("a.png", 4, 4), programs + "/a.png");
  fs::copy_file(Png("b.png", 4, 4), programs + "/b.png");
  FS_Locator file;
  Answer(ProjectFile("saved.txt"));
  ASSERT_TRUE(FileDialogCommands::Get()->AskForSceneFile(file));
  EXPECT_EQ(FourCCText(file.Kind()), "TEXT");
  std::vector<FS_Locator> images;
  // Several files are answered as quoted names with a space between. They come back in the order
  // given, b before a, not sorted.
  Answer("\"b.png\" \"a.png\"");
  ASSERT_TRUE(FileDialogCommands::Get()->OpenImagesDialog(images));
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(Leaf(images[0]), "b.png");
  EXPECT_EQ(Leaf(images[1]), "a.png");
  Vid_FileLocator source;
  Answer("a.png");
  ASSERT_TRUE(ImageFileDialog::Get()->AskForImageFile(source));
  EXPECT_EQ(source.Locator().PathString(), programs + "/a.png");
  Answer(Text("cube.fac", "x"));
  ASSERT_TRUE(ObjectFileChoosers::Get()->ObjectFileChooser(&file));
  EXPECT_EQ(Leaf(file), "cube.fac");
  SmallDialogs_Uninstall();
}

}  // namespace
