#include "animator/materials/ibl/ibl_save_dialog.h"

#include "animator/feedback/user_feedback_services.h"
#include "animator/materials/ibl/ibl_entry_rows.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ini/ini_file.h"
#include "base/string_lists.h"
#include "framework/clipboard.h"
#include "framework/draw/disk_image.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/outline_view.h"
#include "framework/draw/image_buffer.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int16_t kAlerts = 25102;
constexpr std::int16_t kNoPictureOnClipboard = 250;
constexpr std::int32_t kIconSide = 128;

using Outline = FWOutlineView;
constexpr std::uint32_t kHeaderListFlags = Outline::kCompact | Outline::kNoTreeLines | Outline::kNoExpanders |
                                           Outline::kNoCheckColumn | Outline::kNoRowNumbers | Outline::kNoMarkColumn |
                                           Outline::kNoRubberBand | Outline::kNoRowDrag | Outline::kSingleSelection |
                                           Outline::kNoEditing;

class SaveDialogSlot : public IBLSaveDialogServices {
 public:
  bool RunSaveDialog(CFileIBL& preset, const std::string& name, IBLSaveChoices& choices) override {
    FWSaveIBLDialog dialog(preset, name);
    if (!dialog.Build() || dialog.RunModal() == 0) return false;
    choices = dialog.Choices();
    // The icon is written while the dialog's copy still exists: keep one.
    if (dialog.Icon()) {
      icon_ = IBLIconFromImage(*dialog.Icon());
      choices.icon = icon_.get();
    }
    return true;
  }

 private:
  std::unique_ptr<ImageBuffer> icon_;
};

}  // namespace

std::unique_ptr<ImageBuffer> IBLIconFromImage(const ImageBuffer& image) {
  auto icon = std::make_unique<ImageBuffer>(FWRect{0, 0, kIconSide, kIconSide}, 32);
  const int width = image.Width(), height = image.Height();
  for (int y = 0; y < kIconSide; ++y) {
    std::uint8_t* out = icon->Row(y);
    const std::uint8_t* in = width > 0 && height > 0 ? image.Row(y * height / kIconSide) : nullptr;
    for (int x = 0; x < kIconSide; ++x, out += 4) {
      const std::uint8_t* p = in ? in + 4 * (x * width / kIconSide) : nullptr;
      out[0] = p ? p[0] : 0, out[1] = p ? p[1] : 0, out[2] = p ? p[2] : 0, out[3] = 255;
    }
  }
  return icon;
}

FWSaveIBLDialog::FWSaveIBLDialog(CFileIBL& preset, const std::string& name) : preset_(preset), name_(name) {}

FWSaveIBLDialog::~FWSaveIBLDialog() {
  ReleaseRowLists(*this, {kHeaderList});
  DiskImage::Release(placeholder_);
}

void FWSaveIBLDialog::DrawUserView(FWDrawContext* context, FWView* view) {
  if (context && view && view->GetItemId() == kIconView) DrawPresetIcon(*context, *view, icon_.get(), placeholder_);
}

std::unique_ptr<ImageBuffer> FWSaveIBLDialog::ClipboardIcon() {
  FWClipboard system;
  system.ReadSystemClipboard();
  const auto* picture = system.Get<FWClipboardImage>();
  if (!picture || !picture->GetImage() || picture->GetImage()->GetDepth() != 32) return nullptr;
  return IBLIconFromImage(*picture->GetImage());
}

bool FWSaveIBLDialog::Build() {
  try {
    if (!Create(nullptr, kLayout)) return false;
  } catch (const std::exception&) {
    return false;
  }
  icon_ = ClipboardIcon();
  placeholder_ = AcquirePresetPlaceholder();
  if (FWView* iconView = ViewMngr().FindViewById(kIconView)) iconView->SetUserFlag(1);
  SetTitle(FWDynamicString(("Save IBL Preset " + name_).c_str()), true);
  FWSetCheckBoxValue(this, kMapsBox, true, nullptr);
  FillHeaderList();
  return true;
}

void FWSaveIBLDialog::FillHeaderList() {
  CINISection* header = preset_.FindSection("Header");
  if (header)
    for (CINIEntry& entry : header->Entries()) {
      if (entry.Key() == "ICOfile" || entry.Key() == "Comment") continue;
      header_.Append(std::make_unique<IBLRow>(EntryRowText(entry), header->EntryIndex(&entry), nullptr, false, nullptr));
    }
  PlaceRowList(*this, kHeaderList, kHeaderListFlags, header_);
}

bool FWSaveIBLDialog::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  if (view && view->GetItemId() == kPasteButton) {
    PasteIcon();
    return true;
  }
  if (auto* list = dynamic_cast<FWOutlineView*>(view);
      list && list->GetItemId() == kHeaderList && list->GetNotificationKind() == kOutlineActivated)
    if (auto* row = dynamic_cast<IBLRow*>(list->GetNotificationNode())) EditEntry(*row);
  return FWModalDialog::DoControl(control);
}

void FWSaveIBLDialog::PasteIcon() {
  icon_ = ClipboardIcon();
  if (FWView* v = ViewMngr().FindViewById(kIconView)) v->Invalidate();
  if (icon_) return;
  if (UserFeedbackServices* feedback = UserFeedback::Get()) {
    FWDynamicString text;
    GetIndStringToFWString(text, kAlerts, kNoPictureOnClipboard);
    feedback->ShowAlert(kAlertStop, text);
  }
}

void FWSaveIBLDialog::EditEntry(IBLRow& row) {
  CINISection* header = preset_.FindSection("Header");
  if (!header || row.Id() < 0 || std::size_t(row.Id()) >= header->Entries().size()) return;
  CINIEntry& entry = header->Entries()[std::size_t(row.Id())];
  if (!EditEntryValue(entry)) return;
  row.SetTextC(EntryRowText(entry).c_str());
  if (auto* list = dynamic_cast<FWOutlineView*>(ViewMngr().FindViewById(kHeaderList))) list->Relayout();
}

IBLSaveChoices FWSaveIBLDialog::Choices() const {
  auto* self = const_cast<FWSaveIBLDialog*>(this);
  IBLSaveChoices choices;
  choices.saveMaps = FWGetCheckBoxValue(self, kMapsBox);
  choices.saveGI = FWGetCheckBoxValue(self, kGIBox);
  choices.sharedTextures = FWGetCheckBoxValue(self, kSharedBox);
  FWDynamicString comment;
  FWGetEditTextString(self, kCommentField, comment);
  choices.comment.assign(comment.Data(), comment.Length());
  choices.icon = icon_.get();
  return choices;
}

void IBLSaveDialog_Install() {
  static SaveDialogSlot slot;
  IBLSaveDialogs::Install(&slot);
}
