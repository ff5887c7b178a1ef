#pragma once
// The dialog that shows a preset about to be saved (layout 438): its
// header, whose values can be edited one at a time, the icon pasted from
// the clipboard, the comment and the save options.
#include <cstdint>
#include <memory>
#include <string>

#include "animator/materials/ibl/ibl_load_dialog.h"
#include "animator/materials/ibl/ibl_preset_save.h"
#include "framework/dialogs.h"

class CFileIBL;
class DiskImage;
class FWDrawContext;
class ImageBuffer;

class FWSaveIBLDialog : public FWModalDialog {
 public:
  static constexpr std::int32_t kLayout = 438;
  static constexpr std::int32_t kIconView = 3, kMapsBox = 4, kGIBox = 6, kSharedBox = 7, kCommentField = 8,
                                kHeaderList = 13, kPasteButton = 14;

  FWSaveIBLDialog(CFileIBL& preset, const std::string& name);
  ~FWSaveIBLDialog() override;
  bool Build();
  bool DoControl(FWEventHandler* control) override;
  // View 3: the icon, else the placeholder picture.
  void DrawUserView(FWDrawContext* context, FWView* view) override;

  // The system clipboard's picture as a 128 by 128 opaque icon, read into
  // a clipboard of its own: the program's clipboard keeps what it holds.
  static std::unique_ptr<ImageBuffer> ClipboardIcon();
  // The paste button: a new icon, or the "no picture" alert.
  void PasteIcon();
  // The header row's entry edited; the row shows the new value.
  void EditEntry(IBLRow& row);
  IBLSaveChoices Choices() const;

  const IBLRowList& HeaderRows() const { return header_; }
  ImageBuffer* Icon() const { return icon_.get(); }

 private:
  void FillHeaderList();

  CFileIBL& preset_;
  std::string name_;
  std::unique_ptr<ImageBuffer> icon_;
  DiskImage* placeholder_ = nullptr;
  IBLRowList header_;
};

// The image scaled into a 128 by 128 buffer, every alpha 255.
std::unique_ptr<ImageBuffer> IBLIconFromImage(const ImageBuffer& image);

// Installs the dialog into the save-dialog slot.
void IBLSaveDialog_Install();
