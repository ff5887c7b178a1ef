#pragma once
// A row of a list box: a text with an id, an optional icon (not owned), a
// selection, a check mark and a first mark, linked into its owner's list.
#include <cstdint>

#include "base/fw_string.h"
#include "framework/fw_list.h"
#include "framework/viewable_node.h"

class ListBoxItem : public ListNode<ListBoxItem>, public FWViewableNode {
 public:
  // Style bits.
  enum : std::uint8_t { kBold = 0x1, kItalic = 0x2, kUnderline = 0x4, kOutline = 0x8, kShadow = 0x10 };

  // Not linked yet; the owner is the list it will be linked into.
  ListBoxItem(FWList<ListBoxItem>* owner, const FWString& text, std::int32_t id, ImageBuffer* icon);

  const FWString& GetText() override { return text_; }
  bool CanRename() override { return true; }
  void SetText(const FWString& text) override { text_ = text; }
  void SetTextC(const char* text) override { text_ = text; }
  FWViewableNode* GetNextSibling() const override { return next ? next->item : nullptr; }
  FWViewableNode* GetPrevSibling() const override { return previous ? previous->item : nullptr; }
  ImageBuffer* GetIcon() override { return icon_; }
  void SetIcon(ImageBuffer* icon) override { icon_ = icon; }
  bool HasMark() override { return true; }
  bool IsMarked() override { return marked_; }
  void SetMarked(bool on) override { marked_ = on; }
  bool HasCheckMark() override { return true; }
  bool IsChecked() override { return checked_; }
  void SetChecked(bool on) override { checked_ = on; }
  bool IsSelected() override { return selected_; }
  void SetSelected(bool on) override { selected_ = on; }
  bool CanDrag() override { return true; }
  void Detach() override;
  void MoveAfter(FWViewableNode* node) override;
  void MoveBefore(FWViewableNode* node) override;
  void Draw(FWDrawContext* context, const FWPoint& point) override;
  std::int16_t GetWidth(FWDrawContext* context) override;

  std::int32_t GetId() const { return id_; }
  void SetId(std::int32_t id) { id_ = id; }
  std::uint8_t GetStyle() const { return style_; }
  void SetStyle(std::uint8_t style) { style_ = style; }
  FWList<ListBoxItem>* GetOwner() const { return owner_; }

 private:
  FWDynamicString text_;
  std::int32_t id_;
  ImageBuffer* icon_;
  bool selected_ = false;
  bool checked_ = true;
  bool marked_ = false;
  FWList<ListBoxItem>* owner_;
  std::uint8_t style_ = 0;
  std::int32_t textInset_ = 2;
};
