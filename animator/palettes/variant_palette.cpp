/*
 * Shows a folder's shader files in a strip and the chosen file's variants in a second viewer,
 * where they can be added, edited, renamed, deleted, merged and dragged. Idle passes do the slow
 * work: the first after SetFolder scans and chooses entry 0, later ones take one picture step
 * each. entryWork_ runs parallel to entries_, and previews_, previewWork_ and selected_ run
 * parallel to the set in variants_, so a change in the number of variants must be followed by
 * RebuildVariants. Edits are saved at once, and a failed save brings back what the file holds.
 */
#include "animator/palettes/variant_palette.h"

#include <algorithm>
#include <new>

#include "animator/dialogs/ask_for_name_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/plugin_host/shader_dialog_services.h"
#include "animator/plugin_host/shader_libraries.h"
#include "animator/plugin_host/shader_scrap.h"
#include "animator/shell/dialog_helpers.h"
#include "base/files/fs_actions.h"
#include "base/fw_string.h"
#include "base/ticks.h"
#include "framework/controls/check_box.h"
#include "framework/controls/popup.h"
#include "framework/drag_drop.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/file_dialogs.h"
#include "framework/platform_utilities.h"
#include "framework/view.h"

using Atlas::MakeFourCC;

namespace {

// Does not own the palette, which goes with the application's windows. Read it through
// GetVariantPalette, which clears it once the window is gone.
TWPaletteVariant* gVariantPalette = nullptr;
// Kept apart from the palette so that the settings can be set and asked for while there is none.
LibraryViewPreference gVariantPreference{TWPaletteVariant::kVariantsList, true};
// A list viewer made from a project's values has narrower labels.
constexpr std::int32_t kProjectLabelWidth = 100;

constexpr std::int32_t kFrameView = 3, kAddButton = 4, kDeleteButton = 5, kRenameButton = 6, kArrangePopup = 7,
                       kSmallBox = 8, kMergeButton = 9, kStripFrame = 10, kStripView = 11, kVariantsFrame = 12,
                       kVariantsView = 13;
constexpr std::int16_t kTitleRoot = 5;
// 60 ticks a second times 86,400 seconds gives 5,184,000.
constexpr std::uint32_t kCheckInterval = 5'184'000;  // a day
// A variant's preview goes from kToStart through kRendering to kDone, while a strip entry goes
// straight from kToStart to kDone because its picture is loaded in one step.
constexpr std::int32_t kDone = 0, kRendering = 1, kToStart = 2;
constexpr std::int32_t kNameLimit = 255;
const char* const kVariantName = "Variant";
const FWRect kPreviewRect(0, 0, 65, 65);

std::string Leaf(const Atlas::FS_Locator& l) { return l.IsEmpty() ? std::string() : l.Leaf().CString(); }

FWRect FrameOf(TWPaletteVariant& palette, std::int32_t id) {
  FWView* view = palette.ViewMngr().FindViewById(id);
  return view ? view->GetFrame() : FWRect();
}

// The name goes in as the proposal and comes back as the answer. Without the dialog service the
// result is false, which callers take as a cancel.
bool AskName(std::string& name) {
  AskForNameServices* ask = AskForNameDialogs::Get();
  return ask && ask->AskForName(name, kNameLimit);
}

void Alert(std::int16_t kind, const char* text) {
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kind, FWDynamicString(text));
}

// A file that failed to read is saved over only when the user agrees, its
// bytes then kept beside it; a save that fails is said.
bool SaveVariantSet(ShaderVariantSet& set) {
  bool overDamaged = false;
  if (set.ReadFailed()) {
    const std::string leaf = Leaf(set.File());
    const std::string question = "The variance file \"" + leaf +
                                 "\" could not be read. Replace it? Its old contents are kept as \"" + leaf +
                                 ".damaged\".";
    UserFeedbackServices* feedback = UserFeedback::Get();
    // With no feedback service nobody can agree, so the unreadable file is left as it is and the
    // save counts as failed.
    if (!feedback || !feedback->AskYesNo(FWDynamicString(question.c_str()))) return false;
    overDamaged = true;
  }
  if (set.Save(overDamaged)) return true;
  Alert(kAlertStop, "The variant could not be saved.");
  return false;
}

void FrameFour(FWDrawContext& dc, const FWRect& cell) {
  // Each frame lies one further in than the last, so the mark stays within the cell and does not
  // run into its neighbours.
  FWRect r = cell;
  for (int i = 0; i < 4; ++i, r.Inflate(-1)) dc.FrameRect(r);
}

}  // namespace

// --- drops ---------------------------------------------------------------------------

PaletteVarDragDrop::~PaletteVarDragDrop() { FWUnregisterDropArea(this); }

// Drags that began in this palette are refused, so its own shaders and variants cannot be dropped
// back on it.
bool PaletteVarDragDrop::Accepts(FWDragBundle* bundle) const {
  return bundle && bundle->HasScrap(ShaderScrap::kType) && !palette_.Dragging();
}

