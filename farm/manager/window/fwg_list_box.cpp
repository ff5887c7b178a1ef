/*
 * Keeps each list's rows twice: items_ owns them by index, and order_ holds plain pointers to them
 * in display order. The outline view gets only a root row and reaches the others through the
 * sibling getters, which search order_. Dragging a row changes order_ alone, so a row keeps its
 * index until a row before it in items_ is removed.
 */
#include "farm/manager/window/fwg_list_box.h"

#include <algorithm>

#include "framework/draw/fonts.h"
#include "framework/draw_context.h"

namespace {

std::int32_t Width(FWDrawContext* context, const std::string& text) {
  return FWGetTextWidth(context->GetFont(), text.data(), std::int32_t(text.size()));
}

}  // namespace

Fwg_ListItem::Fwg_ListItem(std::vector<std::int32_t> columns)
    : columns_(std::move(columns)), texts_(columns_.size()) {}

const FWString& Fwg_ListItem::GetText() {
  // The row draws its columns itself.
  static const FWStr<31> name("Test name");
  return name;
}

FWViewableNode* Fwg_ListItem::GetNextSibling() const {
  if (!list_) return nullptr;
  const auto& order = list_->order_;
  const auto it = std::find(order.begin(), order.end(), this);
  // A row that is not in order_ has no siblings, just like the last row.
  return it == order.end() || it + 1 == order.end() ? nullptr : *(it + 1);
}

FWViewableNode* Fwg_ListItem::GetPrevSibling() const {
  if (!list_) return nullptr;
  const auto& order = list_->order_;
  const auto it = std::find(order.begin(), order.end(), this);
  return it == order.end() || it == order.begin() ? nullptr : *(it - 1);
}

void Fwg_ListItem::SelectOnly() {
  if (!list_) return;
  for (Fwg_ListItem* row : list_->order_) row->selected_ = row == this;
}

void Fwg_ListItem::Detach() {
  if (list_) list_->Unlink(this);
}

void Fwg_ListItem::MoveAfter(FWViewableNode* node) {
  auto* after = dynamic_cast<Fwg_ListItem*>(node);
  if (!list_ || !after || after == this) return;
  // This row has to leave order_ before the next sibling is looked up. With the order A, B and B
  // moved after A, the sibling would otherwise be B itself; now it is null and B goes to the end.
  list_->Unlink(this);
  auto next = dynamic_cast<Fwg_ListItem*>(after->GetNextSibling());
  list_->Insert(this, next);
}

void Fwg_ListItem::MoveBefore(FWViewableNode* node) {
  auto* before = dynamic_cast<Fwg_ListItem*>(node);
  if (!list_ || !before || before == this) return;
  list_->Unlink(this);
  list_->Insert(this, before);
}

std::string Fwg_ListItem::FitText(FWDrawContext* context, const std::string& text, std::int32_t width) {
  // Two pixels stay free: a column 122 wide takes a text of at most 120.
  if (text.empty() || Width(context, text) <= width - 2) return text;
  std::string cut = text;
  std::string suffix = "..";
  if (cut.back() == ')') {
    cut.pop_back();
    suffix = "..)";
  }
  // The loop below stops at one character, so a very narrow column still shows that character and
  // the suffix, even if they overflow.
  const std::int32_t room = width - Width(context, suffix) - 2;
  while (cut.size() > 1 && Width(context, cut) > room) cut.pop_back();
  return cut + suffix;
}

std::vector<std::string> Fwg_ListItem::ShownTexts(FWDrawContext* context) const {
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < columns_.size(); ++i)
    shown.push_back(i + 1 < columns_.size() ? FitText(context, texts_[i], columns_[i + 1] - columns_[i]) : texts_[i]);
  return shown;
}

void Fwg_ListItem::Draw(FWDrawContext* context, const FWPoint& point) {
  const std::vector<std::string> shown = ShownTexts(context);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    context->MoveTo(point.h + columns_[i], point.v);
    context->DrawString(shown[i]);
  }
}

std::int16_t Fwg_ListItem::GetWidth(FWDrawContext* context) {
  if (columns_.empty()) return 0;
  return std::int16_t(columns_.back() + Width(context, texts_.back()));
}

Fwg_ListBox::~Fwg_ListBox() {
  // The view must let go of the rows while they still exist; items_ is destroyed after this body.
  SetRoot(nullptr);
  for (auto& item : items_) ForgetNode(item.get());
}

void Fwg_ListBox::Show() {
  SetRoot(order_.empty() ? nullptr : order_.front());
  Relayout();
}

void Fwg_ListBox::RemoveAll() {
  SetRoot(nullptr);
  for (auto& item : items_) ForgetNode(item.get());
  order_.clear();
  items_.clear();
  Relayout();
}

void Fwg_ListBox::Append(std::unique_ptr<Fwg_ListItem> item) {
  item->list_ = this;
  item->index_ = std::int32_t(items_.size());
  order_.push_back(item.get());
  items_.push_back(std::move(item));
  Show();
}

void Fwg_ListBox::Remove(std::int32_t i) {
  if (i < 0 || i >= Count()) return;
  Fwg_ListItem* item = items_[std::size_t(i)].get();
  SetRoot(nullptr);
  ForgetNode(item);
  Unlink(item);
  items_.erase(items_.begin() + i);
  // Later rows move down one index: removing row 1 of four turns 2 and 3 into 1 and 2. Their
  // display order stays.
  for (std::size_t n = std::size_t(i); n < items_.size(); ++n) items_[n]->index_ = std::int32_t(n);
  Show();
}

// Searches in display order, so with several selected rows the topmost one wins, whatever its
// index.
std::int32_t Fwg_ListBox::SelectedIndex() const {
  for (const Fwg_ListItem* row : order_)
    if (row->selected_) return row->index_;
  return -1;
}

// If the last of three rows was dragged to the top, the result is 2, 0, 1.
std::vector<std::int32_t> Fwg_ListBox::DisplayOrder() const {
  std::vector<std::int32_t> order;
  for (const Fwg_ListItem* row : order_) order.push_back(row->index_);
  return order;
}

void Fwg_ListBox::Unlink(Fwg_ListItem* item) {
  const auto it = std::find(order_.begin(), order_.end(), item);
  if (it != order_.end()) order_.erase(it);
}

void Fwg_ListBox::Insert(Fwg_ListItem* item, Fwg_ListItem* next) {
  // Without a next row the item goes to the end.
  const auto it = next ? std::find(order_.begin(), order_.end(), next) : order_.end();
  order_.insert(it, item);
}
