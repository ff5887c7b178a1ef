#pragma once
// The tabbed panel: a row of labelled tabs across the top (or a column down
// the left side) over a bevelled panel.  Each tab shows one page of
// sub-views; a click on a tab, or data dragged over it, shows its page.
#include <cstdint>
#include <memory>

#include "base/fw_string.h"
#include "framework/controls/control_images.h"
#include "framework/drop_areas.h"
#include "framework/view_containers.h"

class TabControl : public FWBranchingControl, public FWDragReceiver {
 public:
  struct Tab {
    FWRect rect;
    FWPoint labelOrigin;
    std::int32_t labelWidth = 0;
  };

  TabControl() = default;
  // Gives up the drop area.
  ~TabControl() override;

  // A click on an unselected tab shows its page and tells the command
  // target; false for any other point.
  bool DoMouseDown(FWEvent* event) override;
  // Every label is copied; the copy has its tabs on top.
  FWView* Duplicate(FWPoint offset) override;
  // Lays the tabs out; the view grows to hold them and to 80 high.
  void SetFrame(const FWRect& frame) override;
  void SetVisible(bool visible) override;
  void ParentVisibilityChanged() override;
  void PrintConstructionCode(std::string& out) override;
  void Draw(FWDrawContext* context) override;
  void GetClassName(FWString& name) const override { name = "TabControl"; }
  // A tab count the rest of the record cannot hold is a damaged layout.
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;

  // Drag notices: data over an unselected tab shows its page, quietly.
  void DragEnter(FWPoint point, FWDragBundle*) override { DragSelect(point); }
  void DragWithin(FWPoint point, FWDragBundle*) override { DragSelect(point); }

  virtual void Create(FWWindow* window, const FWRect& rect, std::int32_t count, const FWStr<31>* labels);

  // Nothing for an index outside [0, count).
  void RemoveTab(std::int32_t index);
  // The tab under a window point; the selected one reaches 2 higher.  -1
  // for none.
  std::int32_t HitTab(FWPoint point) const;
  void DragSelect(FWPoint point);
  void EraseContent(FWDrawContext* context, const FWRect& rect);
  // Shows the tab's page and redraws the control at once, the old page's
  // face erased (as a click does).
  void ShowTab(std::int32_t tab);

  std::int32_t GetTabCount() const { return tabCount_; }
  const Tab& GetTab(std::int32_t i) const { return tabs_[std::size_t(i)]; }
  const FWString& GetLabel(std::int32_t i) const { return labels_[std::size_t(i)]; }
  const FWRect& GetContentRect() const { return content_; }
  bool TabsOnTop() const { return onTop_; }
  void SetTabsOnTop(bool on) { onTop_ = on; }

 private:
  // Registers the tab strip while shown, else removes the drop area.
  void UpdateDropArea();
  void DrawTopTab(FWDrawContext* c, const Tab& tab, bool selected, bool disabled);
  void DrawSideTab(FWDrawContext* c, const Tab& tab, bool selected, bool disabled);

  std::uint8_t stored_ = 0;
  FWRect content_;
  std::int32_t tabCount_ = 0;
  std::unique_ptr<Tab[]> tabs_;
  std::unique_ptr<FWStr<31>[]> labels_;
  bool firstLayout_ = true;
  bool onTop_ = true;
  FWRowIcon icon_;
};

inline constexpr std::uint8_t kTabControlRecordVersion = 1;
// The least a tab takes in a record: rectangle, label origin, label width
// and the label's NUL.
inline constexpr std::int64_t kTabRecordMinimum = 17;