void PaletteVarDragDrop::Highlight() {
  FWDrawContext dc(&palette_);
  dc.SetPenMode(1);
  FWRect r = FrameOf(palette_, kVariantsView);
  for (int i = 0; i < 3; ++i, r.Inflate(1)) dc.FrameRect(r);
  dc.ResetPenMode();
}

void PaletteVarDragDrop::DragEnter(FWPoint, FWDragBundle* bundle) {
  if (Accepts(bundle)) Highlight();
}

void PaletteVarDragDrop::DragLeave(FWPoint, FWDragBundle* bundle) {
  if (Accepts(bundle)) Highlight();
}

void PaletteVarDragDrop::Drop(FWDragBundle* bundle) {
  if (Accepts(bundle)) palette_.DropShaderData(bundle);
}

// --- the palette -------------------------------------------------------------------------

TWPaletteVariant::TWPaletteVariant() : TWPalette(kVariantPaletteKind) {
  // The base constructor turned the close box off. Turning it on is harmless to the palette's
  // life, since the base's CanClose hides the window and answers false.
  SetCloseBoxEnabled(true);
  SetTitleColors(FWColor::RGB(178, 224, 163), FWColor::RGB(125, 157, 115));
  // Has to come before the viewers are set up, because FrameOf finds their areas among the created
  // views. The bad_alloc thrown on failure is what CreatePaletteInto catches to leave its slot
  // null.
  if (!Create(nullptr, kVariantPaletteKind)) throw std::bad_alloc();
  folder_ = LibraryRootFolder(kShaderLibraryFolder);
  auto strip = std::make_unique<TWPaletteNodeViewerStrip>(this, true);
  strip->SetVertical(true);
  strip_ = std::move(strip);
  SetArrangement(kVariantsList, true);
  sizeRestorable = true;
  receiver_ = std::make_unique<PaletteVarDragDrop>(*this);
  // Runs once strip_, viewer_ and receiver_ all exist: it uses the first two untested and
  // registers the third for drops.
  Layout();
  FWDynamicString title;
  LibraryTitle(kTitleRoot, folder_, LibraryRootFolder(kShaderLibraryFolder), title);
  SetTitle(title, true);
  ResetLayout();
}

TWPaletteVariant::~TWPaletteVariant() = default;

bool TWPaletteVariant::IsRoot() const {
  return folder_.IsEmpty() || folder_.Equals(LibraryRootFolder(kShaderLibraryFolder));
}

void TWPaletteVariant::SetArrangement(std::int32_t arrangement, bool small, std::int32_t labelWidth) {
  // Any value other than field or strip becomes the list, so arrangement_ is one of the three from
  // here on.
  arrangement_ = arrangement == kVariantsField || arrangement == kVariantsStrip ? arrangement : kVariantsList;
  const FWRect area = FrameOf(*this, kVariantsView);
  if (arrangement_ == kVariantsField) {
    viewer_ = std::make_unique<TWPaletteNodeViewerField>(this, small);
  } else if (arrangement_ == kVariantsStrip) {
    // The strip runs the way the area is longer.
    auto strip = std::make_unique<TWPaletteNodeViewerStrip>(this, small);
    strip->SetVertical(area.Height() >= area.Width());
    viewer_ = std::move(strip);
  } else {
    viewer_ = std::make_unique<TWPaletteNodeViewerList>(this, labelWidth, small);
  }
  viewer_->SetContentRect(area);
  // The viewer is new and knows nothing of the items, so it gets the count again; with no variant
  // set that is 0.
  viewer_->SetItemCount(variants_ ? variants_->Count() : 0);
  viewer_->ClampScroll();
  // The pop-up has no strip item: it keeps its choice.
  if (arrangement_ != kVariantsStrip) FWSetPopupValue(this, kArrangePopup, arrangement_ + 1, nullptr);
  if (auto* box = dynamic_cast<CheckBox*>(ViewMngr().FindViewById(kSmallBox))) box->SetValue(small);
  InvalidateRect(nullptr);
}

bool TWPaletteVariant::ViewState(std::int32_t& arrangement, bool& small) const {
  arrangement = arrangement_;
  small = viewer_->IsSmall();
  return true;
}

void TWPaletteVariant::ApplyView(std::int32_t arrangement, bool small, std::int32_t labelWidth) {
  // An unknown arrangement is ignored here, whereas SetArrangement would turn it into the list.
  if (arrangement < kVariantsList || arrangement > kVariantsStrip) return;
  if (arrangement != arrangement_) {
    SetArrangement(arrangement, small, labelWidth);
    return;
  }
  // The arrangement is the same, so the viewer is kept and only its size flag changes; labelWidth
  // has no effect on this path.
  viewer_->SetSmall(small);
  if (auto* box = dynamic_cast<CheckBox*>(ViewMngr().FindViewById(kSmallBox))) box->SetValue(small);
  InvalidateRect(nullptr);
}

