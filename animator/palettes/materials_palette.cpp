/*
 * Runs the materials library palette: it lists one folder, makes previews, and lets materials be
 * dragged out or dropped in. The work is spread over idle calls. Invalidate empties the list, the
 * next DoIdle of a visible palette scans the folder and draws it, and later calls make one item's
 * picture each. Drop targets hold plain pointers into the item list, so they must be dropped or
 * placed anew whenever that list changes. A drop copies the file into the library through
 * StoreDroppedMaterial, and the list is then read again by the same idle path.
 */
#include "animator/palettes/materials_palette.h"

#include <algorithm>
#include <new>

#include "animator/dialogs/ask_for_name_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/material_files.h"
#include "animator/materials/material_drag_data.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"
#include "base/fw_string.h"
#include "base/platform_text.h"
#include "base/ticks.h"
#include "framework/drag_drop.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"

using Atlas::MakeFourCC;

namespace {

TWPaletteMaterials* gMaterialsPalette = nullptr;

constexpr std::int16_t kTitleRoot = 1;
constexpr std::uint32_t kCheckInterval = 36000;  // ten minutes
constexpr std::int32_t kNameField = 30;
constexpr std::int16_t kReplaceQuestionList = 25103, kReplaceQuestion = 7;
constexpr std::int16_t kNamesList = 30000, kUntitledMaterial = 35;

// Shared by the whole program, not kept per window; PaletteMaterialsRebuild applies it to the
// program's own palette.
LibraryViewPreference gPreference{kArrangeList, false};

std::string Leaf(const Atlas::FS_Locator& l) { return l.IsEmpty() ? std::string() : l.Leaf().CString(); }

Atlas::FS_Locator LibraryRoot() { return LibraryRootFolder(kMaterialLibraryFolder); }

bool MaterialItem(const Atlas::FS_Locator& file) { return IsMaterialFile(file); }

// Clears the palette's dropping flag however the drop ends.
class DroppingScope {
 public:
  explicit DroppingScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~DroppingScope() { flag_ = false; }
  // A copy's destructor would clear the flag while the first scope still runs.
  DroppingScope(const DroppingScope&) = delete;
  DroppingScope& operator=(const DroppingScope&) = delete;

 private:
  bool& flag_;
};

// The whole file through the safe save: the old file stays until the copy is
// complete.
void CopyReplacing(const Atlas::FS_Locator& source, const Atlas::FS_Locator& target) {
  Atlas::Strm_FileStream in(source, Atlas::kStrmRead);
  Atlas::FS_SafeSave save(target, Atlas::kStrmWrite);
  char buffer[16384];
  // The length is taken once and counted down: 40000 bytes go as 16384, 16384 and 7232.
  for (std::uint32_t left = Atlas::Strm_BytesLeft(in); left > 0;) {
    const std::uint32_t n = std::min<std::uint32_t>(left, sizeof buffer);
    in.Read(buffer, n);
    save.Stream().Write(buffer, n);
    left -= n;
  }
  // Reached only when each read and write went through; an exception above leaves without
  // committing.
  save.Commit();
}

void ShowStop(const char* text) {
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kAlertStop, FWDynamicString(text));
}

}  // namespace

// --- storing a dropped material ----------------------------------------------

std::int32_t MaterialNameLimit(std::uint32_t fileType) {
  // The name shares its 30 characters with the extension: one of three characters leaves 27 for
  // the name.
  FWDynamicString extension;
  Atlas::FS_ExtensionForType(fileType, extension);
  return kNameField - std::int32_t(extension.Length());
}

