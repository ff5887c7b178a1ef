/*
 * Puts a window around a dialog session and offers the open, save and choose-folder dialogs on top
 * of it. PrepareModal builds the window from the layout and fills it from the session; key and
 * control events then carry the user's input into the session, and the views are refreshed from
 * its answers. GetOKResult decides whether OK ends the dialog. Each dialog sets up its session
 * with prompts, folder and name before the window runs, and takes the result afterwards. A small
 * adapter offers the open and save dialogs as the application-wide service.
 */
#include "framework/file_dialogs.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/fw_exception.h"
#include "framework/alerts.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/push_button.h"
#include "framework/file_dialog_controls.h"
#include "framework/op_menu.h"
#include "framework/view.h"
#include "framework/window_system.h"

namespace fs = std::filesystem;

namespace {

// The dialog's layout in the framework's resources, and its size there.
constexpr std::int32_t kLayoutId = 3020;
constexpr std::int16_t kWidth = 420, kHeight = 290;

FWOpMenu* MenuOf(const std::vector<std::string>& texts) {
  auto* menu = new FWOpMenu("", 0, kOpSubMenu);
  for (std::size_t i = 0; i < texts.size(); ++i) menu->AppendItem(new FWOpItem(texts[i].c_str(), std::int32_t(i + 1), 0));
  return menu;
}

// A popup's entries, with the entry shown as its title.
void SetEntries(Popup* popup, const std::vector<std::string>& texts, std::int32_t selected) {
  popup->SetMenu(MenuOf(texts), true);
  // `selected` counts from 0, while the session counts filters from 1: filter 1 arrives here as 0,
  // and DoControl adds the 1 back.
  popup->SelectItem(selected);
  popup->Invalidate();
}

void SetButtonTitle(PushButton* button, const std::string& title) {
  // A button absent from the layout is skipped, and an empty title keeps the layout's own text,
  // which is how the save and folder dialogs leave Cancel as it is.
  if (!button || title.empty()) return;
  button->SetTitle(FWStr<63>(title.c_str()));
  button->SetFrame(button->GetFrame());  // the title is placed again
}

// Picks the first usable folder: the wanted one if it exists, else the process's current
// directory, else HOME, else the root.
std::string StartFolder(const std::string& wanted) {
  std::error_code error;
  if (!wanted.empty() && fs::is_directory(wanted, error)) return wanted;
  // This call clears the error on success, so a failed lookup of the wanted folder does not carry
  // over into the next test.
  const fs::path current = fs::current_path(error);
  if (!error) return current.string();
  const char* home = std::getenv("HOME");
  return home ? home : "/";
}

}  // namespace

FD_FileDialogWindow::FD_FileDialogWindow(FD_DialogSession& session, const std::string& title,
                                         const std::string& okLabel, const std::string& cancelLabel,
                                         FD_ControlHandler* handler)
    : session_(session), title_(title), okLabel_(okLabel), cancelLabel_(cancelLabel), handler_(handler) {}

FD_FileDialogWindow::~FD_FileDialogWindow() {
  // The controls belong to the handler and are parted from this window as it goes. The handler
  // must therefore outlive the window.
  if (handler_)
    for (FD_Control* c : handler_->Controls()) c->Detach();
}

