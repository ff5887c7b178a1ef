#pragma once
// The text tool's spine: the one-time set-up and the teardown, the run that
// asks for the text and settings, builds the characters' solids and writes
// them as a FACT object file, and the message a failure shows.
#include <memory>
#include <string>

#include "animator/text3d/text_tool_settings.h"
#include "base/files/fs_locator.h"

namespace BabelLib {
class Bab_ExportSource;
}

namespace Glyphar {

class UI_GlypharDialog;

class TextTool {
 public:
  TextTool();
  ~TextTool();
  // True with the written file in locator; settings take the run's values
  // only then.
  bool TextToolRun(TextToolSettings& settings, Atlas::FS_Locator& locator);
  UI_GlypharDialog& Dialog() { return *dialog_; }

 private:
  std::unique_ptr<UI_GlypharDialog> dialog_;
};

// Does nothing once set up.  A failing step releases what it made and
// raises; the next call tries again.
void TextToolSetup();
bool TextToolIsSetUp();
// Runs the tool with the saved settings (after the set-up).
bool TextToolCommand(Atlas::FS_Locator& locator);
void TextToolTeardown();
// The saved settings while set up; null otherwise.
TextToolSettings* TextToolSavedSettings();

// The counted start and stop of the tool's services: the translators, the
// display, the error reasons.
void GlypharToolSetup();
void GlypharToolShutdown();

// "Sorry, the text could not be processed because <reason>." for the
// exception's exact type; shown modally.
std::string TextToolErrorText(const std::exception_ptr& error);
void TextToolErrorMessage(const std::exception_ptr& error);

// Writes the source as a FACT file: into a temporary file beside the chosen
// one, renamed over it only when the export succeeded; on failure the
// temporary file is removed, a file of the chosen name is left as it was,
// and the failure is raised again.
void TextToolSaveFact(BabelLib::Bab_ExportSource& source, const Atlas::FS_Locator& locator);

// Where the start-up status text goes (the program's splash); none by
// default.
void TextToolSetStatusSink(void (*sink)(const char* text));

// Installs the tool as the import command's text tool.
void TextTool_Install();

}  // namespace Glyphar
