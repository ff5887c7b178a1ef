/*
 * Shows the entries of one shader library folder and lets the user open folders, select shaders,
 * choose variants, pan a live preview and drag shaders out. SetFolder only empties the lists; the
 * next DoIdle of a visible palette scans the folder, and later idle calls load the stored pictures
 * one at a time. items_, selected_ and work_ run in parallel, so one index serves all three until
 * the folder changes. The free ShaderItem functions each work on a single entry and know nothing
 * of the palette, which must queue the picture again after it changes an entry's shader or
 * variant.
 */
#include "animator/palettes/shaders_palette.h"

#include <algorithm>
#include <new>

#include "animator/plugin_host/shader_libraries.h"
#include "animator/plugin_host/shader_scrap.h"
#include "base/files/fs_actions.h"
#include "base/files/resource_file.h"
#include "base/fw_string.h"
#include "base/ticks.h"
#include "framework/drag_drop.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/popup_menu.h"
#include "framework/resource_popup_menus.h"

using Atlas::MakeFourCC;

namespace {

TWPaletteShaders* gShadersPalette = nullptr;

constexpr std::int16_t kTitleRoot = 3;
// In ticks, 60 to the second: 60 * 86,400 = 5,184,000.
constexpr std::uint32_t kCheckInterval = 5'184'000;  // a day
constexpr std::int32_t kWorkNone = 0, kWorkPicture = 2;
const FWRect kPreviewRect(0, 0, 65, 65);

LibraryViewPreference gPreference{kArrangeStrip, true};

std::string Leaf(const Atlas::FS_Locator& l) { return l.IsEmpty() ? std::string() : l.Leaf().CString(); }

// A picture resource drawn into a new 32-bit image of its size.
std::unique_ptr<ImageBuffer> FolderPicture(std::int32_t id, const FWColor& background) {
  DiskImage* picture = DiskImage::Acquire(id, MakeFourCC("PICT"));
  if (!picture) return nullptr;
  FWRect r = picture->GetRect();
  r.MoveToOrigin();
  auto image = std::make_unique<ImageBuffer>(r, 32);
  {
    // The inner block ends the drawing context before the picture is released and the image is
    // handed to the caller.
    FWDrawContext dc(image.get());
    dc.EraseRectWithColor(&r, background);
    dc.DrawImage(picture, r);
  }
  DiskImage::Release(picture);
  return image;
}

// Nests the frames inward: with 4 frames the first lies on the cell's edge and the last is inset
// by 3.
void FrameCell(FWDrawContext& dc, const FWRect& cell, int frames) {
  FWRect r = cell;
  for (int i = 0; i < frames; ++i) {
    dc.FrameRect(r);
    r.Inflate(-1);
  }
}

// Completes the resource menu before it is shown. Command 1 stands for the shader's defaults and
// the variant at index i gets command 3 + i, a numbering that ChooseVariant turns back into an
// index.
class VariantMenuPrep final : public FWMenuPopupPrep {
 public:
  VariantMenuPrep(ShaderVariantSet& set, std::int32_t checked) : set_(set), checked_(checked) {}
  void Prepare(FWPopupMenu* popup) override {
    FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
    if (!menu) return;
    FWUserOp* last = menu->FindByCommand(1, nullptr);
    // Walks on from command 1 to the end of the list, so that the variants go after whatever the
    // resource already holds.
    for (FWUserOp* item = last; item; item = item->next) last = item;
    // With no variants to follow it, the trailing item is removed, but command 1 itself is kept.
    if (set_.Count() == 0 && last && last != menu->FindByCommand(1, nullptr)) {
      last->Unlink();
      delete last;
    }
    for (std::int32_t i = 0; i < set_.Count(); ++i) {
      auto* item = new FWOpItem(set_.VariantAt(i)->name.c_str(), 3 + i, 0);
      if (last) last->InsertAfter(item);
      last = item;
    }
    if (FWUserOp* item = menu->FindByCommand(checked_, nullptr)) item->flags |= kOpChecked;
  }