void FD_FileDialogWindow::PrepareModal() {
  static FWException missingLayout("the file dialog's layout is missing from the resource file");
  const FWRect panel = handler_ ? FD_PanelRect(*handler_) : FWRect();
  // The handler's panel stands to the right of the standard layout. A panel 200 wide and 300 high
  // gives 620 by 350; one 240 high or less keeps the height of 290.
  const std::int16_t width = std::int16_t(kWidth + (panel.IsEmpty() ? 0 : panel.Width()));
  const std::int16_t height = std::int16_t(std::max<int>(kHeight, 40 + panel.Height() + 10));
  FWRect rect;
  CenteredRect(rect, width + 2 * GetOriginH(), height + GetOriginV() + GetOriginH());
  // If the window cannot be created nothing is loaded or filled; a missing layout, in contrast,
  // throws.
  if (!CreateInRect(nullptr, rect)) return;
  if (!ViewMngr().LoadFromResource(kLayoutId)) throw missingLayout;
  // Loading fits the window to the layout; the panel widens it.
  MoveTo(rect.left, rect.top);
  SetSize(rect.Width(), rect.Height());
  SetTitle(FWStr<255>(title_.c_str()), true);
  FWView* root = ViewMngr().GetViewTree();
  if (!root) return;
  if (auto* list = dynamic_cast<ListBox*>(ViewMngr().FindViewById(kListItem))) {
    // A layout keeps no list flags: the names alone (no check column), a
    // vertical scroller, no renaming in place (Return is the dialog's), one
    // name at a time unless several are asked for.
    std::uint32_t flags = 0x427E | FWOutlineView::kNoEditing;
    if (session_.Mode() != FD_Mode::kOpenMultiple) flags |= FWOutlineView::kSingleSelection;
    list->SetFlags(flags);
    list->CreateScroller();
    list->SetFrame(list->GetFrame());
  }
  if (auto* filter = dynamic_cast<Popup*>(ViewMngr().FindViewById(kFilterItem))) {
    std::vector<std::string> names;
    for (const FWFileFilter& f : session_.Filters()) names.push_back(f.name);
    // Without filters there is nothing to choose, so the popup is hidden instead of shown empty.
    if (names.empty()) filter->SetVisible(false);
    else SetEntries(filter, names, session_.FilterIndex() - 1);
  }
  SetButtonTitle(dynamic_cast<PushButton*>(ViewMngr().FindViewById(kOKItem)), okLabel_);
  SetButtonTitle(dynamic_cast<PushButton*>(ViewMngr().FindViewById(kCancelItem)), cancelLabel_);
  if (handler_ && !panel.IsEmpty()) {
    // Shifts the controls so that the panel's top left corner lands at 38 down and kWidth across.
    // With panel.top 10 and panel.left 5 the shift is 28 and 415.
    const FWPoint origin(std::int16_t(38 - panel.top), std::int16_t(kWidth - panel.left));
    FD_Control* preview = nullptr;
    for (FD_Control* c : handler_->Controls()) {
      c->Place(this, root, origin);
      if (dynamic_cast<FD_ImagePreview*>(c)) preview = c;
    }
    // Sent after the loop, when all the controls have their place, so the handler may use any of
    // them in reply.
    if (preview) handler_->ControlChanged(preview);  // the program fills the image
  }
  // Comes last because it needs the loaded views and the list's flags. A save's default name is
  // already in the session and appears here.
  ShowName();
  Fill();
}

void FD_FileDialogWindow::Show() {
  // Read before the base call makes the window visible. The name field gets the focus only on
  // first showing, so showing a visible window again does not take it from another view.
  const bool wasVisible = IsVisible();
  FWModalDialog::Show();
  if (!wasVisible)
    if (FWView* name = ViewMngr().FindViewById(kNameItem)) ViewMngr().SetFocusView(name);
}

void FD_FileDialogWindow::Fill() {
  // Row i of the list stands for entries_[i], and DoControl relies on that to find the chosen
  // names. The two must be rebuilt together.
  entries_ = session_.List();
  if (auto* list = dynamic_cast<ListBox*>(ViewMngr().FindViewById(kListItem))) {
    list->RemoveAllItems();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      // The slash marks a folder on screen only; the name in entries_ stays without it.
      const std::string text = entries_[i].name + (entries_[i].folder ? "/" : "");
      list->AddItem(FWStr<255>(text.c_str()), std::int32_t(i), nullptr);
    }
    list->Invalidate();
  }
  folderChoices_.clear();
  for (fs::path p = session_.Folder(); !p.empty(); p = p.parent_path()) {
    // Parents go in at the front, so "/home/a" gives "/", "/home", "/home/a", and the last entry,
    // the folder itself, is the one shown.
    folderChoices_.insert(folderChoices_.begin(), p.string());
    // The root is its own parent; without this the loop would not end.
    if (p == p.parent_path()) break;
  }
  if (auto* folder = dynamic_cast<Popup*>(ViewMngr().FindViewById(kFolderItem)))
    SetEntries(folder, folderChoices_, std::int32_t(folderChoices_.size()) - 1);
}

