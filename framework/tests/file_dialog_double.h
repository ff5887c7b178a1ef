#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/file_dialog_services.h"

// A file dialog double: records what it was asked and answers as scripted.
class ScriptedDialogs : public FileDialogServices {
 public:
  bool RunOpenDialog(const std::string& title, const std::vector<FWFileFilter>& filters,
                     const std::string& startFolder, std::int32_t& chosenFilter, std::string& path) override {
    titles.push_back(title);
    lastFilters = filters;
    preselected = chosenFilter;
    startFolders.push_back(startFolder);
    if (answer.empty()) return false;
    chosenFilter = filterToChoose;
    path = answer;
    return true;
  }
  bool RunSaveDialog(const std::string& title, const std::string& defaultName,
                     const std::vector<FWFileFilter>& filters, std::string& path) override {
    titles.push_back(title);
    if (whileShown) whileShown();
    offeredName = defaultName;
    lastFilters = filters;
    if (answer.empty()) return false;
    path = answer;
    return true;
  }
  // What happens while the save dialog shows (its loop runs on).
  std::function<void()> whileShown;
  std::vector<std::string> titles, startFolders;
  std::vector<FWFileFilter> lastFilters;
  std::string offeredName, answer;
  std::int32_t preselected = -2, filterToChoose = 0;
};
