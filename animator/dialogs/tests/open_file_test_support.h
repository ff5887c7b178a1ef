#pragma once
// The open-file questions on the headless screen: a scratch folder with the
// program's file types and image engines, the named folders they start in,
// and helpers that write the fixtures and answer a dialog.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "base/files/fs_locator.h"
#include "base/tests/scratch_folder.h"
#include "framework/file_dialog_services.h"

class OpenFileTest : public SmallDialogTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A PNG of the size, with alpha rising across the rows.
  std::string Png(const std::string& name, int width, int height);
  // A movie of the suite's own format.
  std::string Movie(const std::string& name, int frames);
  // A PNG whose header claims the size; no pixels follow.
  std::string PngHeader(const std::string& name, std::uint32_t width, std::uint32_t height);
  std::string Text(const std::string& name, const std::string& contents);
  // A project of nothing but its version.
  std::string ProjectFile(const std::string& name);

  // Answers the next dialog: `look` sees it first (may be empty), then the
  // text is typed into its name field and Return pressed; an empty text is
  // Escape.
  void Answer(const std::string& text, std::function<void(FWWindow*)> look = {});
  // The filters of the question now open.
  static std::vector<FWFileFilter> RunningFilters();
  static std::string TitleOf(FWWindow* dialog);
  // The extra control of the dialog labelled so (a check box), clicked.
  static void Tick(FWWindow* dialog, const char* label);

  // The program's open dialog, its filters noted as it opens.
  class NotingDialogs : public FileDialogServices {
   public:
    bool RunOpenDialog(const std::string& title, const std::vector<FWFileFilter>& filters,
                       const std::string& startFolder, std::int32_t& chosenFilter, std::string& path) override;
    bool RunSaveDialog(const std::string& title, const std::string& defaultName,
                       const std::vector<FWFileFilter>& filters, std::string& path) override;
    FileDialogServices* real = nullptr;
  };
  NotingDialogs dialogs;

  ScratchFolder scratch;
  // Made once the screen is up.
  std::unique_ptr<DialogClicker> clicker;
  std::string programs, materials;
};

std::vector<std::string> Names(const std::vector<FWFileFilter>& filters);
std::vector<std::string> Types(const FWFileFilter& filter);
