/*
 * Shows one folder of presets as cells: cell 0 stands for the folder itself, and the cells after
 * it are its subfolders, each with the first preset found in it, if there is one. BrowseFolder and
 * OpenItem replace the whole list through SetRoot, ScanFolder and SetTitleFromFolder, in that
 * order, because the last two read the folder from cell 0. Refresh instead compares the cells with
 * the disk and rereads only what differs. One shared pointer, set by the constructor, leads the
 * installed browser services to the palette, and the view mode is kept apart from it for the whole
 * run.
 */
#include "animator/materials/ibl/environment_ui/ibl_palette.h"

#include <algorithm>
#include <new>
#include <set>
#include <utility>

#include "animator/feedback/user_feedback_services.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ibl_preset_folders.h"
#include "animator/materials/ibl/ibl_preset_load.h"
#include "animator/materials/ibl/ibl_preset_services.h"
#include "animator/shell/startup_sequence.h"
#include "base/files/fs_exceptions.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"
#include "framework/resource_popup_menus.h"

namespace {

constexpr std::int16_t kPalettesStartUpStep = 18;
constexpr std::int32_t kMenuList = 1, kMenuStrip = 3;

// Returned by reference so that the constructor, the destructor and CreateIBLPalette can set or
// clear the one pointer.
TWPaletteIBL*& ThePalette() {
  static TWPaletteIBL* palette = nullptr;
  return palette;
}

// The view mode of the run: the field at first.
std::int32_t& ViewMode() {
  static std::int32_t mode = kArrangeField;
  return mode;
}

// Changes only A to Z ('Q' becomes 'q'); every other byte, including those of multibyte
// characters, passes unchanged.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

class ViewModePrep final : public FWMenuPopupPrep {
 public:
  explicit ViewModePrep(std::int32_t mode) : mode_(mode) {}
  void Prepare(FWPopupMenu* popup) override {
    FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
    if (!menu) return;
    for (std::int32_t command = kMenuList; command <= kMenuStrip; ++command)
      if (FWUserOp* item = menu->FindByCommand(command, nullptr)) {
        // Menu commands run one above the view modes: mode 0 checks command 1, mode 2 checks
        // command 3. The other items have the flag cleared, so just one check remains.
        if (command == mode_ + 1) item->flags |= kOpChecked;
        else item->flags &= ~kOpChecked;
      }
  }

 private:
  std::int32_t mode_;
};

// The subfolders of a folder, each handed on as found.
template <class Take>
class SubfolderWalk final : public Atlas::FS_DirectoryAction {
 public:
  explicit SubfolderWalk(Take take) : take_(std::move(take)) {}
  void Visit(const Atlas::FS_Locator& folder) override { take_(folder); }

 private:
  Take take_;
};

// Gives the set in Refresh its order; two locators count as the same folder when neither is less
// than the other.
struct LocatorLess {
  bool operator()(const Atlas::FS_Locator& a, const Atlas::FS_Locator& b) const { return a.ComponentsLess(b); }
};

class PresetBrowser final : public IBLPresetBrowserServices {
 public:
  // The palette is looked up at each call, so a request made while there is none does nothing.
  void BrowsePresetFolder(const Atlas::FS_Locator& folder) override {
    if (TWPaletteIBL* palette = IBLPalette()) palette->BrowseFolder(folder);
  }
  void RefreshPresetFolder() override {
    if (TWPaletteIBL* palette = IBLPalette()) palette->Refresh();
  }
};

bool MakePalette() { return CreateIBLPalette() != nullptr; }

}  // namespace

// ---------------------------------------------------------------------------
// Cells

IBLPaletteItem::IBLPaletteItem() = default;
IBLPaletteItem::~IBLPaletteItem() = default;

void IBLPaletteItem::SetLocation(const Atlas::FS_Locator& folder) {
  location = folder;
  preset = FindFirstPreset(folder);
  // Icon and stamp are emptied before the early return, so a cell that is set again to a folder
  // without a preset keeps nothing of the former one.
  icon.reset();
  stamp = {};
  if (!preset) return;
  icon = preset->LoadIcon();
  stamp = FileStamp();
}

