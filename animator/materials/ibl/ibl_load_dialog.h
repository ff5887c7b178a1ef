#pragma once
// The dialog that shows what a preset holds before it is loaded (layout
// 437): its header, its images grouped by kind, its lights and its GI
// settings, each row checked to be taken; ReadLoadChoices turns the rows
// into the load options.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "animator/materials/ibl/ibl_records.h"
#include "base/fw_string.h"
#include "framework/dialogs.h"
#include "framework/viewable_node.h"

class CFileIBL;
class DiskImage;
class FWDrawContext;
class FWOutlineView;
class ImageBuffer;

// A row of the preset lists: an entry row, or a group row whose expanded
// state lives in a byte the dialog keeps.  Rows own their children.
class IBLRow : public FWViewableNode {
 public:
  IBLRow(const std::string& text, std::int32_t id, ImageBuffer* icon, bool hasCheck, std::uint8_t* expanded);

  const FWString& GetText() override { return text_; }
  void SetText(const FWString& text) override { text_ = text; }
  void SetTextC(const char* text) override { text_ = text; }
  FWViewableNode* GetNextSibling() const override { return next_; }
  FWViewableNode* GetPrevSibling() const override { return prev_; }
  FWViewableNode* GetFirstChild() const override { return children_.empty() ? nullptr : children_.front().get(); }
  FWViewableNode* GetParent() const override { return parent_; }
  ImageBuffer* GetIcon() override { return icon_; }
  bool HasCheckMark() override { return hasCheck_; }
  bool IsChecked() override { return checked_; }
  void SetChecked(bool on) override { checked_ = on; }
  bool IsExpanded() const override { return expanded_ ? *expanded_ != 0 : true; }
  void SetExpanded(bool on) override {
    if (expanded_) *expanded_ = on ? 1 : 0;
  }
  bool IsSelected() override { return selected_; }
  void SetSelected(bool on) override { selected_ = on; }

  IBLRow* AddChild(std::unique_ptr<IBLRow> row);
  bool IsGroup() const { return expanded_ != nullptr; }
  std::int32_t Id() const { return id_; }
  const std::vector<std::unique_ptr<IBLRow>>& Children() const { return children_; }
  void LinkAfter(IBLRow* previous);

 private:
  FWDynamicString text_;
  std::int32_t id_;
  ImageBuffer* icon_;
  bool hasCheck_;
  bool checked_ = true;
  bool selected_ = false;
  std::uint8_t* expanded_;
  IBLRow* parent_ = nullptr;
  IBLRow* prev_ = nullptr;
  IBLRow* next_ = nullptr;
  std::vector<std::unique_ptr<IBLRow>> children_;
};

// The top-level rows of one list, in order.
class IBLRowList {
 public:
  IBLRow* Append(std::unique_ptr<IBLRow> row);
  IBLRow* First() const { return rows_.empty() ? nullptr : rows_.front().get(); }
  const std::vector<std::unique_ptr<IBLRow>>& Rows() const { return rows_; }
  bool Empty() const { return rows_.empty(); }

 private:
  std::vector<std::unique_ptr<IBLRow>> rows_;
};

// An outline view of the rows laid over the window's placeholder view of
// that id, taking its id; null without the placeholder.
FWOutlineView* PlaceRowList(FWWindow& window, std::int32_t id, std::uint32_t flags, IBLRowList& rows);
// Lets go of the rows of the window's lists of those ids before they go.
void ReleaseRowLists(FWWindow& window, std::initializer_list<std::int32_t> ids);

class FWLoadIBLDialog : public FWModalDialog {
 public:
  static constexpr std::int32_t kLayout = 437;
  static constexpr std::int32_t kIconView = 3, kGIBox = 4, kMapsPopup = 5, kLightsBox = 6, kHeaderList = 10,
                                kLightList = 11, kGIList = 12, kMapList = 13, kCommentText = 14;

  FWLoadIBLDialog(CFileIBL& preset, std::vector<IBLMapEntry>& entries, ImageBuffer* icon);
  ~FWLoadIBLDialog() override;
  // Makes the window and fills it; false when the layout cannot be made.
  bool Build();
  // View 3: the preset's icon, else the placeholder picture.
  void DrawUserView(FWDrawContext* context, FWView* view) override;
  // A double click on an image row shows that image.
  bool DoControl(FWEventHandler* control) override;
  // An image row's image in the analysis window, and the dialog ends
  // unconfirmed; nothing for a group row.  True when it showed.
  bool ShowMapImage(const IBLRow& row);

  const IBLRowList& Rows(std::int32_t list) const;
  IBLRowList& Rows(std::int32_t list);
  const std::vector<std::int32_t>& LightSections() const { return lightSections_; }
  CFileIBL& Preset() const { return preset_; }
  std::vector<IBLMapEntry>& MapEntries() const { return entries_; }
  ImageBuffer* Icon() const { return icon_.get(); }

 private:
  void FillHeaderList();
  void FillMapList();
  void FillLightList();
  void FillGIList();

  CFileIBL& preset_;
  std::vector<IBLMapEntry>& entries_;
  std::unique_ptr<ImageBuffer> icon_;
  std::vector<std::unique_ptr<ImageBuffer>> swatches_;
  DiskImage* placeholder_ = nullptr;
  std::uint8_t groupFlags_[6] = {1, 1, 1, 1, 1, 1};
  std::uint8_t giFlags_[4] = {};
  IBLRowList header_, lights_, gi_, maps_;
  std::vector<std::int32_t> lightSections_;
};

// The dialogs' icon view: the icon, or the placeholder picture 4002 when
// there is none, scaled into the view.
void DrawPresetIcon(FWDrawContext& context, const FWView& view, const ImageBuffer* icon, const DiskImage* placeholder);
DiskImage* AcquirePresetPlaceholder();

// After OK: the maps, lights and GI entries the rows chose into the options.
void ReadLoadChoices(FWLoadIBLDialog& dialog, IBLLoadOptions& options);

// Installs the dialog into the load-dialog slot.
void IBLLoadDialog_Install();