// Brings the field's text into the session. The window calls it after events that may have changed
// the text, and again before OK is judged.
void FD_FileDialogWindow::ReadName() {
  FWDynamicString text;
  FWGetEditTextString(this, kNameItem, text);
  const std::string typed(text.Data(), text.Length());
  // After a list choice the field shows the session's own text, so this return also leaves the
  // choice standing.
  if (typed == session_.NameText()) return;
  const bool hiddenBefore = !session_.NameText().empty() && session_.NameText()[0] == '.';
  session_.SetNameText(typed);
  // Without writing the cut text back, field and session would keep differing, and each further
  // event would cut and complain again.
  if (session_.NameText() != typed) ShowName();  // cut to the limits
  const bool hiddenNow = !session_.NameText().empty() && session_.NameText()[0] == '.';
  // A leading '.' decides whether List includes hidden names. The folder is read from disk again
  // only when that changes, not at every key.
  if (hiddenBefore != hiddenNow) Fill();
}

void FD_FileDialogWindow::ShowName() {
  // Whole: a list of chosen names runs past any fixed string's length.
  const std::string& text = session_.NameText();
  FWSetEditTextString(this, kNameItem, FWDynamicString(std::uint32_t(text.size()), text.data()), nullptr);
  if (auto* name = dynamic_cast<EditText*>(ViewMngr().FindViewById(kNameItem))) {
    const std::int32_t end = std::int32_t(session_.NameText().size());
    name->SetSelection(end, end);
    name->Invalidate();  // the new text shows at the next paint
  }
}

// Shows another folder with an empty name field. A path that is no folder changes nothing, and the
// typed name stays.
void FD_FileDialogWindow::OpenFolder(const std::string& path) {
  if (!session_.SetFolder(path)) return;
  session_.SetNameText("");
  ShowName();
  Fill();
}

bool FD_FileDialogWindow::DoKeyDown(FWEvent* event) {
  // The base class handles the key first, so that ReadName finds the new text in the field.
  const bool handled = FWModalDialog::DoKeyDown(event);
  if (!IsDone()) ReadName();
  return handled;
}

bool FD_FileDialogWindow::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  const std::int32_t item = view ? view->GetItemId() : 0;
  if (handler_)
    for (FD_Control* c : handler_->Controls())
      if (c->GetView() == view) {
        // The handler's controls are matched by view before any item number is looked at, so their
        // numbers cannot be mistaken for the dialog's own.
        if (c->ReadBack()) handler_->ControlChanged(c);
        return true;
      }
  if (item == kListItem) {
    auto* list = static_cast<ListBox*>(view);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < std::int32_t(entries_.size()); ++i)
      if (ListBoxItem* row = list->GetItem(i); row && row->IsSelected()) names.push_back(entries_[std::size_t(i)].name);
    // Folder rows are passed on too. In the open dialogs a chosen folder "maps" gives no
    // selection, but SingleName still answers "maps", and OK then opens it.
    session_.ChooseNames(names);
    ShowName();
    // A double click on a name is its choice and OK at once.
    if (list->GetNotificationKind() == kOutlineActivated)
      if (FWView* ok = ViewMngr().FindViewById(kOKItem)) return FWModalDialog::DoControl(ok);
    return true;
  }
  if (item == kFolderItem) {
    const std::int32_t chosen = static_cast<Popup*>(view)->GetSelectedItem();
    if (chosen >= 0 && chosen < std::int32_t(folderChoices_.size())) OpenFolder(folderChoices_[std::size_t(chosen)]);
    return true;
  }
  if (item == kFilterItem) {
    // The popup counts from 0 and the session from 1. True means the handler wants the dialog
    // ended, which happens as a cancel; otherwise, even for the same filter, the list is simply
    // read again.
    if (session_.SetFilter(static_cast<Popup*>(view)->GetSelectedItem() + 1)) {
      endedByFilter_ = true;
      Cancel();
    } else {
      Fill();
    }
    return true;
  }
  const bool handled = FWModalDialog::DoControl(control);
  if (!IsDone()) ReadName();
  return handled;
}