// Reads the stamp the preset's file has now. SetLocation stores the result, and Refresh calls this
// again to compare the two.
Atlas::FS_FileStamp IBLPaletteItem::FileStamp() const {
  Atlas::FS_FileStamp now;
  if (!preset) return now;
  Atlas::FS_Locator file;
  preset->GetLocation(file);
  // A file that went has no stamp: the refresh then reads the folder anew.
  if (Atlas::FS_GetFileStampPAC(file, now) != 0) return {};
  return now;
}

std::string IBLPaletteItem::Name() const {
  return location.IsEmpty() ? std::string("<Unknown>") : std::string(location.Leaf().CString());
}

// Cells without a preset come first, then names are compared without regard to ASCII case. A plain
// folder "beta" thus precedes a preset folder "Alpha", while "Abc" and "abc" rank equal.
bool IBLPaletteItemLess(const IBLPaletteItem& a, const IBLPaletteItem& b) {
  const bool aPreset = a.preset != nullptr, bPreset = b.preset != nullptr;
  if (aPreset != bPreset) return !aPreset;
  const std::string x = a.Name(), y = b.Name();
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
    // Compared as unsigned, since plain char may be signed: byte 0xE9 would then be negative and
    // sort before 'a' instead of after 'z'.
    return static_cast<unsigned char>(LowerAscii(p)) < static_cast<unsigned char>(LowerAscii(q));
  });
}

// ---------------------------------------------------------------------------
// The palette

TWPaletteIBL::TWPaletteIBL() : TWLibraryPalette(kIBLPaletteKind, 0, 1) {
  ThePalette() = this;
  SetCloseBoxEnabled(true);
  SetTitleColors(FWColor::RGB(163, 224, 178), FWColor::RGB(115, 157, 125));
  if (!CreateInRect(nullptr, FWRect(0, 0, 640, 480))) {
    // The destructor does not run for an object whose constructor throws, so the shared pointer
    // has to be cleared here.
    ThePalette() = nullptr;
    throw std::bad_alloc();
  }
  parentPicture_ = DiskImage::Acquire(kLibraryParentPicture, Atlas::MakeFourCC("PICT"));
  folderPicture_ = DiskImage::Acquire(kLibraryFolderPicture, Atlas::MakeFourCC("PICT"));
  presetPicture_ = DiskImage::Acquire(kIBLPresetPicture, Atlas::MakeFourCC("PICT"));
  Setup(ViewMode(), false);
  UseViewMode(ViewMode());
}

TWPaletteIBL::~TWPaletteIBL() {
  DiskImage::Release(parentPicture_);
  DiskImage::Release(folderPicture_);
  DiskImage::Release(presetPicture_);
  ClearItems();
  // Cleared only if it still points to this palette, so that another one registered since is not
  // lost.
  if (ThePalette() == this) ThePalette() = nullptr;
}

void TWPaletteIBL::UseViewMode(std::int32_t mode) {
  ChangeArrangement(mode, viewer_ && viewer_->IsSmall());
  viewer_->SetGeometry(kIBLPaletteGeometry);
  viewer_->SetItemCount(ItemCount());
  ApplySizeLimits();
  ResetLayout();
  SetTitleFromFolder();
}

// Takes a menu command from 1 to 3 and stores it as mode 0 to 2. A choice outside that range, or
// the mode already in use, changes nothing.
void TWPaletteIBL::ChooseViewMode(std::int32_t choice) {
  if (choice < kMenuList || choice > kMenuStrip || choice - 1 == ViewMode()) return;
  ViewMode() = choice - 1;
  UseViewMode(ViewMode());
  InvalidateRect(nullptr);
}

bool TWPaletteIBL::DoContextClick(FWEvent* event) {
  if (!event || !viewer_) return false;
  ViewModePrep prep(ViewMode());
  ChooseViewMode(FWPopUpMenuResource(kIBLViewMenu, 1, 0, &event->globalWhere, &prep));
  return true;
}

