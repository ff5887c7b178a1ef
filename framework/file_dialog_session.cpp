/*
 * Holds the state of one file dialog and decides what its input means, without touching a view.
 * Changes of folder, typed text or list choice end in ReadSelection, which works out the selected
 * names again and tells the handler only when they differ. CanAccept and Results answer from that
 * selection and the folder. A save goes through ConfirmSave instead, which settles the final path
 * and asks before replacing a file.
 */
#include "framework/file_dialog_session.h"

#include <algorithm>
#include <filesystem>

#include "base/files/fs_file_types.h"
#include "base/platform_text.h"
#include "framework/file_dialog_controls.h"
#include "framework/file_dialog_filters.h"

namespace fs = std::filesystem;

// "archive.tar.gz" gives "archive.tar", and ".notes" gives an empty string.
std::string FD_NameWithoutExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// filterIndex_ is worked out from the member filters_, since the parameter has been moved from by
// then; this relies on filters_ being declared first. The handler may be null and is not owned.
FD_DialogSession::FD_DialogSession(FD_Mode mode, std::vector<FWFileFilter> filters, FD_ControlHandler* handler)
    : mode_(mode), filters_(std::move(filters)), handler_(handler), filterIndex_(filters_.empty() ? 0 : 1) {}

bool FD_DialogSession::SetFolder(const std::string& path) {
  std::error_code error;
  if (path.empty() || !fs::is_directory(path, error)) return false;
  std::string folder = fs::path(path).lexically_normal().string();
  // Normalising keeps a trailing slash, so "/home/a/" and "/home/a" would count as different
  // folders. The root "/" keeps its only character.
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder == folder_) return true;
  folder_ = folder;
  if (handler_) handler_->FolderChanged(Atlas::FS_Locator(folder_.c_str()));
  // A longer folder path leaves fewer bytes for the name, so the name is measured again. This
  // comes after folder_ is set and before the selection is read, so that the selection holds the
  // cut name.
  if (mode_ == FD_Mode::kSave) GuardNameLength(true);
  ReadSelection();
  return true;
}

std::vector<FD_DialogSession::Entry> FD_DialogSession::List() const {
  std::vector<Entry> folders, files;
  const bool hidden = !nameText_.empty() && nameText_[0] == '.';
  // Empty patterns let every file through: there is no filter, or its types gave no pattern.
  const std::string patterns = FilterPatterns();
  std::error_code error;
  // The error_code forms keep an unreadable folder from throwing; the list then holds whatever was
  // read before the error.
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || (name[0] == '.' && !hidden)) continue;
    std::error_code statError;
    const fs::file_status status = fs::status(it->path(), statError);  // follows links
    if (statError || !fs::exists(status)) continue;                     // a broken link
    if (fs::is_directory(status))
      folders.push_back({name, true});
    else if (mode_ != FD_Mode::kFolder && (patterns.empty() || FD_PatternsMatch(patterns, it->path().string())))
      files.push_back({name, false});
  }
  auto byLocale = [](const Entry& a, const Entry& b) {
    return FWCollate(a.name.data(), std::uint32_t(a.name.size()), b.name.data(), std::uint32_t(b.name.size())) < 0;
  };
  std::sort(folders.begin(), folders.end(), byLocale);
  std::sort(files.begin(), files.end(), byLocale);
  folders.insert(folders.end(), files.begin(), files.end());
  return folders;
}

bool FD_DialogSession::SetFilter(std::int32_t index) {
  // Choosing the current filter again is no change, and the handler does not hear of it.
  if (index < 1 || index > std::int32_t(filters_.size()) || index == filterIndex_) return false;
  filterIndex_ = index;
  return handler_ && handler_->FilterChanged(index);
}

void FD_DialogSession::StartWithFilter(std::int32_t index) {
  if (filters_.empty()) return;
  filterIndex_ = index >= 1 && index <= std::int32_t(filters_.size()) ? index : 1;
}

std::string FD_DialogSession::FilterPatterns() const {
  if (filterIndex_ < 1 || filterIndex_ > std::int32_t(filters_.size())) return {};
  return FD_FilterPatterns(filters_[std::size_t(filterIndex_ - 1)].types);
}

void FD_DialogSession::SetNameText(const std::string& text) {
  nameText_ = text;
  if (mode_ == FD_Mode::kSave) GuardNameLength(false);
  ReadSelection();
}

void FD_DialogSession::ChooseNames(const std::vector<std::string>& names) {
  std::string text;
  if (names.size() == 1) {
    text = names.front();
  } else {
    // The names a b and c become "a b" "c". Quotes inside a name are not escaped, so such text
    // could not be parsed back; chosen_ keeps the names themselves for that reason.
    for (const std::string& n : names) text += (text.empty() ? "\"" : " \"") + n + "\"";
  }
  nameText_ = text;
  chosen_ = names;
  // Must equal nameText_ before ReadSelection runs, or the choice is dropped at once as changed
  // text.
  chosenText_ = text;
  ReadSelection();
}

std::string FD_DialogSession::SingleName() const {
  // A chosen name may itself start with a quote and still counts; typed text that does is taken as
  // a list.
  if (chosen_) return chosen_->size() == 1 ? chosen_->front() : std::string();
  return !nameText_.empty() && nameText_[0] != '"' ? nameText_ : std::string();
}