// Returns 0 to keep the dialog open and 1 to end it. The field is read first, since its text may
// have changed since the last event.
std::uint8_t FD_FileDialogWindow::GetOKResult(FWView*) {
  ReadName();
  if (const std::string name = session_.SingleName(); !name.empty()) {
    // A folder's name opens the folder.
    const fs::path typed = name[0] == '/' ? fs::path(name) : fs::path(session_.Folder()) / name;
    std::error_code error;
    // When choosing a folder the typed folder is itself the answer, so it is not opened. In the
    // other modes opening it is the whole effect of OK, without a beep.
    if (fs::is_directory(typed, error) && session_.Mode() != FD_Mode::kFolder) {
      OpenFolder(typed.string());
      return 0;
    }
  }
  bool accepted = false;
  switch (session_.Mode()) {
    // A successful ConfirmSave leaves the final path in saved_ for the caller. The other modes
    // also ask Results, which looks at the disk again and may find that a name no longer leads to
    // a file or folder.
    case FD_Mode::kSave: accepted = session_.ConfirmSave(saveType_, saved_); break;
    default: accepted = session_.CanAccept() && !session_.Results().empty(); break;
  }
  if (!accepted) FWGetWindowSystem().Beep();
  return accepted ? 1 : 0;
}

// --- The three dialogs.

void FD_OpenFileDialog::AddFilter(const char* description, const Atlas::FourCC* types, std::int32_t count) {
  FWFileFilter filter;
  filter.name = description ? description : "";
  // The codes are copied, so the caller's array need not live on. With a count of 0 the filter has
  // no patterns and shows every file.
  for (std::int32_t i = 0; i < count; ++i) filter.types.push_back(types[i]);
  filters_.push_back(std::move(filter));
}

bool FD_OpenFileDialog::RunMode(FD_Mode mode, const char* title, std::vector<Atlas::FS_Locator>& result) {
  FD_DialogSession session(mode, filters_, handler_);
  // The caller's prompts replace the standard ones as a set; the two are not mixed.
  session.SetPrompts(prompts_.warn || prompts_.beep ? prompts_ : FD_StandardPrompts());
  session.StartWithFilter(filterIndex_);
  // The session has no folder yet, so the handler hears of this one before the window exists and
  // its controls are placed.
  session.SetFolder(StartFolder(initialFolder_.IsEmpty() ? std::string() : initialFolder_.PathString()));
  FD_FileDialogWindow window(session, title ? title : "", "Open", cancelLabel_, handler_);
  if (window.RunModal() == 0) return false;
  result = session.Results();
  // A file that disappeared after OK counts as a cancelled dialog.
  if (result.empty()) return false;
  // Kept only after success, so the next run starts with the filter last used; a cancel leaves the
  // earlier one.
  filterIndex_ = session.FilterIndex();
  return true;
}

bool FD_OpenFileDialog::Run(const char* title, Atlas::FS_Locator& result) {
  std::vector<Atlas::FS_Locator> chosen;
  if (!RunMode(FD_Mode::kOpen, title, chosen)) return false;
  // RunMode returns true only with at least one result, so front() is valid.
  result = chosen.front();
  return true;
}

bool FD_OpenFileDialog::RunMultiple(const char* title, std::vector<Atlas::FS_Locator>& result) {
  result.clear();
  return RunMode(FD_Mode::kOpenMultiple, title, result);
}