// With no cells the title is empty, as it is when the constructor first comes here.
void TWPaletteIBL::SetTitleFromFolder() {
  const std::string name = cells_.empty() ? std::string() : cells_.front()->Name();
  SetTitle(FWDynamicString(name.c_str()), true);
}

void TWPaletteIBL::ClearItems() { cells_.clear(); }

// Sets only the location and does not call SetLocation, so cell 0 never holds a preset, and
// opening it always moves between folders.
void TWPaletteIBL::SetRoot(const Atlas::FS_Locator& folder) {
  ClearItems();
  auto root = std::make_unique<IBLPaletteItem>();
  root->location = folder;
  cells_.push_back(std::move(root));
}

void TWPaletteIBL::SortCells() {
  if (cells_.size() < 2) return;
  // Sorting starts at the second cell because index 0 must remain the shown folder. The sort is
  // stable, so cells of equal rank keep their order from one refresh to the next.
  std::stable_sort(cells_.begin() + 1, cells_.end(),
                   [](const auto& a, const auto& b) { return IBLPaletteItemLess(*a, *b); });
}

void TWPaletteIBL::CellsChanged() {
  if (viewer_) viewer_->SetItemCount(ItemCount());
  SortCells();
  InvalidateRect(nullptr);
}

// Appends to the cells already there. Callers run SetRoot first, or the subfolders would be listed
// twice.
void TWPaletteIBL::ScanFolder() {
  if (cells_.empty()) return;
  const Atlas::FS_Locator folder = cells_.front()->location;
  auto walk = SubfolderWalk([this](const Atlas::FS_Locator& subfolder) {
    auto cell = std::make_unique<IBLPaletteItem>();
    cell->SetLocation(subfolder);
    cells_.push_back(std::move(cell));
  });
  Atlas::FS_ForEachDirectory(folder, walk);
  listBuilt_ = true;
  CellsChanged();
}

void TWPaletteIBL::BrowseFolder(const Atlas::FS_Locator& folder) {
  if (!IsVisible()) Show();
  Select();
  SetRoot(folder);
  ScanFolder();
  SetTitleFromFolder();
  InvalidateRect(nullptr);
}

// Updates the list in place. With cells A, B, C and folders A, C, D on disk, B is erased, A and C
// stay, and D, the only one left in the set, is appended before the sort. A hidden palette is
// skipped; BrowseFolder scans anew when it shows it.
void TWPaletteIBL::Refresh() {
  if (!IsVisible() || cells_.empty()) return;
  const Atlas::FS_Locator folder = cells_.front()->location;
  if (!Atlas::FS_DirectoryExists(folder)) {
    Hide();
    ClearItems();
    if (viewer_) viewer_->SetItemCount(0);
    return;
  }
  std::set<Atlas::FS_Locator, LocatorLess> found;
  auto walk = SubfolderWalk([&found](const Atlas::FS_Locator& subfolder) { found.insert(subfolder); });
  Atlas::FS_ForEachDirectoryPAC(folder, walk);
  // Starts past the shown folder. The index advances only when a cell is kept, because an erase
  // moves the next cell into the same place.
  for (std::size_t i = 1; i < cells_.size();) {
    IBLPaletteItem& cell = *cells_[i];
    const auto at = found.find(cell.location);
    if (at == found.end()) {
      cells_.erase(cells_.begin() + std::ptrdiff_t(i));
      continue;
    }
    if (cell.preset && !(cell.FileStamp() == cell.stamp)) {
      auto fresh = std::make_unique<IBLPaletteItem>();
      // The new cell is filled before it replaces the old one, as the replacement destroys the
      // cell whose location is being read.
      fresh->SetLocation(cell.location);
      cells_[i] = std::move(fresh);
    }
    // A matched folder leaves the set, so what remains after the loop is just the folders that
    // have no cell yet.
    found.erase(at);
    ++i;
  }
  for (const Atlas::FS_Locator& subfolder : found) {
    auto cell = std::make_unique<IBLPaletteItem>();
    cell->SetLocation(subfolder);
    cells_.push_back(std::move(cell));
  }
  CellsChanged();
}

