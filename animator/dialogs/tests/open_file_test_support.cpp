/*
 * Prepares the file services, folders and dialogs that open-file tests need, and writes the small
 * files those tests open. A question passes through NotingDialogs to the real implementation,
 * while its filters stay readable in a file-level list. Answer queues a look and the keystrokes
 * before the question is asked; RunningFilters and Tick can then work on the dialog from inside
 * that look. The fixture writers put their file in the scratch folder and return its path.
 */
#include "animator/dialogs/tests/open_file_test_support.h"

#include <filesystem>
#include <fstream>

#include "animator/dialogs/open_file_dialogs.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_output.h"
#include "animator/media/vid_registry.h"
#include "animator/media/vid_write_png.h"
#include "animator/shell/app_setup.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "framework/controls/check_box.h"
#include "framework/draw/image_buffer.h"
#include "framework/file_dialogs.h"

namespace fs = std::filesystem;

namespace {

std::vector<FWFileFilter> gNotedFilters;

// Alpha sits in the top byte and runs from 0 in the first row to 255 in the last: a height of 4
// gives 0, 85, 170, 255. A height of 1 divides by 1 rather than 0 and gives alpha 0. The next byte
// is (2x + n) mod 256, so successive movie frames differ.
std::unique_ptr<ImageBuffer> Frame(int width, int height, int n) {
  auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, width, height), 32);
  for (int y = 0; y < height; ++y) {
    // Rows are found through GetRowBytes, since a row may take more bytes than width * 4.
    auto* row = reinterpret_cast<std::uint32_t*>(image->GetPixels() + y * image->GetRowBytes());
    for (int x = 0; x < width; ++x)
      row[x] = (std::uint32_t(255 * y / std::max(1, height - 1)) << 24) | (std::uint32_t(x * 2 + n) & 0xff) << 16 |
               0x4080;
  }
  return image;
}

// The bitwise, reflected CRC-32 that PNG chunks carry. 0u - (crc & 1u) is all ones when the low
// bit is set and zero otherwise, so the polynomial is applied without a branch. The loop reads
// unsigned char because a negative char would be widened with one bits and spoil the sum.
std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// PNG stores integers with the high byte first: 13 becomes 00 00 00 0D.
std::string Big32(std::uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// Peers are walked by the loop and children by recursion, a parent before its children. A null
// view ends the walk, so an empty tree is fine.
void Visit(FWView* view, const std::function<void(FWView*)>& see) {
  for (; view; view = view->NextPeer()) {
    see(view);
    Visit(view->FirstChild(), see);
  }
}

}  // namespace

void OpenFileTest::SetUp() {
  SmallDialogTest::SetUp();
  clicker = std::make_unique<DialogClicker>();
  Atlas::FS_CreateFileTypeRegistry();
  App_RegisterFileTypes();
  VideoImage::Vid_RegisterEngines();
  Atlas::FS_CreateFolderRegistry();
  programs = scratch.Path("programs");
  materials = scratch.Path("materials");
  fs::create_directories(programs);
  fs::create_directories(materials);
  Atlas::FS_RegisterFolder(kFolderPrograms, Atlas::FS_Locator(programs.c_str()));
  Atlas::FS_RegisterFolder(kFolderMaterials, Atlas::FS_Locator(materials.c_str()));
  OpenFileDialogs_Reset();
  FD_InstallFileDialogs();
  // The real services are fetched before the wrapper is installed; in the other order the wrapper
  // would forward to itself without end.
  dialogs.real = FileDialogs::Get();
  FileDialogs::Install(&dialogs);
}

bool OpenFileTest::NotingDialogs::RunOpenDialog(const std::string& title, const std::vector<FWFileFilter>& filters,
                                                const std::string& startFolder, std::int32_t& chosenFilter,
                                                std::string& path) {
  // The filters are held just while the real dialog runs, so once it returns RunningFilters has no
  // stale list to report.
  gNotedFilters = filters;
  const bool ok = real->RunOpenDialog(title, filters, startFolder, chosenFilter, path);
  gNotedFilters.clear();
  return ok;
}

bool OpenFileTest::NotingDialogs::RunSaveDialog(const std::string& title, const std::string& defaultName,
                                                const std::vector<FWFileFilter>& filters, std::string& path) {
  return real->RunSaveDialog(title, defaultName, filters, path);
}