MaterialStoreResult StoreDroppedMaterial(const Atlas::FS_Locator& dragged, const Atlas::FS_Locator& folder,
                                         const std::string& proposed) {
  FWDynamicString extension;
  Atlas::FS_ExtensionForType(dragged.Kind(), extension);
  const std::int32_t limit = MaterialNameLimit(dragged.Kind());
  // Names are cut between characters, never inside one.
  const auto cut = [limit](std::string& text) {
    // A long extension can make the limit negative; it is raised to 0 before the unsigned cast,
    // which would otherwise turn it into a huge length.
    const std::size_t keep = std::size_t(std::max(limit, 0));
    if (text.size() > keep) text.resize(FWCharStart(text.c_str(), std::uint32_t(keep)));
  };
  std::string name = proposed;
  cut(name);
  AskForNameServices* ask = AskForNameDialogs::Get();
  // This return stands before the guard below exists, so a cancelled question leaves the dragged
  // file where it is. A missing dialog service counts as cancelled.
  if (!ask || !ask->AskForName(name, limit)) return MaterialStoreResult::kCancelled;
  // Past the question the dragged file is done with, whatever follows; only
  // the drag folder's own copy goes, never a file a damaged scrap names.
  struct DeleteDragged {
    const Atlas::FS_Locator& file;
    bool keep = false;
    ~DeleteDragged() {
      if (keep) return;
      Atlas::FS_Locator folder = file;
      folder.RemoveLeaf();
      if (folder.Equals(LibraryRootFolder(kMaterialDragFolder))) Atlas::FS_DeleteFilePAC(file);
    }
  } deleteDragged{dragged};
  // Cut again, so the limit holds whatever length the dialog handed back.
  cut(name);
  // The typed name is a leaf in this folder, nothing else.
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
    ShowStop("A material's name can hold no \"/\" and no \"..\".");
    return MaterialStoreResult::kRefusedName;
  }
  // A type without an extension gets the bare name, with no trailing dot.
  const std::string leaf = extension.Length() ? name + "." + extension.CString() : name;
  Atlas::FS_Locator target = folder;
  target.Append(leaf.c_str());
  target.SetKind(dragged.Kind());
  // The dragged file itself (dropped on its own folder under its own name)
  // is already stored; copying it over itself and then deleting it as a
  // drag file would lose it.
  if (target.Equals(dragged)) {
    deleteDragged.keep = true;
    return MaterialStoreResult::kStored;
  }
  if (Atlas::FS_FileExists(target)) {
    FWDynamicString question;
    question.SetFromStringList(kReplaceQuestionList, kReplaceQuestion);
    question.SubstituteParam(FWDynamicString(name.c_str()), 0);
    UserFeedbackServices* feedback = UserFeedback::Get();
    // Only the first answer replaces the file. Without a feedback service nobody can be asked, and
    // the existing file stays.
    if (!feedback || feedback->AskThreeWay(question) != kAnswerFirst) return MaterialStoreResult::kDeclined;
  }
  try {
    CopyReplacing(dragged, target);
  } catch (const std::bad_alloc&) {
    // std::bad_alloc is itself a std::exception, so this handler must stand before the next one
    // for lack of memory to reach the caller.
    throw;
  } catch (const std::exception& e) {
    const std::string text = "The material could not be stored as \"" + target.PathString() + "\" (" + e.what() + ").";
    ShowStop(text.c_str());
    return MaterialStoreResult::kFailed;
  }
  return MaterialStoreResult::kStored;
}

// --- drop targets --------------------------------------------------------------

PaletteMatDragDrop::~PaletteMatDragDrop() { FWUnregisterDropArea(this); }

// The item is not owned and may be null, which DropMaterial takes as the folder being shown. The
// cell is the area that accepts the drop, the highlight only what gets framed.
void PaletteMatDragDrop::Place(const BrowserItem* item, const FWRect& cell, const FWRect& highlight) {
  item_ = item;
  cell_ = cell;
  highlight_ = highlight;
  FWRegisterDropArea(this, &palette_, cell);
}

void PaletteMatDragDrop::ToggleHighlight(FWDragBundle* bundle) {
  if (!bundle || !bundle->HasScrap(kMaterialStoreDragType)) return;
  FWDrawContext dc(&palette_);
  dc.SetPenMode(1);
  // Worked out afresh from highlight_, 1, 2 and 3 pixels outside it, so enter and leave cover the
  // same pixels as long as Place is not called between them.
  FWRect r = highlight_;
  for (int i = 0; i < 3; ++i) {
    r.Inflate(1);
    dc.FrameRect(r);
  }
  dc.ResetPenMode();
}

