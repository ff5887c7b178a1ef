#pragma once
// What a file dialog knows and decides, apart from its views: the folder it
// shows and what it lists, the filter, the names of the name field and
// whether OK may end it, the results, and the save dialog's name rules.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"
#include "framework/file_dialog_services.h"

class FD_ControlHandler;

enum class FD_Mode : std::uint8_t { kOpen, kOpenMultiple, kSave, kFolder };

// The longest file name and path the file system takes, in bytes.
inline constexpr std::size_t kFDMaxName = 255;
inline constexpr std::size_t kFDMaxPath = 4095;

class FD_DialogSession {
 public:
  struct Entry {
    std::string name;
    bool folder = false;
  };
  // What the dialog asks of the user; tests put their own answers in.
  struct Prompts {
    std::function<void(const std::string& text)> warn;
    std::function<bool(const std::string& text)> askReplace;
    std::function<void()> beep;
  };

  FD_DialogSession(FD_Mode mode, std::vector<FWFileFilter> filters, FD_ControlHandler* handler);
  void SetPrompts(Prompts prompts) { prompts_ = std::move(prompts); }
  FD_Mode Mode() const { return mode_; }

  // An existing folder becomes the one shown; the handler hears of a change.
  // False (nothing changes) for anything else.
  bool SetFolder(const std::string& path);
  const std::string& Folder() const { return folder_; }
  // Folders first, then the files the filter matches (folders only when
  // choosing a folder), each part in the locale's order; names starting
  // with '.' only while the name field starts with one.  A link whose
  // target is missing is left out.
  std::vector<Entry> List() const;

  // 1-based; 0 while there are no filters.  True when the handler asked the
  // dialog to end as cancelled.
  bool SetFilter(std::int32_t index);
  // The filter shown first (out of range: the first), without a notice.
  void StartWithFilter(std::int32_t index);
  std::int32_t FilterIndex() const { return filterIndex_; }
  std::string FilterPatterns() const;
  const std::vector<FWFileFilter>& Filters() const { return filters_; }

  // The text of the name field, read again after every change.  In the save
  // dialog a name past the limits is cut at once (the corrected text is
  // what NameText answers).
  void SetNameText(const std::string& text);
  const std::string& NameText() const { return nameText_; }
  // Names chosen in the list: the selection as they stand, whatever
  // characters they hold; the name field shows them (quoted when several)
  // until its text is changed, which is then read as typed.
  void ChooseNames(const std::vector<std::string>& names);
  // The one name the field stands for: a name chosen alone in the list, or
  // typed text that is no quoted list; empty for none.
  std::string SingleName() const;
  // The names of the name field as they stand; empty while any is missing
  // (open dialogs) or the quoting is broken.
  const std::vector<std::string>& Selection() const { return selection_; }
  // Whether OK may end the dialog now.
  bool CanAccept() const;
  // Open dialogs: the folder with each name, links left to the file system,
  // those whose target is missing left out.  Save and folder dialogs: the
  // one path.
  std::vector<Atlas::FS_Locator> Results() const;

  // The save dialog's OK: a name typed with folders is the path of the
  // file (relative ones from the folder shown; its folder must exist), the
  // name gets the type's registered extension when it has none, an
  // existing file is replaced only when the user agrees; false keeps the
  // dialog open.
  bool ConfirmSave(std::uint32_t fileType, Atlas::FS_Locator& result);

 private:
  void ReadSelection();
  void GuardNameLength(bool folderChanged);
  void Notify();

  FD_Mode mode_;
  std::vector<FWFileFilter> filters_;
  FD_ControlHandler* handler_;
  Prompts prompts_;
  std::string folder_;
  std::int32_t filterIndex_ = 0;
  std::string nameText_;
  std::vector<std::string> selection_;
  // The list's choice, while the name field still shows it.
  std::optional<std::vector<std::string>> chosen_;
  std::string chosenText_;
  bool warned_ = false;
};

// "scene.prj" offered as "scene": the name cut at its last '.'.
std::string FD_NameWithoutExtension(const std::string& name);