void TWPaletteVariant::ReadViewState(std::int32_t arrangement, bool small) {
  ApplyView(arrangement, small, kProjectLabelWidth);
}

void TWPaletteVariant::Layout() {
  strip_->SetContentRect(FrameOf(*this, kStripView));
  viewer_->SetContentRect(FrameOf(*this, kVariantsView));
  strip_->ClampScroll();
  viewer_->ClampScroll();
  // Registered again at each layout because the drop area follows the frame of the variants view.
  if (receiver_) FWRegisterDropArea(receiver_.get(), this, FrameOf(*this, kVariantsView));
}

bool TWPaletteVariant::Resized() {
  const bool result = TWPalette::Resized();
  Layout();
  InvalidateRect(nullptr);
  return result;
}

void TWPaletteVariant::ResetLayout() {
  const FWRect screen = MainScreenBounds();
  const FWRect content = GetContentRect();
  // Centres the content: on a screen 1920 wide starting at 0, content 400 wide goes to 760.
  // PlaceAt records the position as the program's, so the project is not marked as changed by the
  // move.
  PlaceAt(screen.left + (screen.Width() - content.Width()) / 2, screen.top + (screen.Height() - content.Height()) / 2);
}

void TWPaletteVariant::SetFolder(const Atlas::FS_Locator& folder) {
  folder_ = folder;
  entries_.clear();
  entryWork_.clear();
  previews_.clear();
  previewWork_.clear();
  selected_.clear();
  variants_.reset();
  // Leaves the scan to the next idle pass that finds the palette visible. Until then entries_ is
  // empty and ChosenFile answers with an empty locator.
  filled_ = false;
  strip_->SetItemCount(0);
  strip_->ResetScroll();
  viewer_->SetItemCount(0);
  viewer_->ResetScroll();
  FWDynamicString title;
  LibraryTitle(kTitleRoot, folder_, LibraryRootFolder(kShaderLibraryFolder), title);
  SetTitle(title, true);
  InvalidateRect(nullptr);
}

void TWPaletteVariant::Scan() {
  entries_.clear();
  // A folder that is gone leaves the strip without entries; the Choose(0) that follows in DoIdle
  // then finds no file and no variants.
  if (!Atlas::FS_DirectoryExists(folder_)) return;
  // Every visited entry shows over the whole content while the walk runs.
  LibraryAnnounce progress;
  if (IsVisible() && showScanProgress_)
    progress = [this](const Atlas::FS_Locator& entry) {
      FWDrawContext dc(this);
      DrawScanningStatus(dc, GetContentRect(), entry, true);
    };
  const LibraryListing listing =
      ListLibraryFolder(folder_, LibraryRootFolder(kShaderLibraryFolder), IsShaderBrowserFile, progress);
  for (std::size_t i = 0; i < listing.Count(); ++i) {
    auto entry = std::make_unique<ShaderBrowserItem>();
    if (i < listing.items.size()) {
      ShaderItemSetShader(*entry, listing.At(i), kPreviewRect);
    } else {
      // The listing holds files first, then the parent if there is one, then folders. With three
      // files and a parent, indexes 0 to 2 are files, 3 is the parent and 4 onwards are folders.
      entry->kind = listing.hasParent && i == listing.items.size() ? kShaderParentEntry : kShaderFolderEntry;
      entry->entryLocator = listing.At(i);
    }
    entries_.push_back(std::move(entry));
  }
  // Everything starts as done and then the files alone are set to load, since the parent and
  // folder entries have no stored picture.
  entryWork_.assign(entries_.size(), kDone);
  for (std::size_t i = 0; i < listing.items.size(); ++i) entryWork_[i] = kToStart;
  strip_->SetItemCount(EntryCount());
  strip_->ClampScroll();
  chosen_ = 0;
}

// An empty locator means that no shader file is chosen: the index is out of range, or the entry is
// the parent or a folder. Callers test for it before they read or save.
Atlas::FS_Locator TWPaletteVariant::ChosenFile() const {
  if (chosen_ < 0 || chosen_ >= EntryCount() || entries_[std::size_t(chosen_)]->kind != kShaderEntry) return {};
  return ShaderItemLocator(*entries_[std::size_t(chosen_)]);
}

// The index is taken as it is, since ChosenFile checks the range. Choosing a folder entry leaves
// variants_ null and empties the variants view.
void TWPaletteVariant::Choose(std::int32_t index) {
  chosen_ = index;
  variants_.reset();
  const Atlas::FS_Locator file = ChosenFile();
  if (!file.IsEmpty()) variants_ = std::make_unique<ShaderVariantSet>(file);
  RebuildVariants();
}

