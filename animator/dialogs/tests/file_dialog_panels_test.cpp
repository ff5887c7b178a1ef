// The open dialogs' panels following the selection: what the image preview
// shows of a file in each view, what it refuses, and the material preview.
#include "animator/dialogs/file_dialog_panels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "animator/dialogs/tests/open_file_test_support.h"
#include "animator/materials/material_preview_services.h"

namespace {

using Atlas::FS_Locator;

FS_Locator Loc(const std::string& path) { return FS_Locator(path.c_str()); }

class FileDialogPanels : public OpenFileTest {
 protected:
  // The panel with the view and the compute box as given, shown the file.
  const PanelPreview& ShowIn(CustomItems_Display& panel, const std::string& path, std::int32_t item, bool compute) {
    panel.Show().SetSelection(item);
    panel.Compute().SetChecked(compute);
    panel.SelectionChanged({});
    panel.SelectionChanged({Loc(path)});
    return panel.Shown();
  }
};

TEST_F(FileDialogPanels, TheInformationViewShowsTheFactsWhateverTheComputeBox) {
  const struct {
    std::string path;
    std::vector<std::string> lines;
  } cases[] = {
      {Png("alpha.png", 100, 100), {"Image", "Size: 100 x 100", "Color: 32", "Alpha: 8", "Still Frame"}},
      // The movies are written without alpha.
      {Movie("long.mov", 250), {"Movie", "Size: 4 x 4", "Color: 24", "Alpha: None", "Total: 250 frames"}},
      {Movie("one.mov", 1), {"Image", "Size: 4 x 4", "Color: 24", "Alpha: None", "Still Frame"}},
  };
  CustomItems_Display panel;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const PanelPreview& shown = ShowIn(panel, c.path, CustomItems_Display::kItemFacts, false);
    EXPECT_EQ(shown.kind, PanelPreview::kFacts);
    EXPECT_EQ(shown.lines, c.lines);
    EXPECT_FALSE(shown.text.empty());
  }
}

TEST_F(FileDialogPanels, ColourAndAlphaAreDrawnOnlyWithTheComputeBoxAndFollowOneSelectedFile) {
  const std::string png = Png("alpha.png", 100, 100);
  CustomItems_Display panel;
  EXPECT_EQ(ShowIn(panel, png, CustomItems_Display::kItemColour, false).kind, PanelPreview::kBlank);
  EXPECT_EQ(ShowIn(panel, png, CustomItems_Display::kItemColour, true).kind, PanelPreview::kPicture);
  ASSERT_NE(panel.PreviewBuffer(), nullptr);
  EXPECT_EQ(panel.PreviewBuffer()->Width(), 100);
  // The alpha view: the alpha channel as grey; the top row is transparent,
  // the bottom row opaque.
  panel.Show().SetSelection(CustomItems_Display::kItemAlpha);
  panel.ControlChanged(&panel.Show());
  ASSERT_EQ(panel.Shown().kind, PanelPreview::kPicture);
  const ImageBuffer* alpha = panel.PreviewBuffer();
  auto pixel = [&](int x, int y) {
    return *reinterpret_cast<const std::uint32_t*>(alpha->GetPixels() + y * alpha->GetRowBytes() + x * 4) & 0xffffff;
  };
  EXPECT_EQ(pixel(5, 0), 0u);
  EXPECT_EQ(pixel(5, 99), 0xffffffu);

  // The same file again draws nothing new; two files blank the preview.
  const std::int32_t draws = panel.DrawCount();
  panel.SelectionChanged({Loc(png)});
  EXPECT_EQ(panel.DrawCount(), draws);
  panel.SelectionChanged({Loc(png), Loc(Png("b.png", 4, 4))});
  EXPECT_EQ(panel.Shown().kind, PanelPreview::kBlank);
  EXPECT_TRUE(panel.CurrentFile().IsEmpty());
  panel.ReleasePreview();
  EXPECT_EQ(panel.PreviewBuffer(), nullptr);
}

// A header of no size or of a size past what the readers hold makes no
// buffer and divides nothing.
TEST_F(FileDialogPanels, AFileTheReadersRefuseShowsNotAnImageFileAndMakesNoBuffer) {
  const std::string paths[] = {Text("notes.txt", "words"), PngHeader("empty.png", 0, 0),
                               PngHeader("huge.png", 60000, 60000), PngHeader("wide.png", 70000, 1)};
  CustomItems_Display panel;
  for (const std::string& path : paths) {
    for (std::int32_t item : {0, 1, 2}) {
      SCOPED_TRACE(path + " " + std::to_string(item));
      const PanelPreview& shown = ShowIn(panel, path, item, true);
      EXPECT_EQ(shown.kind, PanelPreview::kText);
      EXPECT_EQ(shown.text, "Not an Image file.");
      EXPECT_EQ(panel.PreviewBuffer(), nullptr);
    }
  }
}

// Cut in the middle of its pixels: the reader refuses it, nothing is shown
// of it, and the next whole file previews.
TEST_F(FileDialogPanels, AnImageCutInItsPixelsShowsNoPicture) {
  const std::string full = Png("whole.png", 40, 40);
  const std::string bytes = scratch.ReadFile("whole.png");
  const std::string cut = Text("cut.png", bytes.substr(0, bytes.size() / 2));
  CustomItems_Display panel;
  for (std::int32_t item : {0, 1, 2}) EXPECT_NE(ShowIn(panel, cut, item, true).kind, PanelPreview::kPicture) << item;
  EXPECT_EQ(ShowIn(panel, full, CustomItems_Display::kItemColour, true).kind, PanelPreview::kPicture);
}

