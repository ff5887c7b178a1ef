/*
 * Shows a preset's header, maps, lights and global-illumination entries in a modal dialog and
 * turns the rows left checked into load options. Build creates the window and fills the four
 * lists, RunModal lets the user choose, and ReadLoadChoices then reads the rows while the dialog
 * still exists. Rows and preset are joined only by each row's Id, an index whose meaning depends
 * on the list, so the preset's sections and entries must keep their order from Build until the
 * choices are read. The outline views show rows that the dialog owns, which is why the views let
 * go of them before the dialog is destroyed.
 */
#include "animator/materials/ibl/ibl_load_dialog.h"

#include <algorithm>

#include "animator/materials/ibl/ibl_entry_rows.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ibl_preset_services.h"
#include "animator/materials/ibl/ini/ini_file.h"
#include "base/fourcc.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/outline_view.h"
#include "framework/controls/popup.h"
#include "framework/controls/static_text.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/icon_cache.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int16_t kImageKindNames = 21213;
constexpr std::int32_t kPlaceholderPicture = 4002;
constexpr std::int32_t kGIGroupIcon = 335;
// The camera's kinds show icon 500, the world's 564.
constexpr std::int32_t kGroupIcons[6] = {500, 500, 564, 564, 564, 564};
constexpr std::int32_t kNoMapsEntry = 1;  // popup 5's second entry
// The position here is also the Id of the section's group row and its place in giFlags_. Each name
// must begin with the six characters "TW_GI ", which FillGIList cuts off for display.
constexpr const char* kGISections[] = {"TW_GI General Options", "TW_GI Sky Light Options",
                                       "TW_GI Reverse Illumination Options", "TW_GI Glossy Options"};

using Outline = FWOutlineView;
// For the header list, which is only read: no check column and nothing to expand.
constexpr std::uint32_t kEntryListFlags = Outline::kCompact | Outline::kNoTreeLines | Outline::kNoExpanders |
                                          Outline::kNoCheckColumn | Outline::kNoRowNumbers |
                                          Outline::kNoMarkColumn | Outline::kNoRubberBand | Outline::kNoRowDrag |
                                          Outline::kSingleSelection | Outline::kNoEditing;
// Leaves the check column on, since ReadLoadChoices works from the checks in these lists.
constexpr std::uint32_t kCheckedListFlags = Outline::kNoRowNumbers | Outline::kNoMarkColumn | Outline::kNoRubberBand |
                                            Outline::kNoRowDrag | Outline::kNoEditing | Outline::kNoHelpKey;

// Either bit is enough: values read or values set.
bool HasValueFlags(const CINISection& section) { return (section.Flags() & (kINIRead | kINISet)) != 0; }

// Every row of the list in order, collapsed groups' rows included.
template <class Visit>
void WalkRows(const IBLRowList& list, Visit visit) {
  // Covers two levels only, and visits a group before its children, which the GI part of
  // ReadLoadChoices depends on.
  for (const auto& row : list.Rows()) {
    visit(*row);
    for (const auto& child : row->Children()) visit(*child);
  }
}

class LoadDialogSlot : public IBLLoadDialogServices {
 public:
  // Answers false when the window could not be built or RunModal gave 0; the choices are then not
  // read into the options.
  bool RunLoadDialog(CFileIBL& preset, IBLLoadOptions& options, ImageBuffer* icon) override {
    FWLoadIBLDialog dialog(preset, options.mapEntries, icon);
    if (!dialog.Build() || dialog.RunModal() == 0) return false;
    ReadLoadChoices(dialog, options);
    return true;
  }
};

}  // namespace

// The row does not own icon or expanded. The dialog keeps the light swatches in swatches_ and the
// group flags in its own arrays, and these must last as long as the rows.
IBLRow::IBLRow(const std::string& text, std::int32_t id, ImageBuffer* icon, bool hasCheck, std::uint8_t* expanded)
    : text_(text.c_str()), id_(id), icon_(icon), hasCheck_(hasCheck), expanded_(expanded) {}

// A null previous makes this the first of its siblings.
void IBLRow::LinkAfter(IBLRow* previous) {
  prev_ = previous;
  if (previous) previous->next_ = this;
}

// Links before the push, while back() is still the previous sibling. The rows are held by
// unique_ptr, so the links stay valid when the vector grows.
IBLRow* IBLRow::AddChild(std::unique_ptr<IBLRow> row) {
  row->parent_ = this;
  row->LinkAfter(children_.empty() ? nullptr : children_.back().get());
  children_.push_back(std::move(row));
  return children_.back().get();
}