 private:
  ShaderVariantSet& set_;
  std::int32_t checked_;
};

}  // namespace

// --- browser items -------------------------------------------------------------

bool IsShaderBrowserFile(const Atlas::FS_Locator& file) { return IsClassicShaderPlugIn(file); }

void ShaderItemSetShader(ShaderBrowserItem& item, const Atlas::FS_Locator& file, const FWRect& rect) {
  // The renderer was built on a raw pointer to previewInterface, so it has to go before that
  // interface is replaced.
  item.renderer.reset();
  item.live = false;
  item.parameterTemplate = std::make_unique<ShaderParameterSet>();
  // A template that can't be read is dropped, and the interface below is then given a null
  // parameter pointer.
  if (!ReadShaderParamTemplate(file, item.parameterTemplate.get())) item.parameterTemplate.reset();
  item.previewInterface = std::make_unique<ShaderDataPreviewInterface>(file, item.parameterTemplate.get());
  item.renderer = std::make_unique<ShaderPreviewPanel>(item.previewInterface.get(), rect, true);
  item.previewVariants = nullptr;
  item.previewVariant = 0;
  item.kind = kShaderEntry;
}

// The item does not own the set passed here: previewVariants is a raw pointer, so the set must
// outlive its use by the item. A null set gives the interface null parameters. The item's own
// variants and chosenVariant are left as they are.
void ShaderItemSetPreviewParams(ShaderBrowserItem& item, const Atlas::FS_Locator& file, ShaderVariantSet* variants,
                                std::int32_t index, const FWRect& rect) {
  item.renderer.reset();
  item.live = false;
  item.parameterTemplate.reset();
  const ShaderParameterSet* parameters = variants ? variants->ParametersAt(index) : nullptr;
  item.previewInterface = std::make_unique<ShaderDataPreviewInterface>(file, parameters);
  item.renderer = std::make_unique<ShaderPreviewPanel>(item.previewInterface.get(), rect, true);
  item.previewVariants = variants;
  item.previewVariant = index;
  item.kind = kShaderEntry;
}

// Drops the item's own set; ShaderItemSetShader then clears previewVariants, which may have
// pointed to it.
void ShaderItemSetPlain(ShaderBrowserItem& item, const Atlas::FS_Locator& file) {
  item.entryPicture.reset();
  item.variants.reset();
  item.chosenVariant = 0;
  ShaderItemSetShader(item, file, kPreviewRect);
}

void ShaderItemSetVariant(ShaderBrowserItem& item, const Atlas::FS_Locator& file, std::int32_t index) {
  // The item gets a set of its own, read from the file, and previewVariants will point to it;
  // replacing variants later therefore means setting the preview again too.
  item.variants = std::make_unique<ShaderVariantSet>(file);
  item.chosenVariant = index;
  ShaderItemSetPreviewParams(item, file, item.variants.get(), index, kPreviewRect);
}

// Reads the variants again and looks for the chosen one by name when its index no longer holds
// that name. If the chosen name was at index 1 and is now at 2, the item moves to 2; if it is
// gone, or no variants remain, the item goes back to the defaults. An item without a set of its
// own has nothing to reload and returns false.
bool ShaderItemReloadVariants(ShaderBrowserItem& item) {
  if (!item.variants) return false;
  // Taken as a copy, because the setters below replace the interface it is read from.
  const Atlas::FS_Locator file = ShaderItemLocator(item);
  auto fresh = std::make_unique<ShaderVariantSet>(file);
  if (fresh->Count() == 0) {
    ShaderItemSetPlain(item, file);
    return true;
  }
  if (fresh->SameAs(*item.variants)) return false;
  std::int32_t index = item.chosenVariant;
  const ShaderVariant* old = item.variants->VariantAt(index);
  const ShaderVariant* now = fresh->VariantAt(index);
  if (!old || !now || old->name != now->name) index = old ? fresh->IndexOfName(old->name) : -1;
  if (index < 0) {
    ShaderItemSetPlain(item, file);
    return true;
  }
  // Loads the set once more; the fresh one served only for the comparison and ends with this call.
  ShaderItemSetVariant(item, file, index);
  return true;
}