void TWPaletteIBL::OpenItem(std::int32_t index) {
  if (cells_.empty() || index < 0 || std::size_t(index) >= cells_.size()) return;
  IBLPaletteItem& cell = *cells_[std::size_t(index)];
  if (cell.preset) {
    LoadIBLPreset(*cell.preset, cell.icon.get());
    return;
  }
  // A copy is needed: SetRoot below destroys the cells, and a reference into one would dangle.
  Atlas::FS_Locator folder = cell.location;
  // Cell 0 leads one level up: with a, b, c as the path, b is shown next. A path of a single
  // component has no parent and is simply read again.
  if (index == 0 && folder.Count() > 1) folder.RemoveLeaf();
  if (!Atlas::FS_DirectoryExists(folder)) {
    // Gone since the cell was read: said as any missing folder is, and the
    // nearest folder above that is still there is shown instead.
    if (UserFeedbackServices* feedback = UserFeedback::Get()) {
      const std::string sentence = "Could not open the folder \"" + std::string(folder.Leaf().CString()) +
                                   "\" because " + Atlas::FS_DirectoryNotFoundX().Reason() + ".";
      feedback->ShowAlert(kAlertNote, FWDynamicString(sentence.c_str()));
    }
    while (folder.Count() > 1 && !Atlas::FS_DirectoryExists(folder)) folder.RemoveLeaf();
  }
  SetRoot(folder);
  ScanFolder();
  SetTitleFromFolder();
  InvalidateRect(nullptr);
}

// Only a double click without Shift opens a cell; for any other press, false tells the caller it
// was not handled here.
bool TWPaletteIBL::PressItem(FWEvent* event, std::int32_t index, const FWRect&, bool doubleClick) {
  if (!doubleClick || !event || event->IsShiftDown()) return false;
  OpenItem(index);
  return true;
}

void TWPaletteIBL::DrawOne(FWDrawContext& dc, std::int32_t index, const FWRect& cell) {
  // Indexes beyond the last cell are drawn as empty places.
  if (index < 0 || std::size_t(index) >= cells_.size()) {
    viewer_->DrawEmptyCell(dc, cell);
    return;
  }
  const IBLPaletteItem& item = *cells_[std::size_t(index)];
  const ImageBuffer* picture = folderPicture_;
  std::string name = item.Name();
  if (item.preset) {
    // A preset whose icon could not be had gets the general preset picture.
    picture = item.icon ? item.icon.get() : presetPicture_;
  } else if (index == 0 && item.location.Count() >= 2) {
    picture = parentPicture_;
    name = "..";
  }
  viewer_->DrawItem(dc, cell, name, picture);
}

bool TWPaletteIBL::GetHelpText(FWPoint local, FWString& text) {
  std::int32_t index = -1;
  FWRect cell;
  // A negative index turns into a huge unsigned number, so the one comparison rejects it as well.
  if (!viewer_ || !HitItem(local, index, cell) || std::size_t(index) >= cells_.size()) return false;
  const IBLPaletteItem& item = *cells_[std::size_t(index)];
  std::string help;
  if (index == 0) help = "Move Up";
  else if (item.preset) help = item.Name() + " (" + item.preset->PresetName() + ")";
  else help = item.Name() + " (Move Down)";
  text = help.c_str();
  return true;
}

TWPaletteIBL* IBLPalette() { return KeptPalette(ThePalette()); }

TWPaletteIBL* CreateIBLPalette() {
  try {
    // The result of new is not kept because the constructor has already registered the object.
    // When it throws, the caller gets null.
    new TWPaletteIBL;
  } catch (const std::bad_alloc&) {
    ThePalette() = nullptr;
  }
  return ThePalette();
}

void IBLPalette_Install() {
  // Static because its address is handed to Install and has to stay valid after this function
  // returns.
  static PresetBrowser browser;
  IBLPresetBrowsers::Install(&browser);
  // The last palette the start makes; the palettes' reset hides it and
  // their teardown takes it.
  App_AddStartUpWork(kPalettesStartUpStep, MakePalette);
}