IBLRow* IBLRowList::Append(std::unique_ptr<IBLRow> row) {
  row->LinkAfter(rows_.empty() ? nullptr : rows_.back().get());
  rows_.push_back(std::move(row));
  return rows_.back().get();
}

// Puts an outline view where the layout has a placeholder with this id. If the list is already
// there it is returned untouched, with its old root; null when the placeholder or its parent
// cannot be found.
FWOutlineView* PlaceRowList(FWWindow& window, std::int32_t id, std::uint32_t flags, IBLRowList& rows) {
  FWView* placeholder = window.ViewMngr().FindViewById(id);
  if (auto* placed = dynamic_cast<FWOutlineView*>(placeholder)) return placed;
  FWView* parent = placeholder ? placeholder->GetParent() : nullptr;
  if (!parent) return nullptr;
  auto* list = new FWOutlineView;
  list->Init(&window, placeholder->GetFrame(), flags);
  list->SetCommandTarget(parent);
  // The placeholder gives up its id before the list takes it, so that later lookups by id reach
  // the list and not the hidden view.
  placeholder->SetItemId(0);
  placeholder->SetVisible(false);
  list->SetItemId(id);
  parent->AddLastChild(list);
  // The root is the first row as of now, so callers append their rows before placing the list.
  list->SetRoot(rows.First());
  return list;
}

// A view that is still the plain placeholder fails the cast and is skipped, so this also works
// after a Build that stopped early.
void ReleaseRowLists(FWWindow& window, std::initializer_list<std::int32_t> ids) {
  for (std::int32_t id : ids)
    if (auto* list = dynamic_cast<FWOutlineView*>(window.ViewMngr().FindViewById(id))) list->SetRoot(nullptr);
}

FWLoadIBLDialog::FWLoadIBLDialog(CFileIBL& preset, std::vector<IBLMapEntry>& entries, ImageBuffer* icon)
    : preset_(preset), entries_(entries) {
  if (icon) {
    // The dialog draws from its own 32-bit copy, so the caller's image is not needed after
    // construction.
    icon_ = std::make_unique<ImageBuffer>(icon->GetRect(), 32);
    ImageCopyPixels(icon, icon_.get());
  }
}

FWLoadIBLDialog::~FWLoadIBLDialog() {
  // The lists go with the window; their rows go first.
  ReleaseRowLists(*this, {kHeaderList, kLightList, kGIList, kMapList});
  DiskImage::Release(placeholder_);
}

DiskImage* AcquirePresetPlaceholder() { return DiskImage::Acquire(kPlaceholderPicture, Atlas::MakeFourCC("PICT")); }

void DrawPresetIcon(FWDrawContext& context, const FWView& view, const ImageBuffer* icon, const DiskImage* placeholder) {
  const ImageBuffer* picture = icon ? icon : placeholder;
  if (picture) context.DrawImage(picture, view.GetFrame());
}

void FWLoadIBLDialog::DrawUserView(FWDrawContext* context, FWView* view) {
  if (context && view && view->GetItemId() == kIconView) DrawPresetIcon(*context, *view, icon_.get(), placeholder_);
}

// Group rows must be refused first: their Id is an image kind, so a group of kind 2 would
// otherwise pass for the map at index 2. The dialog is cancelled only once the viewer has shown
// the image; in the other cases it stays open.
bool FWLoadIBLDialog::ShowMapImage(const IBLRow& row) {
  if (row.IsGroup() || row.Id() < 0 || std::size_t(row.Id()) >= entries_.size()) return false;
  const IBLMapEntry& entry = entries_[std::size_t(row.Id())];
  IBLImageViewerServices* viewers = IBLImageViewers::Get();
  if (!viewers || entry.imageFile.Locator().IsEmpty() || !viewers->ShowPresetImage(entry.imageFile.Locator()))
    return false;
  Cancel();
  return true;
}

bool FWLoadIBLDialog::DoControl(FWEventHandler* control) {
  auto* list = dynamic_cast<FWOutlineView*>(control);
  if (list && list->GetItemId() == kMapList && list->GetNotificationKind() == kOutlineActivated)
    if (auto* row = dynamic_cast<IBLRow*>(list->GetNotificationNode())) ShowMapImage(*row);
  // The base class gets the event in every case, also after a map row was activated.
  return FWModalDialog::DoControl(control);
}