const ShaderParameterSet* ShaderItemVariantParams(const ShaderBrowserItem& item) {
  return item.variants ? item.variants->ParametersAt(item.chosenVariant) : nullptr;
}

const std::string* ShaderItemVariantName(const ShaderBrowserItem& item) {
  const ShaderVariant* v = item.variants ? item.variants->VariantAt(item.chosenVariant) : nullptr;
  return v ? &v->name : nullptr;
}

// Counts from 1 so that 0 can mean the defaults: chosenVariant 0 gives 1. PressItem adds 2 to get
// the menu command.
std::int32_t ShaderItemVariantNumber(const ShaderBrowserItem& item) {
  return item.previewVariants ? item.chosenVariant + 1 : 0;
}

// Folder and parent entries keep their own locator, while a shader's is asked of its preview
// interface. Without an interface the result is empty, which DrawEntry shows as a missing item.
Atlas::FS_Locator ShaderItemLocator(const ShaderBrowserItem& item) {
  Atlas::FS_Locator file;
  if (item.kind != kShaderEntry) return item.entryLocator;
  if (item.previewInterface) item.previewInterface->GetShaderFile(file);
  return file;
}

bool ShaderItemLoadStoredPicture(ShaderBrowserItem& item, std::int32_t id, Atlas::FourCC kind) {
  if (!item.renderer) return false;
  try {
    Atlas::FS_Locator resources;
    MakeResourceFileRef(ShaderItemLocator(item), resources);
    if (!Atlas::FS_IsRegularFile(resources)) return false;
    // Keeps the resource file open until the function is left by whichever path; a reference
    // number of 0 is taken as a failure to open it.
    ResourceFileScope scope(resources);
    if (scope.ReferenceNumber() == 0) return false;
    DiskImage* picture = DiskImage::Acquire(id, kind);
    if (!picture) return false;
    const FWRect r = ShaderItemPreviewRect(item);
    auto image = std::make_unique<ImageBuffer>(r, 32);
    {
      FWDrawContext dc(image.get());
      dc.EraseRect(&r);
      dc.DrawImage(picture, r);
    }
    DiskImage::Release(picture);
    // Replaced only after the drawing, so each failure above leaves the earlier picture in place.
    // Clearing live makes ShaderItemPicture return this image instead of the rendered one.
    item.stored = std::move(image);
    item.live = false;
    return true;
  } catch (const std::bad_alloc&) {
    // This handler has to stand before the one for std::exception, its base class, or running out
    // of memory would pass for a missing picture.
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

// Null while a shader has neither a stored picture nor a live preview. The image belongs to the
// item, so the pointer must not be kept across a reload or a change of variant.
const ImageBuffer* ShaderItemPicture(const ShaderBrowserItem& item) {
  if (item.kind != kShaderEntry) return item.entryPicture.get();
  if (item.live && item.renderer) return &item.renderer->Image();
  return item.stored.get();
}

FWRect ShaderItemPreviewRect(const ShaderBrowserItem& item) {
  return item.renderer ? item.renderer->Bounds() : kPreviewRect;
}

// Rendering runs the shader's code: only on the user's asking (a live
// preview), never to list or to show the stored picture.
void ShaderItemPreviewStart(ShaderBrowserItem& item) {
  if (!item.renderer) return;
  item.live = true;
  item.renderer->Restart();
}

void ShaderItemPreviewStep(ShaderBrowserItem& item) {
  if (!item.renderer) return;
  item.live = true;
  item.renderer->Step();
}

// Without a renderer this reports done, so that a loop stepping until done comes to an end.
// Otherwise it makes sure that rendering has started but leaves live alone; Start, Step, Finish
// and Move are what switch the shown picture over.
bool ShaderItemPreviewIsDone(ShaderBrowserItem& item) {
  if (!item.renderer) return true;
  item.renderer->EnsureStarted();
  return item.renderer->IsDone();
}

void ShaderItemPreviewFinish(ShaderBrowserItem& item) {
  if (!item.renderer) return;
  item.live = true;
  item.renderer->RenderAll();
}

void ShaderItemPreviewMove(ShaderBrowserItem& item, std::int32_t dh, std::int32_t dv) {
  if (!item.renderer) return;
  item.live = true;
  item.renderer->Pan(dh, dv);
}

void ShaderItemDragPreview(ShaderBrowserItem& item, FWPoint press, const FWRect& cell,
                           const std::function<FWPoint()>& mouse, const std::function<bool()>& buttonDown,
                           const std::function<void()>& draw) {
  // The cell's sizes are divisors below, so an empty cell must be turned away here.
  if (!item.renderer || cell.Width() <= 0 || cell.Height() <= 0) return;
  const FWRect preview = ShaderItemPreviewRect(item);
  // The travel shown so far, in preview pixels: each move pans by the rest.
  std::int32_t shownH = 0, shownV = 0;
  FWPoint last = press;
  while (buttonDown()) {
    const FWPoint now = mouse();
    if (now != last) {
      last = now;
      // Travel is measured from the press, not from the previous move, so rounding losses do not
      // add up. With a cell 130 wide and a preview 65 wide, 10 pixels of travel give h = 5; at 13
      // pixels h is 6 and the surface is panned by the remaining 1. The 64-bit product keeps the
      // multiplication from overflowing.
      const std::int32_t h = std::int32_t(std::int64_t(now.h - press.h) * preview.Width() / cell.Width());
      const std::int32_t v = std::int32_t(std::int64_t(now.v - press.v) * preview.Height() / cell.Height());
      ShaderItemPreviewMove(item, h - shownH, v - shownV);
      shownH = h, shownV = v;
      ShaderItemPreviewStep(item);
      draw();
    } else if (!ShaderItemPreviewIsDone(item)) {
      ShaderItemPreviewStep(item);
      draw();
    } else {
      // Nothing moved and nothing is left to render, so wait 5 ms instead of spinning until the
      // release.
      FWSleepNanoseconds(5'000'000);
    }
  }
  ShaderItemPreviewFinish(item);
  draw();
}

// --- drag images -------------------------------------------------------------------

std::vector<FWRect> ShaderDragCells(std::size_t n) {
  auto at = [](int h, int v) { return FWRect(h, v, h + 32, v + 32); };
  switch (n) {
    case 0: return {};
    case 1: return {at(0, 0)};
    case 2: return {at(32, 0), at(0, 0)};
    case 3: return {at(64, 0), at(32, 0), at(0, 0)};
    case 4: return {at(0, 0), at(32, 0), at(32, 32), at(0, 32)};
    case 5: return {at(0, 0), at(32, 0), at(32, 32), at(0, 32), at(16, 16)};
    case 6: return {at(0, 0), at(32, 0), at(32, 32), at(0, 32), at(0, 16), at(32, 16)};
    default: {
      std::vector<FWRect> cells;
      // Each cell starts 3 pixels left of the one before, and the last starts at 0. For n = 7 the
      // width is 3 * 7 + 29 = 50, so the cells start at 18, 15, 12 and so on down to 0.
      const int width = int(3 * n + 29);
      for (std::size_t i = 0; i < n; ++i) cells.push_back(at(width - 32 - int(3 * i), 0));
      return cells;
    }
  }
}

std::unique_ptr<ImageBuffer> ShaderDragImage(const std::vector<const ImageBuffer*>& pictures) {
  const std::vector<FWRect> cells = ShaderDragCells(pictures.size());
  if (cells.empty()) return nullptr;
  FWRect bounds = cells[0];
  for (const FWRect& c : cells) bounds.Union(c, bounds);
  auto image = std::make_unique<ImageBuffer>(bounds, 32);
  FWDrawContext dc(image.get());
  dc.EraseRect(&bounds);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // A null picture still gets its frame, so the image shows as many cells as there are dragged
    // items. Where cells overlap, later ones cover earlier ones.
    if (pictures[i]) dc.DrawImage(pictures[i], cells[i]);
    dc.FrameRect(cells[i]);
  }
  return image;
}

// --- the palette ---------------------------------------------------------------------

TWPaletteShaders::TWPaletteShaders() : TWLibraryPalette(kShadersPaletteKind, kShaderLibraryFolder, kTitleRoot) {
  folder_ = Root();
  SetTitleColors(FWColor::RGB(178, 224, 163), FWColor::RGB(125, 157, 115));
  SetCloseBoxEnabled(true);
  if (!CreateInRect(nullptr, FWRect(0, 0, 100, 100))) throw std::bad_alloc();
  Setup(kArrangeField, false);
}

TWPaletteShaders::~TWPaletteShaders() = default;

void TWPaletteShaders::SetFolder(const Atlas::FS_Locator& folder) {
  folder_ = folder;  // before the items go: it may be one's locator
  items_.clear();
  selected_.clear();
  work_.clear();
  // Makes the next idle call of a visible palette scan folder_; until then the palette has no
  // entries.
  listBuilt_ = false;
  viewer_->SetItemCount(0);
  viewer_->ResetScroll();
  UpdateTitle();
}

void TWPaletteShaders::Scan() {
  items_.clear();
  LibraryAnnounce progress = [this](const Atlas::FS_Locator& entry) { Announce(entry); };
  const LibraryListing listing = ListLibraryFolder(folder_, Root(), IsShaderBrowserFile, progress);
  const FWColor background = GetBackgroundColor();
  for (std::size_t i = 0; i < listing.Count(); ++i) {
    auto item = std::make_unique<ShaderBrowserItem>();
    if (i < listing.items.size()) {
      ShaderItemSetShader(*item, listing.At(i), kPreviewRect);
    } else {
      // The listing holds the shader files first, then the parent folder if there is one, then the
      // sub-folders. With 3 shaders and a parent, index 3 is the parent and 4 onwards are
      // sub-folders.
      const bool parent = listing.hasParent && i == listing.items.size();
      item->kind = parent ? kShaderParentEntry : kShaderFolderEntry;
      item->entryLocator = listing.At(i);
      item->entryPicture = FolderPicture(parent ? kLibraryParentPicture : kLibraryFolderPicture, background);
    }
    items_.push_back(std::move(item));
  }
  // Sized here together with items_, since the other methods index all three without checking the
  // lengths against each other.
  selected_.assign(items_.size(), 0);
  work_.assign(items_.size(), kWorkNone);
  for (std::size_t i = 0; i < listing.items.size(); ++i) work_[i] = kWorkPicture;
  viewer_->SetItemCount(ItemCount());
  viewer_->ClampScroll();
}

// Lists the folder again and compares entry by entry in order, so an added, removed, renamed or
// reordered entry makes the list out of date. A list that is empty or not yet built counts as
// current.
bool TWPaletteShaders::ListIsCurrent() {
  if (!listBuilt_ || items_.empty()) return true;
  if (!Atlas::FS_DirectoryExists(folder_)) return false;
  const LibraryListing now = ListLibraryFolder(folder_, Root(), IsShaderBrowserFile);
  if (now.Count() != items_.size()) return false;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (!now.At(i).Equals(ShaderItemLocator(*items_[i]))) return false;
  return true;
}

void TWPaletteShaders::DrawEntry(FWDrawContext& dc, std::int32_t index, const FWRect& cell, bool pictureOnly) {
  if (index >= ItemCount()) {
    // A cell past the last entry is painted only in a full draw; a picture-only update has nothing
    // to show there.
    if (!pictureOnly) viewer_->DrawEmptyCell(dc, cell);
    return;
  }
  const ShaderBrowserItem& item = *items_[std::size_t(index)];
  const Atlas::FS_Locator file = ShaderItemLocator(item);
  if (file.IsEmpty()) {
    viewer_->DrawMissingItem(dc, cell);
    return;
  }
  if (pictureOnly)
    viewer_->DrawItemPicture(dc, cell, ShaderItemPicture(item));
  else
    viewer_->DrawItem(dc, cell, Leaf(file), ShaderItemPicture(item));
  // Comes after the picture, which would otherwise cover it, and also in picture-only draws, so
  // that a selected shader keeps its frame while its preview changes.
  if (item.kind == kShaderEntry && selected_[std::size_t(index)]) FrameCell(dc, cell, 4);
}

void TWPaletteShaders::DoIdle() {
  TWPalette::DoIdle();
  if (!IsVisible() || !viewer_) return;
  const std::uint32_t now = FWTickCount();
  if (now >= nextCheck_) {
    // SetFolder clears listBuilt_, so the new scan follows below in this same call.
    if (!ListIsCurrent()) SetFolder(LibraryFolderToShow(folder_, folder_, Root()));
    nextCheck_ = now + kCheckInterval;
  }
  FWDrawContext dc(this);
  const FWRect content = viewer_->GetContentRect();
  dc.SetClipRect(&content);
  if (!listBuilt_) {
    // Keeps GetHelpText away from the entries while Scan is replacing them.
    scanning_ = true;
    Scan();
    dc.EraseRect(&content);
    DrawAll(dc);
    scanning_ = false;
    pending_ = ItemCount();
    loading_ = 0;
    listBuilt_ = true;
    return;
  }
  if (pending_ <= 0 || items_.empty()) return;
  if (loading_ < 0 || loading_ >= ItemCount()) loading_ = 0;
  ShaderBrowserItem& item = *items_[std::size_t(loading_)];
  if (item.kind != kShaderEntry) work_[std::size_t(loading_)] = kWorkNone;
  if (work_[std::size_t(loading_)] == kWorkPicture) {
    ShaderItemLoadStoredPicture(item, kShaderStoredPicture, MakeFourCC("PICT"));
    work_[std::size_t(loading_)] = kWorkNone;
    FWRect cell;
    if (viewer_->ItemRect(loading_, cell)) DrawEntry(dc, loading_, cell, true);
    // pending_ counts the visits left until a whole round has found no work, so each load sets it
    // back to a full round. With 3 shaders, three idle calls load a picture each and three more
    // count down to 0, after which idle calls return early.
    pending_ = ItemCount();
  } else {
    --pending_;
  }
  loading_ = (loading_ + 1) % ItemCount();
}

void TWPaletteShaders::Select(std::int32_t index, bool shift) {
  if (index < 0 || index >= ItemCount()) return;
  if (shift) {
    // Shift toggles this entry between 0 and 1 and leaves the others; a plain press clears all of
    // them first.
    selected_[std::size_t(index)] ^= 1;
  } else {
    std::fill(selected_.begin(), selected_.end(), 0);
    selected_[std::size_t(index)] = 1;
  }
  InvalidateRect(nullptr);
}

std::vector<std::int32_t> TWPaletteShaders::DraggedItems(std::int32_t index) const {
  std::vector<std::int32_t> chosen;
  for (std::int32_t i = 0; i < ItemCount(); ++i)
    if (selected_[std::size_t(i)] && items_[std::size_t(i)]->kind == kShaderEntry) chosen.push_back(i);
  // A single selected shader does not count here: when one is selected and the drag starts on
  // another, the one under the press is dragged.
  if (chosen.size() > 1) return chosen;
  return {index};
}

void TWPaletteShaders::DragItems(FWEvent* event, std::int32_t index) {
  FWDragBundle bundle;
  auto* scrap = new ShaderScrap(true);
  std::vector<const ImageBuffer*> pictures;
  for (const std::int32_t i : DraggedItems(index)) {
    const ShaderBrowserItem& item = *items_[std::size_t(i)];
    // A shader showing a variant travels with that variant's parameters; the others go by file
    // alone.
    if (const ShaderParameterSet* parameters = ShaderItemVariantParams(item))
      scrap->AddShaderWithParameters(ShaderItemLocator(item), *parameters);
    else
      scrap->AddShader(ShaderItemLocator(item));
    pictures.push_back(ShaderItemPicture(item));
  }
  bundle.AddScrap(scrap);
  if (std::unique_ptr<ImageBuffer> image = ShaderDragImage(pictures)) bundle.SetDragImage(image.get());
  FWDoDragDrop(event, this, &bundle);
}

// Undoes the menu numbering: command 1 restores the defaults and 3 or more picks the variant at
// menuItem - 3, so 4 gives index 1. Command 2, zero and negative values change nothing.
void TWPaletteShaders::ChooseVariant(std::int32_t index, std::int32_t menuItem) {
  if (index < 0 || index >= ItemCount() || menuItem <= 0) return;
  ShaderBrowserItem& item = *items_[std::size_t(index)];
  const Atlas::FS_Locator file = ShaderItemLocator(item);
  if (menuItem == 1)
    ShaderItemSetPlain(item, file);
  else if (menuItem >= 3)
    ShaderItemSetVariant(item, file, menuItem - 3);
  else
    return;
  // Has the idle loop load the stored picture again, and the full count in pending_ makes sure
  // that it comes round to this entry.
  work_[std::size_t(index)] = kWorkPicture;
  pending_ = ItemCount();
}

bool TWPaletteShaders::DoMouseDown(FWEvent* event) {
  // Only a Control press without Space is taken for the live preview; other presses, and those in
  // an empty palette, go to the base class.
  if (!event || !event->IsControlDown() || (event->modifiers & kSpaceModifier) || !viewer_ || items_.empty())
    return TWLibraryPalette::DoMouseDown(event);
  std::int32_t index = -1;
  FWRect cell;
  if (!HitItem(event->where, index, cell)) return false;
  ShaderBrowserItem& item = *items_[std::size_t(index)];
  // Folders have no preview to pan, but the press still counts as handled.
  if (item.kind != kShaderEntry) return true;
  FWDrawContext dc(this);
  const FWRect content = viewer_->GetContentRect();
  dc.SetClipRect(&content);
  ShaderItemDragPreview(
      item, event->where, cell,
      [this] {
        FWPoint now;
        GetMouse(now);
        return now;
      },
      [] { return FWIsMouseButtonDown() != 0; }, [&] { DrawEntry(dc, index, cell, true); });
  return true;
}

bool TWPaletteShaders::PressItem(FWEvent* event, std::int32_t index, const FWRect& cell, bool doubleClick) {
  ShaderBrowserItem& item = *items_[std::size_t(index)];
  if (item.kind != kShaderEntry) {
    // SetFolder destroys the entries, item among them, so nothing may touch item after this call.
    if (doubleClick && !event->IsShiftDown()) SetFolder(LibraryFolderToShow(item.entryLocator, folder_, Root()));
    return true;
  }
  const Atlas::FS_Locator file = ShaderItemLocator(item);
  if (event->IsContextClick() && HasVarianceFile(file)) {
    ShaderVariantSet set(file);
    // The defaults check command 1. A variant at index i has the number i + 1, so adding 2 checks
    // its command 3 + i; index 0 gives 3.
    VariantMenuPrep prep(set, item.previewVariants ? ShaderItemVariantNumber(item) + 2 : 1);
    // A choice of 0 falls through, and the press goes on as an ordinary one.
    if (const std::int32_t choice = FWPopUpMenuResource(kShaderVariantMenu, 1, 0, &event->globalWhere, &prep)) {
      ChooseVariant(index, choice);
      return true;
    }
  }
  if (doubleClick && !event->IsShiftDown()) return true;
  FWPoint where;
  // A drag starts only once the pointer has left the pressed cell; a smaller movement still ends
  // in a selection.
  if (WaitDragStart(event->where, 2, false, where) && !cell.Contains(where)) {
    DragItems(event, index);
    return true;
  }
  Select(index, event->IsShiftDown());
  return true;
}

bool TWPaletteShaders::GetHelpText(FWPoint local, FWString& text) {
  // No tip while a scan is running, since the entries are being replaced then.
  if (scanning_ || !viewer_ || items_.empty()) return false;
  std::int32_t index = -1;
  FWRect cell;
  if (!HitItem(local, index, cell)) return false;
  const ShaderBrowserItem& item = *items_[std::size_t(index)];
  std::string tip;
  if (item.kind != kShaderEntry) {
    tip = Leaf(item.entryLocator);
  } else if (const std::string* name = ShaderItemVariantName(item)) {
    tip = *name;
  } else {
    const Atlas::FS_Locator file = ShaderItemLocator(item);
    if (file.IsEmpty()) return false;
    tip = LibraryFileTip(file);
  }
  text.Set(tip.c_str());
  return true;
}

bool TWPaletteShaders::FolderHasFiles() { return PaletteShadersLibraryHasContent(); }

void TWPaletteShaders::RefreshVariants() {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->kind == kShaderEntry && ShaderItemReloadVariants(*items_[i])) {
      // Only the entries that changed are queued again; the rest keep the picture they show.
      work_[i] = kWorkPicture;
      pending_ = ItemCount();
    }
}