void FD_DialogSession::GuardNameLength(bool folderChanged) {
  // A typed path: its last part is the name, and an absolute one stands
  // apart from the folder shown.
  const std::size_t slash = nameText_.rfind('/');
  const std::size_t leafStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t base = nameText_.starts_with('/') ? 0 : folder_.size() + 1;
  // With a folder of 4000 bytes, base is 4001 and 94 bytes remain, less than the 255 a name may
  // have. For "sub/x" in a short folder the limit is 4 + 255. The inner min keeps the unsigned
  // subtraction from wrapping when base exceeds kFDMaxPath.
  const std::size_t nameLimit = std::min(leafStart + kFDMaxName, kFDMaxPath - std::min(kFDMaxPath, base));
  if (nameText_.size() <= nameLimit) return;
  // The byte at cut is the first one dropped. If it is a UTF-8 continuation byte, cut moves back
  // to the start of that character, which then goes entirely.
  std::size_t cut = nameLimit;
  while (cut > 0 && (std::uint8_t(nameText_[cut]) & 0xC0) == 0x80) --cut;  // whole characters
  nameText_.resize(cut);
  // A folder change warns each time it cuts the name. Typing warns once per session and beeps
  // after that, so holding a key down does not bring up alert after alert.
  if (folderChanged) {
    if (prompts_.warn) prompts_.warn("The file path is too long, the file name will be truncated!");
  } else if (!warned_) {
    warned_ = true;
    if (prompts_.warn) prompts_.warn("The file name is too long!");
  } else if (prompts_.beep) {
    prompts_.beep();
  }
}

void FD_DialogSession::ReadSelection() {
  // The list's choice holds while the field shows it; changed text is read
  // as typed.
  if (chosen_ && nameText_ != chosenText_) chosen_.reset();
  std::vector<std::string> names;
  // Several names chosen in the list leave the selection empty in these modes.
  if (mode_ == FD_Mode::kSave || mode_ == FD_Mode::kFolder) {
    // One name, never a quoted list.
    if (!chosen_ && !nameText_.empty()) names.push_back(nameText_);
    else if (chosen_ && chosen_->size() == 1) names = *chosen_;
  } else if (std::optional<std::vector<std::string>> parsed = chosen_ ? chosen_ : FD_ParseSelection(nameText_)) {
    // The conditional above yields a copy of chosen_, so moving out of it leaves the list's choice
    // intact.
    names = std::move(*parsed);
    if (mode_ == FD_Mode::kOpen && names.size() > 1) names.clear();
    for (const std::string& name : names) {
      std::error_code error;
      // Joining with an absolute name drops the folder, so a typed "/tmp/x" is looked up as it
      // stands. One name that is no regular file empties the whole selection.
      const fs::path path = fs::path(folder_) / name;
      if (name.empty() || !fs::is_regular_file(path, error)) {
        names.clear();
        break;
      }
    }
  }
  // The text is read again after each change; this keeps the handler from hearing the same
  // selection twice.
  if (names == selection_) return;
  selection_ = std::move(names);
  Notify();
}

void FD_DialogSession::Notify() {
  if (!handler_) return;
  // A save's final path is known only after ConfirmSave, so the handler gets an empty list in that
  // mode.
  handler_->SelectionChanged(mode_ == FD_Mode::kSave ? std::vector<Atlas::FS_Locator>{} : Results());
}

bool FD_DialogSession::CanAccept() const {
  if (mode_ == FD_Mode::kFolder) return !folder_.empty();
  return !selection_.empty();
}

std::vector<Atlas::FS_Locator> FD_DialogSession::Results() const {
  std::vector<Atlas::FS_Locator> results;
  if (mode_ == FD_Mode::kFolder) {
    // Without a name the folder shown is the answer; with "a" in "/home" it is "/home/a", provided
    // that is a folder.
    const fs::path chosen = selection_.empty() ? fs::path(folder_) : fs::path(folder_) / selection_.front();
    std::error_code error;
    if (fs::is_directory(chosen, error)) results.emplace_back(chosen.lexically_normal().string().c_str());
    return results;
  }
  for (const std::string& name : selection_) {
    const fs::path path = fs::path(folder_) / name;
    std::error_code error;
    if (mode_ != FD_Mode::kSave && !fs::is_regular_file(path, error)) continue;  // a broken link
    results.emplace_back(path.string().c_str());
  }
  return results;
}

bool FD_DialogSession::ConfirmSave(std::uint32_t fileType, Atlas::FS_Locator& result) {
  if (selection_.empty()) return false;
  // A name typed with folders names the file itself: an absolute path as
  // it is, a relative one from the folder shown.  Its folder must exist.
  const fs::path typed = selection_.front();
  const fs::path whole = typed.is_absolute() ? typed : fs::path(folder_) / typed;
  std::string name = whole.filename().string();
  const fs::path folder = whole.parent_path();
  std::error_code error;
  // Text ending in a slash, such as "sub/", has an empty file name and is refused here.
  if (name.empty() || name == "." || name == ".." || !fs::is_directory(folder, error)) {
    if (prompts_.beep) prompts_.beep();
    return false;
  }
  // "scene" gains the extension and "scene.v2" keeps its own; ".notes" counts as having none, its
  // only dot being the first character. An extension that would push the name past kFDMaxName is
  // left off.
  if (name.rfind('.') == std::string::npos || name.rfind('.') == 0) {
    FWDynamicString extension;
    Atlas::FS_ExtensionForType(fileType, extension);
    if (extension.Length() && name.size() + 1 + extension.Length() <= kFDMaxName)
      name += "." + std::string(extension.Data(), extension.Length());
  }
  // The checks below run on the completed name, so the question is about the file that would
  // really be replaced.
  const fs::path path = (folder / name).lexically_normal();
  if (fs::is_directory(path, error)) return false;
  if (fs::exists(path, error)) {
    const std::string question = "\"" + name + "\" already exists.  Do you want to replace it?";
    // Without an askReplace prompt an existing file is never replaced.
    if (!prompts_.askReplace || !prompts_.askReplace(question)) return false;
  }
  result.SetFromPath(path.string().c_str());
  return true;
}