void PaletteMatDragDrop::DragEnter(FWPoint, FWDragBundle* bundle) { ToggleHighlight(bundle); }
void PaletteMatDragDrop::DragLeave(FWPoint, FWDragBundle* bundle) { ToggleHighlight(bundle); }
void PaletteMatDragDrop::Drop(FWDragBundle* bundle) { palette_.DropMaterial(item_, bundle); }

// --- the palette -----------------------------------------------------------------

TWPaletteMaterials::TWPaletteMaterials()
    : TWLibraryPalette(kMaterialsPaletteKind, kMaterialLibraryFolder, kTitleRoot) {
  // Set before Construct, because Setup makes the title as well as the viewer.
  folder_ = LibraryRoot();
  SetTitleColors(FWColor::RGB(178, 224, 163), FWColor::RGB(125, 157, 115));
  Construct(kArrangeField, false);
}

TWPaletteMaterials::TWPaletteMaterials(std::int32_t kind, std::int32_t arrangement, bool small,
                                       const Atlas::FS_Locator& folder)
    : TWLibraryPalette(kind, kMaterialLibraryFolder, kTitleRoot) {
  folder_ = folder;
  Construct(arrangement, small);
}

void TWPaletteMaterials::Construct(std::int32_t arrangement, bool small) {
  SetCloseBoxEnabled(true);
  // The window has to exist before Setup; this size is only a start, as Setup applies the size
  // limits and the place.
  if (!CreateInRect(nullptr, FWRect(0, 0, 100, 100))) throw std::bad_alloc();
  Setup(arrangement, small);
  parentPicture_ = DiskImage::Acquire(kLibraryParentPicture, MakeFourCC("PICT"));
  folderPicture_ = DiskImage::Acquire(kLibraryFolderPicture, MakeFourCC("PICT"));
}

TWPaletteMaterials::~TWPaletteMaterials() {
  // The targets go first: each refers back to this palette and unregisters its drop area as it is
  // destroyed.
  targets_.clear();
  DiskImage::Release(parentPicture_);
  DiskImage::Release(folderPicture_);
}

void TWPaletteMaterials::SetFolder(const Atlas::FS_Locator& folder) {
  // Clears the old folder's targets and items before the folder changes; the new one is read by a
  // later DoIdle, not here.
  Invalidate();
  folder_ = folder;
  viewer_->ResetScroll();
  UpdateTitle();
}

void TWPaletteMaterials::Invalidate() {
  // Targets before items, since they point into items_. Clearing listBuilt_ is what makes DoIdle
  // scan again; loading_ can stay as it is, because DoIdle restarts it after the scan.
  targets_.clear();
  items_.clear();
  listBuilt_ = false;
  viewer_->SetItemCount(0);
}

LibraryListing TWPaletteMaterials::List(bool announce) {
  LibraryAnnounce progress;
  if (announce) progress = [this](const Atlas::FS_Locator& entry) { Announce(entry); };
  return ListLibraryFolder(folder_, Root(), MaterialItem, progress);
}

void TWPaletteMaterials::Scan() {
  items_.clear();
  const LibraryListing listing = List(true);
  items_.resize(listing.Count());
  // The listing runs files first, then the parent entry if there is one, then folders. With three
  // files and a parent, indexes 0 to 2 are files, 3 is the parent and 4 onwards are folders, which
  // have neither flag set.
  for (std::size_t i = 0; i < listing.Count(); ++i) {
    items_[i].locator = listing.At(i);
    items_[i].isMaterialFile = i < listing.items.size();
    items_[i].isParentEntry = listing.hasParent && i == listing.items.size();
  }
  viewer_->SetItemCount(ItemCount());
  // Clamped after the new count is set, because a shorter list can leave the old scroll position
  // past its end.
  viewer_->ClampScroll();
}

bool TWPaletteMaterials::ListIsCurrent() {
  if (!listBuilt_ || items_.empty()) return true;
  if (!Atlas::FS_DirectoryExists(folder_)) return false;
  showScanProgress_ = false;
  const LibraryListing now = List(false);
  showScanProgress_ = true;
  // Equal counts keep the indexed comparison below in range. Order matters too: the same entries
  // in another order count as a change.
  if (now.Count() != items_.size()) return false;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (!now.At(i).Equals(items_[i].locator)) return false;
  return true;
}