bool FD_SaveFileDialog::Run(const char* title, std::uint32_t fileType, Atlas::FS_Locator& result) {
  // No filters are passed, so the list shows every file whatever type is being saved.
  FD_DialogSession session(FD_Mode::kSave, {}, nullptr);
  session.SetPrompts(prompts_.warn || prompts_.askReplace ? prompts_ : FD_StandardPrompts());
  session.SetFolder(StartFolder(folder_));
  // Follows the prompts and the folder on purpose: the name is measured against the folder's
  // length, and a default name that is too long is cut with a warning before the window opens.
  session.SetNameText(defaultName_);
  FD_FileDialogWindow window(session, title ? title : "", "Save", "", nullptr);
  window.SetSaveType(fileType);
  if (window.RunModal() == 0) return false;
  // Taken from the window rather than from Results, because ConfirmSave may have added an
  // extension to the name.
  result = window.SavedPath();
  return true;
}

bool FD_ChooseFolder(const Atlas::FS_Locator& initial, const char* prompt, Atlas::FS_Locator& result) {
  FD_DialogSession session(FD_Mode::kFolder, {}, nullptr);
  session.SetFolder(StartFolder(initial.IsEmpty() ? std::string() : initial.PathString()));
  FD_FileDialogWindow window(session, prompt ? prompt : "", "Choose", "", nullptr);
  if (window.RunModal() == 0) return false;
  const std::vector<Atlas::FS_Locator> chosen = session.Results();
  if (chosen.empty()) return false;
  result = chosen.front();
  return true;
}

FD_DialogSession::Prompts FD_StandardPrompts() {
  FD_DialogSession::Prompts prompts;
  prompts.warn = [](const std::string& text) { FWShowWarning(FWStr<255>(text.c_str())); };
  prompts.askReplace = [](const std::string& text) { return FWAskDecision(FWStr<255>(text.c_str())); };
  prompts.beep = [] { FWGetWindowSystem().Beep(); };
  return prompts;
}

namespace {

class FrameworkFileDialogs : public FileDialogServices {
 public:
  bool RunOpenDialog(const std::string& title, const std::vector<FWFileFilter>& filters,
                     const std::string& startFolder, std::int32_t& chosenFilter, std::string& path) override {
    FD_OpenFileDialog dialog;
    for (const FWFileFilter& f : filters)
      dialog.AddFilter(f.name.c_str(), f.types.data(), std::int32_t(f.types.size()));
    if (!startFolder.empty()) dialog.SetDefaultLocation(Atlas::FS_Locator(startFolder.c_str()));
    // The service counts filters from 0 with -1 for none, the dialog from 1: 2 becomes 3 and
    // returns as 2 below. With -1 the dialog gets 0 and starts with the first filter.
    dialog.SetFilterIndex(chosenFilter >= 0 ? chosenFilter + 1 : 0);
    Atlas::FS_Locator chosen;
    // On cancel chosenFilter and path keep the caller's values.
    if (!dialog.Run(title.c_str(), chosen)) return false;
    chosenFilter = dialog.GetFilterIndex() - 1;
    path = chosen.PathString();
    return true;
  }
  bool RunSaveDialog(const std::string& title, const std::string& defaultName,
                     const std::vector<FWFileFilter>& filters, std::string& path) override {
    FD_SaveFileDialog dialog;
    dialog.SetDefaultName(defaultName.c_str());
    // The first type of the first filter alone decides the extension a name may gain; without one
    // the type is 0.
    const std::uint32_t type = !filters.empty() && !filters.front().types.empty() ? filters.front().types.front() : 0;
    Atlas::FS_Locator chosen;
    if (!dialog.Run(title.c_str(), type, chosen)) return false;
    path = chosen.PathString();
    return true;
  }
};

}  // namespace

void FD_InstallFileDialogs() {
  // Static, so the installed pointer stays valid after this function returns, and a second call
  // installs the same object.
  static FrameworkFileDialogs dialogs;
  FileDialogs::Install(&dialogs);
}