// Every preview is made anew because each is tied to the set in variants_ and to its index there,
// and both may have changed.
void TWPaletteVariant::RebuildVariants() {
  previews_.clear();
  const std::int32_t count = variants_ ? variants_->Count() : 0;
  const Atlas::FS_Locator file = ChosenFile();
  for (std::int32_t i = 0; i < count; ++i) {
    auto preview = std::make_unique<ShaderBrowserItem>();
    ShaderItemSetPreviewParams(*preview, file, variants_.get(), i, kPreviewRect);
    previews_.push_back(std::move(preview));
  }
  previewWork_.assign(std::size_t(count), kToStart);
  // The selection goes by index, so it is cleared rather than passed on to whichever variants now
  // have the old numbers.
  selected_.assign(std::size_t(count), 0);
  viewer_->SetItemCount(count);
  viewer_->ClampScroll();
  UpdateButtons();
  InvalidateRect(nullptr);
}

void TWPaletteVariant::UpdateButtons() {
  const std::int32_t n = SelectedCount();
  Dialog_SetControlActive(this, kDeleteButton, n > 0);
  Dialog_SetControlActive(this, kRenameButton, n == 1);
}

std::int32_t TWPaletteVariant::SelectedCount() const {
  return std::int32_t(std::count(selected_.begin(), selected_.end(), std::uint8_t(1)));
}

void TWPaletteVariant::SelectVariant(std::int32_t index, bool shift) {
  // An index outside the set, such as the -1 from a press beside the items, clears the selection
  // even with shift held.
  if (index < 0 || index >= std::int32_t(selected_.size())) {
    std::fill(selected_.begin(), selected_.end(), 0);
  } else if (shift) {
    // Flips between 0 and 1 and leaves the others alone. Other values must not get in, because
    // SelectedCount counts entries equal to 1.
    selected_[std::size_t(index)] ^= 1;
  } else {
    std::fill(selected_.begin(), selected_.end(), 0);
    selected_[std::size_t(index)] = 1;
  }
  UpdateButtons();
  InvalidateRect(nullptr);
}

// Needs variants_ to be set. After a failure variants_ is a newly read set with new previews, so
// pointers and indexes taken before the call no longer hold.
bool TWPaletteVariant::SaveVariants() {
  if (SaveVariantSet(*variants_)) return true;
  // The palette shows what the file holds, not a change that was not kept.
  ReloadChosen();
  return false;
}

void TWPaletteVariant::ReloadChosen() {
  if (ChosenFile().IsEmpty()) return;
  variants_ = std::make_unique<ShaderVariantSet>(ChosenFile());
  RebuildVariants();
}

bool TWPaletteVariant::AddVariant() {
  const Atlas::FS_Locator file = ChosenFile();
  if (!variants_ || file.IsEmpty()) return false;
  ShaderParameterSet parameters;
  // A template that cannot be read ends the call before the set is touched.
  if (!ReadShaderParamTemplate(file, &parameters)) return false;
  variants_->AddVariant(kVariantName, std::move(parameters));
  const bool saved = SaveVariants();
  // Brings the previews and the selection back to the set's new length; drawing indexes them by
  // variant number.
  RebuildVariants();
  return saved;
}

bool TWPaletteVariant::DeleteSelected() {
  if (!variants_ || SelectedCount() == 0) return false;
  // Goes from the end so that the indexes still to come stay right. With 1 and 3 selected, 3 goes
  // first and then 1; the other way round, the old 3 would have moved to 2.
  for (std::int32_t i = variants_->Count() - 1; i >= 0; --i)
    if (selected_[std::size_t(i)]) variants_->RemoveVariant(i);
  const bool saved = SaveVariants();
  RebuildVariants();
  PaletteShadersRefreshVariants();
  return saved;
}

bool TWPaletteVariant::RenameSelected() {
  if (!variants_ || SelectedCount() != 1) return false;
  // Exactly one entry is 1 after the test above, so the search cannot run off the end.
  const auto at = std::find(selected_.begin(), selected_.end(), std::uint8_t(1)) - selected_.begin();
  // A copy, so a cancelled dialog leaves the variant's name as it was.
  std::string name = variants_->VariantAt(std::int32_t(at))->name;
  if (!AskName(name)) return false;
  variants_->RenameVariant(std::int32_t(at), name);
  const bool saved = SaveVariants();
  // A repaint is enough here: the number, order and parameters of the variants are unchanged, so
  // previews and selection stay valid.
  InvalidateRect(nullptr);
  PaletteShadersRefreshVariants();
  return saved;
}

bool TWPaletteVariant::Merge(const Atlas::FS_Locator& file) {
  if (!variants_) return false;
  // Asked before anything is merged, so a file for another shader is turned away with the set
  // unchanged and nothing saved.
  if (!variants_->MatchesFile(file)) {
    if (UserFeedbackServices* feedback = UserFeedback::Get())
      feedback->ShowAlert(kAlertNote, FWDynamicString("The selected file is not compatible with the current variant."));
    return false;
  }
  if (!variants_->MergeFrom(file)) {
    Alert(kAlertStop, "The selected file could not be read.");
    return false;
  }
  const bool saved = SaveVariants();
  RebuildVariants();
  return saved;
}