void TWPaletteMaterials::UpdateDropTargets() {
  if (!viewer_ || !listBuilt_) {
    targets_.clear();
    return;
  }
  const std::size_t count = std::size_t(viewer_->VisibleCellCount() + 1);
  // Targets are made anew only when their number changes; otherwise the existing ones are just
  // placed again, as after a scroll.
  if (targets_.size() != count) {
    targets_.clear();
    for (std::size_t i = 0; i < count; ++i) targets_.push_back(std::make_unique<PaletteMatDragDrop>(*this));
  }
  FWRect cell = viewer_->FirstItemRect();
  std::int32_t index = viewer_->FirstVisibleItem();
  // A target past the last item, or one reached by a step where AdvanceItemRect returned false,
  // gets no item and the whole content as its highlight. With 12 visible cells and 10 items shown
  // from index 0, 13 targets are placed and at least three have no item.
  bool whole = true;
  for (auto& target : targets_) {
    // ItemHitRect changes its argument, so it works on a copy; the untouched cell serves as the
    // highlight and as the start of the next step.
    FWRect hit = cell;
    viewer_->ItemHitRect(hit);
    if (whole && index < ItemCount())
      target->Place(&items_[std::size_t(index)], hit, cell);
    else
      target->Place(nullptr, hit, GetContentRect());
    whole = viewer_->AdvanceItemRect(cell);
    // The index stays put on a false step, so no item is passed over.
    if (whole) ++index;
  }
}

void TWPaletteMaterials::MakePicture(BrowserItem& item) {
  if (item.isMaterialFile) {
    try {
      item.picture = ReadMaterialPreview(item.locator);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      item.picture.reset();  // gone or unreadable: an empty cell
    }
    return;
  }
  const DiskImage* picture = item.isParentEntry ? parentPicture_ : folderPicture_;
  // Without the picture the item keeps a null one, which DrawOne hands on to the viewer.
  if (!picture) return;
  FWRect r = picture->GetRect();
  r.MoveToOrigin();
  auto image = std::make_unique<ImageBuffer>(r, 32);
  FWDrawContext dc(image.get());
  // Erased first, so pixels the picture leaves uncovered match the palette around them.
  dc.EraseRectWithColor(&r, GetBackgroundColor());
  dc.DrawImage(picture, r);
  item.picture = std::move(image);
}

void TWPaletteMaterials::DrawOne(FWDrawContext& dc, std::int32_t index, const FWRect& cell) {
  if (index >= ItemCount()) {
    viewer_->DrawEmptyCell(dc, cell);
    return;
  }
  const BrowserItem& item = items_[std::size_t(index)];
  if (item.locator.IsEmpty())
    viewer_->DrawMissingItem(dc, cell);
  else
    viewer_->DrawItem(dc, cell, Leaf(item.locator), item.picture.get());
}

void TWPaletteMaterials::DoIdle() {
  TWPalette::DoIdle();
  if (!IsVisible() || !viewer_) return;
  const std::uint32_t now = FWTickCount();
  // nextCheck_ starts at 0, so the first visible idle passes this test, and later ones 36000 ticks
  // apart. A changed list goes through SetFolder, which clears listBuilt_, and the scan below then
  // follows in the same call.
  if (now >= nextCheck_) {
    if (!ListIsCurrent()) {
      SetFolder(LibraryFolderToShow(folder_, folder_, Root()));
    }
    nextCheck_ = now + kCheckInterval;
  }
  if (!listBuilt_) {
    Scan();
    // Must be set before UpdateDropTargets, which clears all targets while the list counts as
    // unbuilt.
    listBuilt_ = true;
    UpdateDropTargets();
    FWDrawContext dc(this);
    const FWRect content = viewer_->GetContentRect();
    dc.SetClipRect(&content);
    dc.EraseRect(&content);
    DrawAll(dc);
    // The scanned items have no pictures yet, so loading starts over at the first; this call ends
    // here and leaves the pictures to later ones.
    loading_ = 0;
    return;
  }
  // One picture per idle call: 50 items take 50 calls, and the program can handle events in
  // between.
  if (loading_ < ItemCount()) {
    BrowserItem& item = items_[std::size_t(loading_)];
    MakePicture(item);
    FWRect cell;
    // An item scrolled out of view still gets its picture now and is drawn when it comes into
    // view.
    if (viewer_->ItemRect(loading_, cell)) {
      FWDrawContext dc(this);
      const FWRect content = viewer_->GetContentRect();
      dc.SetClipRect(&content);
      DrawOne(dc, loading_, cell);
    }
    // Moves on even when no preview could be read, so an unreadable file is tried once per scan
    // and does not hold up the items after it.
    ++loading_;
  }
}