void OpenFileTest::TearDown() {
  // Uninstalled first, because `dialogs` is a member and the installed pointer must not outlive
  // it.
  FileDialogs::Install(nullptr);
  OpenFileDialogs_Reset();
  VideoImage::Vid_DisposeInventories();
  Atlas::FS_ClearFolderRegistry();
  Atlas::FS_ClearFileTypes();
  // Made after the base SetUp, so destroyed before the base TearDown.
  clicker.reset();
  SmallDialogTest::TearDown();
}

std::string OpenFileTest::Png(const std::string& name, int width, int height) {
  Atlas::FS_Locator file(scratch.Path(name).c_str());
  EXPECT_TRUE(VideoImage::WritePNG(*Frame(width, height, 0), file, nullptr));
  return scratch.Path(name);
}

std::string OpenFileTest::Movie(const std::string& name, int frames) {
  Atlas::FS_Locator file(scratch.Path(name).c_str());
  file.SetKind(file.FileType());
  {
    // The inner scope destroys the output before the path is returned, so its destructor has run
    // by the time a test opens the movie.
    VideoImage::Vid_Output output(file);
    for (int n = 0; n < frames; ++n) output.WriteFrame(*Frame(4, 4, n), 1.0f);
  }
  return scratch.Path(name);
}

std::string OpenFileTest::PngHeader(const std::string& name, std::uint32_t width, std::uint32_t height) {
  // The 13 data bytes are width, height, then depth 8, colour type 6 (RGBA) and three zeros. The
  // type name is part of the string because the checksum covers type and data, but not the length.
  const std::string ihdr = "IHDR" + Big32(width) + Big32(height) + std::string{8, 6, 0, 0, 0};
  const std::string iend = "IEND";
  const std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + Big32(13) + ihdr + Big32(Crc32(ihdr)) + Big32(0) +
                            iend + Big32(Crc32(iend));
  scratch.WriteFile(name, bytes);
  return scratch.Path(name);
}

std::string OpenFileTest::Text(const std::string& name, const std::string& contents) {
  scratch.WriteFile(name, contents);
  return scratch.Path(name);
}

std::string OpenFileTest::ProjectFile(const std::string& name) {
  // The explicit length of 10 keeps the embedded zeros; without it the string would end after
  // "vrsn".
  return Text(name, std::string("vrsn\0\0\0\x02\0\x01", 10));
}

void OpenFileTest::Answer(const std::string& text, std::function<void(FWWindow*)> look) {
  // Both steps run after Answer has returned, so they own their copies of `look` and `text`.
  clicker->LookNext(
      [look = std::move(look)](FWWindow* dialog) {
        if (look) look(dialog);
      },
      [this, text] {
        if (text.empty()) {
          Key(FWKey::kEscape);
          return;
        }
        Type(text);
        Key(FWKey::kReturn);
      });
}

std::vector<FWFileFilter> OpenFileTest::RunningFilters() {
  const FD_OpenFileDialog* dialog = OpenFileDialogs_Running();
  return dialog ? dialog->Filters() : gNotedFilters;
}

std::string OpenFileTest::TitleOf(FWWindow* dialog) { return dialog ? dialog->GetTitle().CString() : ""; }

// The walk does not stop at a match, so the last box with that label is taken. A missing label
// fails the test but returns from this helper alone.
void OpenFileTest::Tick(FWWindow* dialog, const char* label) {
  CheckBox* found = nullptr;
  Visit(dialog->ViewMngr().GetViewTree(), [&](FWView* v) {
    auto* box = dynamic_cast<CheckBox*>(v);
    if (box && std::string(box->GetTitle().CString()) == label) found = box;
  });
  ASSERT_NE(found, nullptr) << label;
  // The value is flipped before DoControl, so the dialog handles the click with the box in its new
  // state.
  found->SetValue(!found->GetValue());
  dialog->DoControl(found);
}

std::vector<std::string> Names(const std::vector<FWFileFilter>& filters) {
  std::vector<std::string> out;
  for (const FWFileFilter& f : filters) out.push_back(f.name);
  return out;
}

std::vector<std::string> Types(const FWFileFilter& filter) {
  std::vector<std::string> out;
  for (Atlas::FourCC t : filter.types) out.push_back(Atlas::FourCCText(t));
  return out;
}