void TWPaletteVariant::DropShaderData(FWDragBundle* bundle) {
  FWDragScrap* scrap = bundle ? bundle->FindScrap(ShaderScrap::kType) : nullptr;
  if (!scrap) return;
  const void* bytes = nullptr;
  std::uint32_t size = 0;
  scrap->GetData(&bytes, &size);
  try {
    // The pairs filled below are plain pointers, so contents stays in scope until the loop is done
    // with them.
    const ShaderScrapContents contents(bytes, size);
    std::vector<std::pair<const Atlas::FS_Locator*, const ShaderParameterSet*>> pairs;
    contents.AppendTo(pairs);
    if (pairs.empty()) return;
    std::string name = kVariantName;
    // Asked once, before the first file is touched: the one name goes to every variant in the
    // drop, and a cancel adds none.
    if (!AskName(name)) return;
    for (const auto& [file, parameters] : pairs) {
      // A dragged shader without parameters has nothing to store as a variant and is passed over,
      // as is a plug-in that is not of the classic kind.
      if (!parameters || !IsClassicShaderPlugIn(*file)) continue;
      // Each shader gets its own set, read from and saved to its own file, so a drop can add
      // variants to files other than the chosen one.
      ShaderVariantSet set(*file);
      set.AddVariant(name, *parameters);
      SaveVariantSet(set);
    }
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return;  // damaged data: nothing to keep
  }
  // The chosen file may have been among those just written, and variants_ still holds what was
  // read before the drop.
  ReloadChosen();
}

void TWPaletteVariant::DragVariants(FWEvent* event, std::int32_t index) {
  if (!variants_) return;
  std::vector<std::int32_t> dragged;
  for (std::int32_t i = 0; i < variants_->Count(); ++i)
    if (selected_[std::size_t(i)]) dragged.push_back(i);
  // A selection of two or more is dragged as a whole; otherwise the pressed variant goes alone.
  // With only 2 selected and a drag begun on 1, just 1 is taken.
  if (dragged.size() < 2) dragged = {index};
  FWDragBundle bundle;
  auto* scrap = new ShaderScrap(true);
  std::vector<const ImageBuffer*> pictures;
  for (const std::int32_t i : dragged) {
    scrap->AddShaderWithParameters(ChosenFile(), *variants_->ParametersAt(i));
    pictures.push_back(ShaderItemPicture(*previews_[std::size_t(i)]));
  }
  bundle.AddScrap(scrap);
  if (std::unique_ptr<ImageBuffer> image = ShaderDragImage(pictures)) bundle.SetDragImage(image.get());
  // Clears dragging_ however the function is left, an exception included. Were it to stay on, the
  // palette would go on refusing drops.
  struct Flag {
    bool& on;
    ~Flag() { on = false; }
  } flag{dragging_ = true};
  FWDoDragDrop(event, this, &bundle);
}

bool TWPaletteVariant::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  if (!view) return false;
  switch (view->GetItemId()) {
    case kAddButton: AddVariant(); break;
    case kDeleteButton: DeleteSelected(); break;
    case kRenameButton: RenameSelected(); break;
    // The pop-up's value is one above the arrangement, the reverse of what SetArrangement puts
    // there.
    case kArrangePopup: SetArrangement(FWGetPopupValue(this, kArrangePopup) - 1, viewer_->IsSmall()); break;
    case kSmallBox:
      if (auto* box = dynamic_cast<CheckBox*>(view)) viewer_->SetSmall(box->GetValue());
      InvalidateRect(nullptr);
      break;
    case kMergeButton: {
      if (!variants_) break;
      FD_OpenFileDialog dialog;
      for (const FWFileFilter& filter : VarianceFileFilters())
        dialog.AddFilter(filter.name.c_str(), filter.types.data(), std::int32_t(filter.types.size()));
      Atlas::FS_Locator file;
      if (dialog.Run("Merge variance file: ", file)) Merge(file);
      break;
    }
    default: break;
  }
  return false;
}

bool TWPaletteVariant::HandleControlHit(FWEventHandler* control, FWEvent* event) {
  auto* view = dynamic_cast<FWView*>(control);
  // The strip and the variants view take their presses here, where the event with its place and
  // modifiers is at hand; other controls go to the base.
  if (view && event && view->GetItemId() == kStripView) {
    ClickStrip(event);
    return true;
  }
  if (view && event && view->GetItemId() == kVariantsView) {
    ClickVariants(event);
    return true;
  }
  return TWPalette::HandleControlHit(control, event);
}