bool TWPaletteMaterials::PressItem(FWEvent* event, std::int32_t index, const FWRect& cell, bool doubleClick) {
  // With Shift held, a double click is not an opening and goes on to the drag test below.
  if (doubleClick && !event->IsShiftDown()) {
    OpenItem(index, event->IsContextClick());
    return true;
  }
  FWPoint where;
  if (!WaitDragStart(event->where, 2, false, where)) return true;
  // Movement that stays inside the item's own cell starts no drag; the press still counts as
  // handled.
  if (!cell.Contains(where)) DragItem(event, index);
  return true;
}

void TWPaletteMaterials::OpenItem(std::int32_t index, bool inNewWindow) {
  if (index < 0 || index >= ItemCount()) return;
  const BrowserItem& item = items_[std::size_t(index)];
  if (item.isMaterialFile) return;
  if (!Atlas::FS_DirectoryExists(item.locator)) {
    // Gone since the list was read: the list is read again.
    SetFolder(LibraryFolderToShow(item.locator, folder_, Root()));
    InvalidateRect(nullptr);
    return;
  }
  // Copied, not referenced: SetFolder empties items_ before it uses its argument, which would
  // leave a reference into the list dangling.
  const Atlas::FS_Locator folder = item.locator;
  if (!inNewWindow) {
    SetFolder(folder);
    InvalidateRect(nullptr);
    return;
  }
  TWPaletteMaterials* found = nullptr;
  ForEachPalette([&](TWPalette& p) {
    auto* m = dynamic_cast<TWPaletteMaterials*>(&p);
    // Keeps the first palette that shows this folder, be it the program's own or a secondary one,
    // so a second window is made only when none does.
    if (!found && m && m->Folder().Equals(folder)) found = m;
  });
  // The new window starts as a large field, whatever arrangement this palette has.
  if (!found) found = new TWPaletteMaterials(kMaterialsSecondaryKind, kArrangeField, false, folder);
  found->Show();
  found->Select();
}

void TWPaletteMaterials::DragItem(FWEvent* event, std::int32_t index) {
  // Only material files can be dragged; folders and the parent entry stay put.
  if (index < 0 || index >= ItemCount() || !items_[std::size_t(index)].isMaterialFile) return;
  const BrowserItem& item = items_[std::size_t(index)];
  FWDragBundle bundle;
  auto* scrap = new MaterialScrap;
  scrap->SetLocation(item.locator);
  bundle.AddScrap(scrap);
  const FWRect r(0, 0, 32, 32);
  ImageBuffer image(r, 32);
  {
    // The inner scope ends the drawing context before the bundle is given the image. An item whose
    // picture is not loaded yet is dragged as an empty frame.
    FWDrawContext dc(&image);
    dc.EraseRect(&r);
    if (item.picture) dc.DrawImage(item.picture.get(), r);
    dc.FrameRect(r);
  }
  bundle.SetDragImage(&image);
  FWDoDragDrop(event, this, &bundle);
}