TEST_F(FileDialogPanels, TheTexturePanelTellsItsOwnTexts) {
  CustomItems_Texture panel;
  EXPECT_EQ(panel.Show().Items(), (std::vector<std::string>{"Color", "Alpha", "Info"}));
  const PanelPreview& shown = ShowIn(panel, Movie("one.mov", 1), CustomItems_Display::kItemFacts, false);
  EXPECT_EQ(shown.lines, (std::vector<std::string>{"Image", "Size: 4 x 4", "Color: 24", "Alpha: None",
                                                   "Still Frame"}));
  EXPECT_EQ(ShowIn(panel, Text("notes.txt", "words"), 0, true).text, "Not an Image file.");
}

class MaterialPreviewDouble : public MaterialPreviewServices {
 public:
  std::unique_ptr<ImageBuffer> ReadMaterialPreview(const FS_Locator& file) override {
    if (file.Leaf() != FWDynamicString("shown.mtr")) return nullptr;
    return std::make_unique<ImageBuffer>(FWRect(0, 0, 8, 8), 32);
  }
};

TEST_F(FileDialogPanels, TheMaterialPreviewKeepsTheLastSingleFile) {
  MaterialPreviewDouble materials;
  MaterialPreviews::Install(&materials);
  const std::string shown = Text("shown.mtr", "m"), bare = Text("bare.mtr", "m");
  CustomItems_Material panel;
  panel.SelectionChanged({Loc(bare)});
  EXPECT_EQ(panel.Shown().kind, PanelPreview::kText);
  EXPECT_EQ(panel.Shown().text, "Not a Material File.");
  panel.SelectionChanged({Loc(shown)});
  EXPECT_EQ(panel.Shown().kind, PanelPreview::kPicture);
  const std::int32_t draws = panel.DrawCount();
  panel.SelectionChanged({});
  panel.SelectionChanged({Loc(shown), Loc(bare)});
  panel.SelectionChanged({Loc(shown)});
  EXPECT_EQ(panel.DrawCount(), draws);
  EXPECT_EQ(panel.Shown().kind, PanelPreview::kPicture);
  MaterialPreviews::Install(nullptr);
}

}  // namespace

namespace {

// Names that hold no readable image: nothing is shown of them, nothing
// waits on them, and the panel previews the next whole file.
TEST_F(FileDialogPanels, NamesThatAreNoImageFileShowNoPicture) {
  const std::string whole = Png("whole.png", 8, 8);
  const std::string png = scratch.ReadFile("whole.png");
  const std::string movie = (Movie("m.mov", 3), scratch.ReadFile("m.mov"));
  std::vector<std::string> paths = {
      Text("zero.png", ""), Text("zero.mov", ""), Text("zero.jpg", ""),
      Text("cut.jpg", std::string("\xff\xd8\xff\xe0\x00\x10JFIF\0", 11)),
      Text("cutmovie.mov", movie.substr(0, movie.size() / 3)),
      Text("head.mov", movie.substr(0, 8)),
      Text("sig.png", png.substr(0, 8)),
  };
  const std::string folder = scratch.Path("folder.png");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  paths.push_back(folder);
  CustomItems_Display panel;
  for (const std::string& path : paths) {
    for (std::int32_t item : {0, 1, 2}) {
      SCOPED_TRACE(path + " " + std::to_string(item));
      EXPECT_NE(ShowIn(panel, path, item, true).kind, PanelPreview::kPicture);
    }
  }
  EXPECT_EQ(ShowIn(panel, whole, CustomItems_Display::kItemColour, true).kind, PanelPreview::kPicture);
}

// A header that claims a large picture the file cannot hold: no buffer of
// the claimed size is made, nor kept, for the bytes that are not there.
TEST_F(FileDialogPanels, AHeaderClaimingMorePixelsThanTheFileHoldsKeepsNoBuffer) {
  const std::string lying = PngHeader("lying.png", 8000, 8000);
  CustomItems_Display panel;
  for (std::int32_t item : {0, 1}) {
    EXPECT_NE(ShowIn(panel, lying, item, true).kind, PanelPreview::kPicture) << item;
    EXPECT_EQ(panel.PreviewBuffer(), nullptr) << item;
  }
  EXPECT_EQ(ShowIn(panel, lying, CustomItems_Display::kItemFacts, true).text, "Not an Image file.");
}

// A pipe is never opened: a reader would wait for a writer that never
// comes.  A writer meets every reader of the pipe here, and is let go
// afterwards; it tells whether the panel had opened the pipe.
TEST_F(FileDialogPanels, APipeAtTheSelectedNameIsNotOpened) {
  const std::string fifo = scratch.Path("pipe.png");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> releasing{false}, readerCame{false};
  std::thread writer([&] {
    for (;;) {
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      if (fd >= 0) ::close(fd);
      if (releasing || fd < 0) return;
      readerCame = true;
    }
  });
  CustomItems_Display panel;
  for (std::int32_t item : {0, 1, 2}) EXPECT_EQ(ShowIn(panel, fifo, item, true).text, "Not an Image file.") << item;
  releasing = true;
  const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  if (release >= 0) ::close(release);
  EXPECT_FALSE(readerCame);
}

}  // namespace