void TWPaletteVariant::ClickStrip(FWEvent* event) {
  std::int32_t index = -1;
  FWRect cell;
  if (!strip_->ItemAtPoint(event->where, index) || !strip_->ItemRect(index, cell) || !cell.Contains(event->where))
    return;
  if (event->IsControlDown()) {
    DragPreview(*entries_[std::size_t(index)], event->where, cell);
    return;
  }
  // Asked before entries are told apart, so folders and files share the answer. A press with
  // control held has returned by now and is not counted.
  const bool doubleClick = stripClicks_.IsSecond(index);
  const ShaderBrowserItem& entry = *entries_[std::size_t(index)];
  if (entry.kind != kShaderEntry) {
    // SetFolder clears entries_ and with it the item that entry refers to, so the branch returns
    // without touching it again.
    if (doubleClick && !event->IsShiftDown())
      SetFolder(LibraryFolderToShow(entry.entryLocator, folder_, LibraryRootFolder(kShaderLibraryFolder)));
    return;
  }
  if (doubleClick && !event->IsShiftDown()) {
    // The dialog works on the chosen file, so the choice has to move first. An entry already
    // chosen is not chosen again, which would rebuild its previews for nothing.
    if (index != chosen_) Choose(index);
    AddVariantFromDialog();
    return;
  }
  FWPoint where;
  // A drag needs the pointer to have left the cell; a small movement inside it still counts as a
  // click.
  if (WaitDragStart(event->where, 2, false, where) && !cell.Contains(where)) {
    DragShader(event, index);
    return;
  }
  // Pressing the chosen entry again keeps its variants, their selection and the finished previews.
  if (index != chosen_) {
    Choose(index);
    InvalidateRect(nullptr);
  }
}

void TWPaletteVariant::ClickVariants(FWEvent* event) {
  std::int32_t index = -1;
  FWRect cell;
  if (!viewer_->ItemAtPoint(event->where, index) || !viewer_->ItemRect(index, cell) || !cell.Contains(event->where)) {
    SelectVariant(-1, false);
    return;
  }
  if (event->IsControlDown()) {
    DragPreview(*previews_[std::size_t(index)], event->where, cell);
    return;
  }
  // Shift keeps a quick second press from opening the dialog, so variants can be switched in and
  // out of the selection rapidly.
  if (variantClicks_.IsSecond(index) && !event->IsShiftDown()) {
    EditVariant(index);
    return;
  }
  FWPoint where;
  if (WaitDragStart(event->where, 2, false, where) && !cell.Contains(where)) {
    DragVariants(event, index);
    return;
  }
  SelectVariant(index, event->IsShiftDown());
}

void TWPaletteVariant::DragPreview(ShaderBrowserItem& item, FWPoint press, const FWRect& cell) {
  if (item.kind != kShaderEntry) return;
  ShaderItemDragPreview(
      item, press, cell,
      [this] {
        FWPoint now;
        GetMouse(now);
        return now;
      },
      [] { return FWIsMouseButtonDown() != 0; },
      [this] {
        FWDrawContext dc(this);
        FWRect strip = FrameOf(*this, kStripView), variants = FrameOf(*this, kVariantsView);
        // Each view is clipped to its own frame, since both drawing methods may go one cell past
        // what is visible.
        dc.SetClipRect(&strip);
        DrawStrip(dc);
        dc.SetClipRect(&variants);
        DrawVariants(dc);
      });
}

bool TWPaletteVariant::AddVariantFromDialog() {
  const Atlas::FS_Locator file = ChosenFile();
  ShaderDialogServices* dialogs = ShaderDialogs::Get();
  if (!variants_ || file.IsEmpty() || !dialogs) return false;
  ShaderParameterSet parameters;
  // The template is read first and then edited as a local value, so an unreadable template or a
  // cancelled dialog adds nothing.
  if (!ReadShaderParamTemplate(file, &parameters) || !dialogs->EditShaderParameters(file, parameters)) return false;
  variants_->AddVariant(kVariantName, std::move(parameters));
  const bool saved = SaveVariants();
  RebuildVariants();
  InvalidateRect(nullptr);
  return saved;
}

bool TWPaletteVariant::EditVariant(std::int32_t index) {
  const Atlas::FS_Locator file = ChosenFile();
  ShaderDialogServices* dialogs = ShaderDialogs::Get();
  if (!variants_ || index < 0 || index >= variants_->Count() || file.IsEmpty() || !dialogs) return false;
  // The dialog starts from the template and takes the values whose
  // identities agree, so a variant of an older layout is edited too.
  ShaderParameterSet parameters = *variants_->ParametersAt(index);
  // The dialog edits a copy, and a cancel leaves the stored parameters as they were.
  if (!dialogs->EditShaderParameters(file, parameters)) return false;
  *variants_->ParametersAt(index) = std::move(parameters);
  // Returns at once on failure, because the previews were rebuilt for the reloaded set and the
  // index may no longer fit it.
  if (!SaveVariants()) return false;
  // Only this variant's preview is set up again; the others keep their pictures, and the selection
  // stays.
  ShaderItemSetPreviewParams(*previews_[std::size_t(index)], file, variants_.get(), index, kPreviewRect);
  previewWork_[std::size_t(index)] = kToStart;
  // DoIdle does no picture work once the countdown is at 0, so it is set to a full round to reach
  // the preview marked above.
  countdown_ = EntryCount() + std::int32_t(previews_.size());
  InvalidateRect(nullptr);
  PaletteShadersRefreshVariants();
  return true;
}

