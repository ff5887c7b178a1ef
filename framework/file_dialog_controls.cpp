/*
 * Builds the views for controls added to a file dialog and carries values between the two. Place
 * creates a view, adds it to the parent and attaches it. From then on setters write both the
 * stored value and the view, and ReadBack copies the view's value into the control. While nothing
 * is attached GetView is null, so the dynamic casts give null and only the stored value changes.
 */
#include "framework/file_dialog_controls.h"

#include "framework/controls/check_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/static_text.h"
#include "framework/draw/fonts.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/op_menu.h"
#include "framework/view.h"

namespace {

// Ids of the controls' views, one program-wide 16-bit counter.
std::uint16_t nextControlId = 0;

FWRect Offset(FWRect r, FWPoint origin) {
  r.Offset(origin.h, origin.v);
  return r;
}

std::int16_t LabelWidth(const FWString& label) {
  return std::int16_t(FWGetTextWidth(FWFontSpec{}, label.Data(), std::int32_t(label.Length())));
}

// Shows the preview's image stretched over the whole view.
class PreviewView : public FWView {
 public:
  // The image is borrowed from the FD_ImagePreview that owns it, so this view must not draw after
  // that control is destroyed.
  explicit PreviewView(ImageBuffer* image) : image_(image) {}
  void GetClassName(FWString& name) const override { name = "FD_ImagePreview"; }
  void Draw(FWDrawContext* context) override {
    if (!context || !image_) return;
    context->CopyBits(image_, image_->GetRect(), GetFrame());
  }

 private:
  ImageBuffer* image_;
};

}  // namespace

// With left 10, top 20, right 210, bottom 40, a width of 60 and a drop of 4, the label spans 10 to
// 70 from top 24, and the control spans 75 to 210 at full height.
FD_LabelledPlace FD_PlaceLabelled(const FWRect& rect, std::int16_t labelWidth, std::int16_t labelDrop) {
  FD_LabelledPlace place;
  place.label = FWRect(rect.left, rect.top + labelDrop, rect.left + labelWidth, rect.bottom);
  place.control = rect;
  place.control.left = std::int16_t(rect.left + labelWidth + 5);
  return place;
}

// Each placement takes a new id, so an id kept from an earlier dialog no longer matches. After
// 65535 the counter returns to 0.
std::int32_t FD_Control::NextId() {
  id_ = nextControlId++;
  return id_;
}

FD_CheckBox::FD_CheckBox(std::int32_t tag, const FWRect& rect, const char* label)
    : FD_Control(tag, rect), label_(label ? label : "") {}

void FD_CheckBox::SetChecked(bool checked) {
  checked_ = checked;
  if (auto* box = dynamic_cast<CheckBox*>(GetView())) box->SetValue(checked);
}

void FD_CheckBox::Place(FWWindow* window, FWView* parent, FWPoint origin) {
  auto* box = new CheckBox;
  parent->AddLastChild(box);
  const FWRect r = Offset(GetRect(), origin);
  // FWPoint takes the vertical coordinate first.
  box->Create(window, FWPoint(r.top, r.left), &label_);
  box->SetFrame(r);
  box->SetItemId(NextId());
  box->SetValue(checked_);
  Attach(box);
}

bool FD_CheckBox::ReadBack() {
  if (auto* box = dynamic_cast<CheckBox*>(GetView())) checked_ = box->GetValue();
  return true;
}

FD_PopupMenu::FD_PopupMenu(std::int32_t tag, const FWRect& rect, const char* label)
    : FD_Control(tag, rect), label_(label ? label : "") {}

FD_PopupMenu::~FD_PopupMenu() = default;

void FD_PopupMenu::AddItem(const char* text) {
  items_.emplace_back(FWStr<255>(text ? text : "").CString());
  if (IsAttached()) RebuildMenu();
}

void FD_PopupMenu::SetSelection(std::int32_t index) {
  selected_ = index;
  if (auto* popup = dynamic_cast<Popup*>(GetView())) popup->SelectItem(index);
}

// Builds a whole new menu from items_, then sets the selection again on it. Does nothing without
// an attached popup.
void FD_PopupMenu::RebuildMenu() {
  auto* popup = dynamic_cast<Popup*>(GetView());
  if (!popup) return;
  auto* menu = new FWOpMenu("", 0, kOpSubMenu);
  // Entry 0 gets number 1, while selected_ counts from 0.
  for (std::size_t i = 0; i < items_.size(); ++i) menu->AppendItem(new FWOpItem(items_[i].c_str(), std::int32_t(i + 1), 0));
  popup->AttachMenu(popup->GetWindow(), menu, true);
  popup->SetItemId(GetId());
  popup->SelectItem(selected_);
  // The box shows the chosen entry.
  if (selected_ >= 0 && std::size_t(selected_) < items_.size())
    popup->SetTitle(FWStr<255>(items_[std::size_t(selected_)].c_str()));
}

void FD_PopupMenu::Place(FWWindow* window, FWView* parent, FWPoint origin) {
  const FWRect r = Offset(GetRect(), origin);
  // Without a label the popup takes the whole rectangle.
  placed_ = label_.Length() ? FD_PlaceLabelled(r, LabelWidth(label_), 4) : FD_LabelledPlace{FWRect(), r};
  if (label_.Length()) {
    auto* label = new StaticText;
    parent->AddLastChild(label);
    label->Create(window, placed_.label, &label_, 0);
    labelView_ = label;
  }
  auto* popup = new Popup;
  parent->AddLastChild(popup);
  popup->Create(window, placed_.control, nullptr, selected_, true);
  // The id and the attached view must both be set before RebuildMenu, which reads them.
  NextId();
  Attach(popup);
  RebuildMenu();
}

bool FD_PopupMenu::ReadBack() {
  auto* popup = dynamic_cast<Popup*>(GetView());
  if (!popup || popup->GetSelectedItem() == selected_) return false;
  selected_ = popup->GetSelectedItem();
  return true;
}

// The label is a second view that the base class doesn't know of, so its pointer is cleared here.
void FD_PopupMenu::Detach() {
  labelView_ = nullptr;
  FD_Control::Detach();
}

FD_ImagePreview::FD_ImagePreview(std::int32_t tag, const FWRect& rect)
    : FD_Control(tag, rect), image_(std::make_unique<ImageBuffer>(FWRect(0, 0, rect.Width(), rect.Height()), 32)) {}

FD_ImagePreview::~FD_ImagePreview() = default;

void FD_ImagePreview::Refresh() {
  if (FWView* view = GetView()) view->Invalidate();
}

void FD_ImagePreview::Place(FWWindow* window, FWView* parent, FWPoint origin) {
  auto* view = new PreviewView(image_.get());
  parent->AddLastChild(view);
  view->SetWindow(window);
  view->SetFrame(Offset(GetRect(), origin));
  view->SetItemId(NextId());
  Attach(view);
}

FWRect FD_PanelRect(const FD_ControlHandler& handler) {
  FWRect panel;
  bool first = true;
  for (const FD_Control* c : handler.Controls()) {
    // The first rectangle is copied, not joined, so the default one never enters the union.
    // Rectangles (0, 0, 50, 20) and (10, 30, 80, 60) join to (0, 0, 80, 60), and the margin makes
    // that (-5, -5, 85, 65).
    if (first)
      panel = c->GetRect();
    else
      panel.Union(c->GetRect(), panel);
    first = false;
  }
  if (!first) panel.Inflate(5);
  return panel;
}
