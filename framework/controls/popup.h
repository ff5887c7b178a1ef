#pragma once
// The popup box: an optional label, then a raised box with the selected
// entry's text (title mode) and a down arrow; a click opens its menu.
#include <cstdint>
#include <memory>

#include "base/fw_string.h"
#include "framework/controls/control_images.h"
#include "framework/view.h"

class DiskImage;
class FWOpMenu;
class FWPopupMenu;

class Popup : public FWView {
 public:
  // An entry with this flag notifies but keeps the selection and title.
  static constexpr std::uint32_t kKeepSelection = 0x400;

  Popup();
  ~Popup() override;

  bool DoMouseDown(FWEvent* event) override;
  FWView* Duplicate(FWPoint offset) override;
  void SetFrame(const FWRect& frame) override;
  void PrintConstructionCode(std::string& out) override;
  void Draw(FWDrawContext* context) override;
  void GetClassName(FWString& name) const override { name = "Popup"; }
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;
  std::int32_t GetControlKind(std::int32_t n) const override;
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;

  virtual void Create(FWWindow* window, const FWRect& rect, const FWString* label, std::int32_t selected,
                      bool titleMode);
  // The menu is wrapped in a popup menu; owned when asked.
  virtual void AttachMenu(FWWindow* window, FWOpMenu* menu, bool owned);
  virtual void SetLabel(const FWString& label);
  // As AttachMenu, then entry 0 is selected and its text is the title.
  void SetMenu(FWOpMenu* menu, bool owned);
  void LayoutLabel();
  void DrawBox(FWDrawContext* context);
  // Negative: none; past the end: the last entry.
  void SelectItem(std::int32_t index);
  void SetTitle(const FWString& title);
  // Entry n alone gets the check mark.
  void CheckItem(std::int32_t index);
  std::int32_t GetItemCount() const;
  FWPopupMenu* GetPopupMenu() const { return popup_.get(); }
  FWOpMenu* GetMenu() const { return menu_; }
  std::int32_t GetSelectedItem() const { return selected_; }
  void SetNotifyEveryChoice(bool on) { notifyEvery_ = on; }
  bool IsTitleMode() const { return titleMode_; }
  const FWString& GetTitle() const { return title_; }
  std::int16_t GetLabelWidth() const { return labelWidth_; }
  FWPoint GetLabelOrigin() const { return labelOrigin_; }
  // Where the menu opens, in window coordinates.
  FWPoint MenuPoint() const;

 private:
  void Wrap(FWOpMenu* menu, bool owned);
  void DropMenu();
  std::int32_t ArrowWidth() const;

  DiskImage* arrow_ = nullptr;
  FWPoint labelOrigin_;
  FWDynamicString label_;
  std::int16_t labelWidth_ = 0;
  std::unique_ptr<FWPopupMenu> popup_;
  FWOpMenu* menu_ = nullptr;
  bool owned_ = false;
  bool titleMode_ = true;
  std::int32_t selected_ = -1;
  bool notifyEvery_ = false;
  FWDynamicString title_;
  FWRowIcon icon_;
};

inline constexpr std::uint8_t kPopupRecordVersion = 2;

bool FWSetPopupValue(FWWindow* window, std::int32_t itemId, std::int32_t index, FWDrawContext* context);
// The selected entry; -1 for none and for a view of another class.
std::int32_t FWGetPopupValue(FWWindow* window, std::int32_t itemId, FWView* view = nullptr);
