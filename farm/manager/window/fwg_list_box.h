#pragma once
// The manager's two lists: an outline view whose rows are column texts with
// a check mark, kept in a row list of the list box's own (the display
// order, which row dragging changes).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/controls/outline_view.h"

class Fwg_ListBox;

class Fwg_ListItem : public FWViewableNode {
 public:
  // Column x positions in pixels from the row's left edge.
  explicit Fwg_ListItem(std::vector<std::int32_t> columns);

  std::int32_t Index() const { return index_; }
  void SetColumnText(std::size_t i, const std::string& text) { texts_[i] = text; }
  const std::string& ColumnText(std::size_t i) const { return texts_[i]; }
  std::size_t ColumnCount() const { return columns_.size(); }

  // A text that does not fit the width loses characters at its end for
  // ".." (or "..)" when it ends with ')').
  static std::string FitText(FWDrawContext* context, const std::string& text, std::int32_t width);
  // The column texts as the row draws them: each but the last fitted into
  // its column.
  std::vector<std::string> ShownTexts(FWDrawContext* context) const;

  const FWString& GetText() override;
  FWViewableNode* GetNextSibling() const override;
  FWViewableNode* GetPrevSibling() const override;
  bool HasCheckMark() override { return true; }
  bool IsChecked() override { return checked_; }
  void SetChecked(bool on) override { checked_ = on; }
  bool IsSelected() override { return selected_; }
  void SetSelected(bool on) override { selected_ = on; }
  void SelectOnly() override;
  bool CanDrag() override { return true; }
  void Detach() override;
  void MoveAfter(FWViewableNode* node) override;
  void MoveBefore(FWViewableNode* node) override;
  void Draw(FWDrawContext* context, const FWPoint& point) override;
  std::int16_t GetWidth(FWDrawContext* context) override;

 private:
  friend class Fwg_ListBox;
  std::int32_t index_ = -1;
  Fwg_ListBox* list_ = nullptr;
  bool selected_ = false;
  bool checked_ = true;
  std::vector<std::int32_t> columns_;
  std::vector<std::string> texts_;
};

class Fwg_ListBox : public FWOutlineView {
 public:
  Fwg_ListBox() = default;
  ~Fwg_ListBox() override;

  void RemoveAll();
  // The row's index is its position; the list is shown from its first row.
  void Append(std::unique_ptr<Fwg_ListItem> item);
  void Remove(std::int32_t i);
  // The first selected row's index, -1 when none.
  std::int32_t SelectedIndex() const;
  // By index (the order rows were appended).
  Fwg_ListItem* Item(std::int32_t i) const { return items_[std::size_t(i)].get(); }
  std::int32_t Count() const { return std::int32_t(items_.size()); }
  // The rows' indexes in display order.
  std::vector<std::int32_t> DisplayOrder() const;
  const std::vector<Fwg_ListItem*>& Rows() const { return order_; }

 private:
  friend class Fwg_ListItem;
  void Unlink(Fwg_ListItem* item);
  void Insert(Fwg_ListItem* item, Fwg_ListItem* next);
  void Show();

  std::vector<std::unique_ptr<Fwg_ListItem>> items_;  // by index
  std::vector<Fwg_ListItem*> order_;                  // display order
};