// An id that is none of the first three gives the map list.
const IBLRowList& FWLoadIBLDialog::Rows(std::int32_t list) const {
  switch (list) {
    case kHeaderList: return header_;
    case kLightList: return lights_;
    case kGIList: return gi_;
    default: return maps_;
  }
}
IBLRowList& FWLoadIBLDialog::Rows(std::int32_t list) {
  // Casting const away is sound here because this overload is called on a non-const dialog.
  return const_cast<IBLRowList&>(static_cast<const FWLoadIBLDialog*>(this)->Rows(list));
}

// False only when the window cannot be created; a list whose placeholder is not found does not
// stop the build.
bool FWLoadIBLDialog::Build() {
  try {
    if (!Create(nullptr, kLayout)) return false;
  } catch (const std::exception&) {
    return false;
  }
  SetTitle(FWDynamicString(("Load " + preset_.FileName()).c_str()), true);
  // An icon passed to the constructor wins over the preset's own, and the placeholder is acquired
  // only when both are lacking.
  if (!icon_) icon_ = preset_.LoadIcon();
  if (!icon_) placeholder_ = AcquirePresetPlaceholder();
  if (FWView* iconView = ViewMngr().FindViewById(kIconView)) iconView->SetUserFlag(1);
  const CINIEntry* comment = preset_.FindEntry("Header", "Comment");
  FWSetStaticTextCString(this, kCommentText, comment && comment->HasValue() ? comment->Text().c_str() : "", nullptr);
  // Both boxes are set before the lists are filled, because FillLightList and FillGIList override
  // and disable them when they find nothing.
  FWSetCheckBoxValue(this, kLightsBox, true, nullptr);
  FWSetCheckBoxValue(this, kGIBox, true, nullptr);
  FWSetPopupValue(this, kMapsPopup, 0, nullptr);
  FillHeaderList();
  FillMapList();
  FillLightList();
  FillGIList();
  return true;
}

void FWLoadIBLDialog::FillHeaderList() {
  CINISection* header = preset_.FindSection("Header");
  if (header && HasValueFlags(*header))
    for (CINIEntry& entry : header->Entries()) {
      // The comment already has its own text view, and the icon's file name is not listed.
      if (!entry.HasValue() || entry.Key() == "ICOfile" || entry.Key() == "Comment") continue;
      header_.Append(std::make_unique<IBLRow>(EntryRowText(entry), header->EntryIndex(&entry), nullptr, false, nullptr));
    }
  PlaceRowList(*this, kHeaderList, kEntryListFlags, header_);
}

// Groups follow the order of the entries and are not merged: kinds 2, 2, 3, 2 give three groups,
// and both groups of kind 2 share groupFlags_[2]. The kind also indexes kGroupIcons, so it must
// stay below 6.
void FWLoadIBLDialog::FillMapList() {
  IBLRow* group = nullptr;
  std::int32_t previousKind = -2;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const IBLMapEntry& entry = entries_[i];
    const std::int32_t kind = entry.section ? ImageSectionIndex(entry.section->Name()) : -1;
    // An entry of no known kind gets no row, so it can't be chosen and drops out of the options
    // when they are read.
    if (kind < 0) continue;
    // A new group whenever the kind changes from one entry to the next.
    if (!group || kind != previousKind) {
      FWDynamicString name;
      // String list positions start at 1, hence kind + 1.
      GetIndStringToFWString(name, kImageKindNames, kind + 1);
      group = maps_.Append(std::make_unique<IBLRow>(std::string(name.Data(), name.Length()), kind,
                                                    FindCachedIcon(kGroupIcons[kind]), false, &groupFlags_[kind]));
    }
    previousKind = kind;
    // The Id is the index in entries_, not the row's position, so skipped entries do not shift it.
    group->AddChild(std::make_unique<IBLRow>(entry.FileName(), std::int32_t(i), FindCachedIcon(MapCodeIcon(entry.MapCode())),
                                             true, nullptr));
  }
  PlaceRowList(*this, kMapList, kCheckedListFlags | Outline::kNoTreeLines, maps_);
}

void FWLoadIBLDialog::FillLightList() {
  std::vector<std::int32_t> sections;
  const std::int32_t sun = preset_.FindSectionIndex("Sun");
  // "Sun" goes in ahead of the numbered lights, and only if its section has values.
  if (sun >= 0 && HasValueFlags(preset_.Sections()[std::size_t(sun)])) sections.push_back(sun);
  preset_.FindSectionsByPrefix("Light", sections);
  for (std::int32_t index : sections) {
    CINISection& section = preset_.Sections()[std::size_t(index)];
    std::uint8_t rgb[3];
    LightColor(section, rgb);
    // The swatch is stored before the row is made, since the row gets just a plain pointer to it.
    swatches_.push_back(ColorSwatchImage(rgb));
    lights_.Append(std::make_unique<IBLRow>(LightRowText(section), index, swatches_.back().get(), true, nullptr));
    lightSections_.push_back(index);
  }
  PlaceRowList(*this, kLightList, kCheckedListFlags | Outline::kNoExpanders | Outline::kNoTreeLines, lights_);
  // With no lights to list, the box is disabled but stays checked. loadLights then comes out true
  // with no entries, and ApplyIBLLights removes the previous preset's lights without making new
  // ones.
  if (lights_.Empty()) {
    FWSetCheckBoxValue(this, kLightsBox, true, nullptr);
    if (FWView* box = ViewMngr().FindViewById(kLightsBox)) box->SetDisabled(true);
  }
}