void TWPaletteVariant::DragShader(FWEvent* event, std::int32_t index) {
  const ShaderBrowserItem& entry = *entries_[std::size_t(index)];
  FWDragBundle bundle;
  auto* scrap = new ShaderScrap(true);
  scrap->AddShader(ShaderItemLocator(entry));
  bundle.AddScrap(scrap);
  if (std::unique_ptr<ImageBuffer> image = ShaderDragImage({ShaderItemPicture(entry)}))
    bundle.SetDragImage(image.get());
  struct Flag {
    bool& on;
    ~Flag() { on = false; }
  } flag{dragging_ = true};
  FWDoDragDrop(event, this, &bundle);
}

void TWPaletteVariant::DrawStrip(FWDrawContext& dc) {
  FWRect cell = strip_->FirstItemRect();
  const std::int32_t first = strip_->FirstVisibleItem();
  // Runs one cell past the visible count so that a partly shown last cell is filled too. With the
  // first item 2 and three visible, items 2 to 5 are drawn.
  for (std::int32_t i = 0; i <= strip_->VisibleItemCount(); ++i, strip_->NextItemRect(cell)) {
    const std::int32_t n = first + i;
    if (n >= EntryCount()) {
      strip_->DrawEmptyCell(dc, cell);
      continue;
    }
    const ShaderBrowserItem& entry = *entries_[std::size_t(n)];
    const Atlas::FS_Locator file = ShaderItemLocator(entry);
    // Looked up at each drawing, so a file removed since the scan shows as missing without waiting
    // for the next folder check.
    if (entry.kind == kShaderEntry && !Atlas::FS_FileExists(file)) {
      strip_->DrawMissingItem(dc, cell);
      continue;
    }
    strip_->DrawItem(dc, cell, Leaf(file), ShaderItemPicture(entry));
    if (n == chosen_ && entry.kind == kShaderEntry) FrameFour(dc, cell);
  }
}

void TWPaletteVariant::DrawVariants(FWDrawContext& dc) {
  FWRect cell = viewer_->FirstItemRect();
  const std::int32_t first = viewer_->FirstVisibleItem();
  for (std::int32_t i = 0; i <= viewer_->VisibleItemCount(); ++i, viewer_->NextItemRect(cell)) {
    const std::int32_t n = first + i;
    if (!variants_ || n >= variants_->Count()) {
      viewer_->DrawEmptyCell(dc, cell);
      continue;
    }
    viewer_->DrawItem(dc, cell, variants_->VariantAt(n)->name, ShaderItemPicture(*previews_[std::size_t(n)]));
    if (selected_[std::size_t(n)]) FrameFour(dc, cell);
  }
}

void TWPaletteVariant::DrawUserView(FWDrawContext* context, FWView* view) {
  if (!context || !view) return;
  const FWRect frame = view->GetFrame();
  const FWRect old = context->SetClipRect(&frame);
  if (view->GetItemId() == kStripView) DrawStrip(*context);
  if (view->GetItemId() == kVariantsView) DrawVariants(*context);
  context->SetClipRect(&old);
}