// --- the program's palette -------------------------------------------------------------

TWPaletteShaders* ShadersPaletteCreate() { return CreatePaletteInto(gShadersPalette); }

TWPaletteShaders* GetShadersPalette() { return KeptPalette(gShadersPalette); }

bool PaletteShadersLibraryHasContent() {
  return LibraryFolderHasContent(LibraryRootFolder(kShaderLibraryFolder), IsShaderBrowserFile);
}

void PaletteShadersRefreshVariants() {
  // Goes through the palettes and picks out the shaders palettes by type, so it does not rely on
  // gShadersPalette.
  ForEachPalette([](TWPalette& p) {
    if (auto* s = dynamic_cast<TWPaletteShaders*>(&p)) s->RefreshVariants();
  });
}

void PaletteShadersGetViewPreference(std::int32_t& arrangement, bool& small) { gPreference.Get(arrangement, small); }

void PaletteShadersSetViewPreference(std::int32_t arrangement, bool small) { gPreference.Set(arrangement, small); }

// Repeats the starting values of gPreference, so a change to one has to be made in the other.
void PaletteShadersResetViewPreference() { gPreference = {kArrangeStrip, true}; }

void PaletteShadersRebuild() {
  if (TWPaletteShaders* palette = GetShadersPalette()) palette->ApplyViewPreference(gPreference);
}

void PaletteShadersGetState(std::int32_t& arrangement, bool& small) {
  TWPaletteShaders* palette = GetShadersPalette();
  // The preference stands in when there is no palette or when the palette has no view state to
  // give.
  if (!palette || !palette->ViewState(arrangement, small)) gPreference.Get(arrangement, small);
}

void PaletteShadersRead(std::int32_t arrangement, bool small) {
  // Without a palette the values are dropped; the preference is not changed here.
  if (TWPaletteShaders* palette = GetShadersPalette()) palette->ReadViewState(arrangement, small);
}