void FWLoadIBLDialog::FillGIList() {
  for (std::int32_t n = 0; n < 4; ++n) {
    CINISection* section = preset_.FindSection(kGISections[n]);
    // A skipped section leaves a gap in the Ids, not a shift: if only the first and fourth are
    // present, their groups have Ids 0 and 3.
    if (!section || !HasValueFlags(*section)) continue;
    giFlags_[n] = 0;
    IBLRow* group =
        gi_.Append(std::make_unique<IBLRow>(section->Name().substr(6), n, FindCachedIcon(kGIGroupIcon), true, &giFlags_[n]));
    for (CINIEntry& entry : section->Entries())
      if (entry.HasValue())
        group->AddChild(std::make_unique<IBLRow>(EntryRowText(entry), section->EntryIndex(&entry), nullptr, true, nullptr));
  }
  PlaceRowList(*this, kGIList, kCheckedListFlags, gi_);
  // Unlike the lights box, this one is cleared, so a preset without GI values leaves giEntries
  // empty.
  if (gi_.Empty()) {
    FWSetCheckBoxValue(this, kGIBox, false, nullptr);
    if (FWView* box = ViewMngr().FindViewById(kGIBox)) box->SetDisabled(true);
  }
}

// Replaces the earlier map, light and GI choices. The light and GI results point into the preset,
// so it must outlive the options' use and keep its sections and entries in place.
void ReadLoadChoices(FWLoadIBLDialog& dialog, IBLLoadOptions& options) {
  // Both flags take the same value: popup value 0, which Build sets, loads the maps and removes
  // the previous ones; value 1 does neither, and mapEntries ends up empty.
  options.loadMaps = options.removePreviousMaps = FWGetPopupValue(&dialog, FWLoadIBLDialog::kMapsPopup) != kNoMapsEntry;
  // Gathered apart because the dialog was built on options.mapEntries, and the row Ids index that
  // full list until the walk is over.
  std::vector<IBLMapEntry> chosen;
  if (options.loadMaps)
    WalkRows(dialog.Rows(FWLoadIBLDialog::kMapList), [&](IBLRow& row) {
      if (!row.IsGroup() && row.IsChecked() && row.Id() >= 0 && std::size_t(row.Id()) < dialog.MapEntries().size())
        chosen.push_back(dialog.MapEntries()[std::size_t(row.Id())]);
    });
  options.mapEntries = chosen;

  CFileIBL& preset = dialog.Preset();
  options.loadLights = FWGetCheckBoxValue(&dialog, FWLoadIBLDialog::kLightsBox);
  options.lightEntries.clear();
  if (options.loadLights)
    for (const auto& row : dialog.Rows(FWLoadIBLDialog::kLightList).Rows())
      if (row->IsChecked()) {
        IBLLightEntry entry;
        // The row's Id is the section index FillLightList stored.
        entry.section = &preset.Sections()[std::size_t(row->Id())];
        options.lightEntries.push_back(entry);
      }

  options.giEntries.clear();
  if (FWGetCheckBoxValue(&dialog, FWLoadIBLDialog::kGIBox)) {
    CINISection* current = nullptr;
    WalkRows(dialog.Rows(FWLoadIBLDialog::kGIList), [&](IBLRow& row) {
      if (row.IsGroup()) {
        // An unchecked group clears current, so its children are left out even where they are
        // checked themselves.
        current = row.IsChecked() ? preset.FindSection(kGISections[row.Id()]) : nullptr;
      } else if (current && row.IsChecked() && std::size_t(row.Id()) < current->Entries().size()) {
        options.giEntries.push_back(&current->Entries()[std::size_t(row.Id())]);
      }
    });
  }
}

void IBLLoadDialog_Install() {
  // Static because the installed pointer is used after this function returns; calling it again
  // installs the same object.
  static LoadDialogSlot slot;
  IBLLoadDialogs::Install(&slot);
}