void TWPaletteVariant::DoIdle() {
  TWPalette::DoIdle();
  // A hidden palette neither scans nor renders; the work waits until it is shown.
  if (!IsVisible()) return;
  const std::uint32_t now = FWTickCount();
  if (filled_ && now >= nextCheck_) {
    nextCheck_ = now + kCheckInterval;
    const LibraryListing listing =
        ListLibraryFolder(folder_, LibraryRootFolder(kShaderLibraryFolder), IsShaderBrowserFile);
    // Equal counts come first, so that At(i) stays within the listing in the loop, which ends at
    // the first difference.
    bool same = listing.Count() == entries_.size();
    for (std::size_t i = 0; same && i < entries_.size(); ++i)
      same = listing.At(i).Equals(ShaderItemLocator(*entries_[i]));
    // SetFolder clears filled_, so the block below scans the folder again in this same pass.
    if (!same) SetFolder(LibraryFolderToShow(folder_, folder_, LibraryRootFolder(kShaderLibraryFolder)));
  }
  if (!filled_) {
    Scan();
    Choose(0);
    filled_ = true;
    nextCheck_ = now + kCheckInterval;
    cursor_ = 0;
    // Set after Choose, which makes the previews that are counted here.
    countdown_ = EntryCount() + std::int32_t(previews_.size());
    return;
  }
  // One step: the strip's stored pictures first, then the variants' previews.
  if (countdown_ <= 0) return;
  const std::int32_t strip = EntryCount(), total = strip + std::int32_t(previews_.size());
  if (total == 0) return;
  // The total shrinks when a file with fewer variants is chosen, which can leave the cursor past
  // the end.
  if (cursor_ >= total) cursor_ = 0;
  bool changed = false;
  if (cursor_ < strip) {
    if (entryWork_[std::size_t(cursor_)] == kToStart) {
      ShaderItemLoadStoredPicture(*entries_[std::size_t(cursor_)], kShaderStoredPicture, MakeFourCC("PICT"));
      entryWork_[std::size_t(cursor_)] = kDone;
      changed = true;
    }
  } else {
    const std::size_t v = std::size_t(cursor_ - strip);
    ShaderBrowserItem& preview = *previews_[v];
    // One pass starts the preview, the following ones each take a step, and the pass that finds it
    // finished marks it done, so no single idle pass renders a whole picture.
    if (previewWork_[v] == kToStart) {
      ShaderItemPreviewStart(preview);
      previewWork_[v] = kRendering;
      changed = true;
    } else if (previewWork_[v] == kRendering) {
      if (ShaderItemPreviewIsDone(preview))
        previewWork_[v] = kDone;
      else
        ShaderItemPreviewStep(preview);
      changed = true;
    }
  }
  if (changed) {
    countdown_ = total;
    InvalidateRect(nullptr);
  } else {
    // Reaches 0 only after a full round without work. With three entries and two previews any
    // change sets it back to 5, and five quiet passes then end the stepping.
    --countdown_;
  }
  cursor_ = (cursor_ + 1) % total;
}

bool TWPaletteVariant::GetHelpText(FWPoint local, FWString& text) {
  // Before the first scan there are no entries to answer for.
  if (!filled_) return false;
  std::int32_t index = -1;
  FWRect cell;
  if (strip_->ItemAtPoint(local, index) && strip_->ItemRect(index, cell) && cell.Contains(local)) {
    const ShaderBrowserItem& entry = *entries_[std::size_t(index)];
    const Atlas::FS_Locator file = ShaderItemLocator(entry);
    if (entry.kind == kShaderEntry && !Atlas::FS_FileExists(file)) return false;
    // Shader files get the library's tip, while the parent and folder entries show just their
    // name.
    text.Set((entry.kind == kShaderEntry ? LibraryFileTip(file) : Leaf(file)).c_str());
    return true;
  }
  if (variants_ && viewer_->ItemAtPoint(local, index) && viewer_->ItemRect(index, cell) && cell.Contains(local)) {
    text.Set(variants_->VariantAt(index)->name.c_str());
    return true;
  }
  return false;
}

bool TWPaletteVariant::HitContent(FWPoint local) {
  return strip_->GetContentRect().Contains(local) || viewer_->GetContentRect().Contains(local);
}

bool TWPaletteVariant::FolderHasFiles() { return PaletteVariantHasLibrary(); }

TWPaletteVariant* VariantPaletteCreate() { return CreatePaletteInto(gVariantPalette); }

TWPaletteVariant* GetVariantPalette() { return KeptPalette(gVariantPalette); }

void PaletteVariantSetFolderSettings(std::int32_t arrangement, bool small) {
  // The strip is not kept as a preference: it is stored as the list, like any other value that is
  // not the field.
  gVariantPreference.arrangement =
      arrangement == TWPaletteVariant::kVariantsField ? TWPaletteVariant::kVariantsField : TWPaletteVariant::kVariantsList;
  gVariantPreference.small = small;
}

void PaletteVariantFolderSettings(std::int32_t& arrangement, bool& small) { gVariantPreference.Get(arrangement, small); }

void PaletteVariantResetFolderSettings() { gVariantPreference = {TWPaletteVariant::kVariantsList, true}; }

void PaletteVariantRebuild() {
  if (TWPaletteVariant* palette = GetVariantPalette())
    palette->ApplyView(gVariantPreference.arrangement, gVariantPreference.small, kVariantLabelWidth);
}

void PaletteVariantProjectSettings(std::int32_t& arrangement, bool& small) {
  TWPaletteVariant* palette = GetVariantPalette();
  // An existing palette answers with what it shows; the stored preference is used only when there
  // is none.
  if (!palette || !palette->ViewState(arrangement, small)) gVariantPreference.Get(arrangement, small);
}

void PaletteVariantApplyProjectSettings(std::int32_t arrangement, bool small) {
  // With no palette the project's values are dropped, and the preference is not changed by them in
  // either case.
  if (TWPaletteVariant* palette = GetVariantPalette()) palette->ReadViewState(arrangement, small);
}

bool PaletteVariantHasLibrary() {
  // Asks about the library's root, not the folder now shown, so the answer does not change as the
  // user moves through folders.
  return LibraryFolderHasContent(LibraryRootFolder(kShaderLibraryFolder), IsShaderBrowserFile);
}