void TWPaletteMaterials::DropMaterial(const BrowserItem* target, FWDragBundle* bundle) {
  // Stays set while the name and replace questions run, and GetHelpText gives no tips during that
  // time.
  DroppingScope dropping(dropping_);
  FWDragScrap* scrap = bundle ? bundle->FindScrap(kMaterialStoreDragType) : nullptr;
  if (!scrap) return;
  const void* bytes = nullptr;
  std::uint32_t size = 0;
  scrap->GetData(&bytes, &size);
  MaterialDropData data;
  if (!data.Read(bytes, size)) return;
  Atlas::FS_Locator dragged;
  data.GetLocation(dragged);
  if (dragged.IsEmpty()) return;
  std::string proposed;
  // Dropping on a material proposes that material's name, which leads to the replace question if
  // it is kept and the type matches. A folder or an empty cell gets the untitled name.
  if (target && target->isMaterialFile) {
    FWDynamicString stem;
    target->locator.GetStem(stem);
    proposed = stem.CString();
  } else {
    FWDynamicString untitled;
    untitled.SetFromStringList(kNamesList, kUntitledMaterial);
    proposed = untitled.CString();
  }
  // Only a folder or the parent entry redirects the drop; a material or an empty cell means the
  // folder shown. Folder and name are copies, so nothing from here on uses target.
  const Atlas::FS_Locator folder = target && !target->isMaterialFile ? target->locator : folder_;
  // Only a cancelled question keeps the list as it is; the other results, declined and failed
  // included, have it read again.
  if (StoreDroppedMaterial(dragged, folder, proposed) == MaterialStoreResult::kCancelled) return;
  Invalidate();
  InvalidateRect(nullptr);
}

bool TWPaletteMaterials::GetHelpText(FWPoint local, FWString& text) {
  if (dropping_ || !viewer_ || items_.empty()) return false;
  std::int32_t index = -1;
  FWRect cell;
  if (!HitItem(local, index, cell)) return false;
  const BrowserItem& item = items_[std::size_t(index)];
  // Files get a tip built by the library helper, folders just their leaf name.
  const std::string tip = item.isMaterialFile ? LibraryFileTip(item.locator) : Leaf(item.locator);
  text.Set(tip.c_str());
  return true;
}

bool TWPaletteMaterials::FolderHasFiles() { return PaletteMaterialsLibraryHasContent(); }

// --- the program's palette ---------------------------------------------------------

TWPaletteMaterials* MaterialsPaletteCreate() { return CreatePaletteInto(gMaterialsPalette); }

TWPaletteMaterials* GetMaterialsPalette() { return KeptPalette(gMaterialsPalette); }

void PaletteMaterialsInvalidateAll() {
  // Goes through all palettes because secondary windows show library folders too, and
  // GetMaterialsPalette returns only the program's own.
  ForEachPalette([](TWPalette& p) {
    if (auto* m = dynamic_cast<TWPaletteMaterials*>(&p)) m->Invalidate();
  });
}

// Looks from the library's root, so the answer does not depend on which folder a palette shows.
bool PaletteMaterialsLibraryHasContent() { return LibraryFolderHasContent(LibraryRoot(), MaterialItem); }

void PaletteMaterialsGetViewPreference(std::int32_t& arrangement, bool& small) { gPreference.Get(arrangement, small); }

void PaletteMaterialsSetViewPreference(std::int32_t arrangement, bool small) { gPreference.Set(arrangement, small); }

void PaletteMaterialsResetViewPreference() { gPreference = {kArrangeList, false}; }

void PaletteMaterialsRebuild() {
  if (TWPaletteMaterials* palette = GetMaterialsPalette()) palette->ApplyViewPreference(gPreference);
}

void PaletteMaterialsGetState(std::int32_t& arrangement, bool& small) {
  TWPaletteMaterials* palette = GetMaterialsPalette();
  // An existing palette's own state comes first, since it can differ from the preference, which
  // answers only when there is no palette or no state to give.
  if (!palette || !palette->ViewState(arrangement, small)) gPreference.Get(arrangement, small);
}

void PaletteMaterialsRead(std::int32_t arrangement, bool small) {
  // Without a palette the state read is dropped, and the preference is left unchanged either way.
  if (TWPaletteMaterials* palette = GetMaterialsPalette()) palette->ReadViewState(arrangement, small);
}
