/*
 * Runs the text tool from set-up to saved file. Set-up starts the shared services and makes one
 * dialog and one settings record, which stay until the teardown. A run takes a copy of the
 * settings through the dialog, turns the text into outlines and then parts, and exports those to a
 * file. Only a finished save copies the settings and the location back to the caller; a failure
 * ends in a message and a false result.
 */
#include "animator/text3d/text_tool.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <typeindex>

#include "animator/text3d/bevel_offset_ring.h"
#include "animator/text3d/exp_exporter.h"
#include "animator/text3d/fnt_font.h"
#include "animator/text3d/text_model.h"
#include "animator/text3d/text_tool_services.h"
#include "animator/text3d/ui_glyphar_dialog.h"
#include "animator/translators/fm_fact_exporter.h"
#include "animator/translators/translator_registry.h"
#include "base/files/strm_file_stream.h"
#include "base/fw_string.h"
#include "framework/dependable.h"
#include "framework/file_dialogs.h"
#include "framework/user_msg.h"

namespace Glyphar {

namespace {

constexpr int kStatusList = 25127, kStatusItem = 2;
constexpr std::int32_t kTextSize = 100;
constexpr std::uint32_t kFactType = 0x46414354;  // 'FACT'

void (*gStatusSink)(const char*) = nullptr;

void ShowStatus(const char* text) {
  if (gStatusSink) gStatusSink(text);
}

// The tool's state for the program run.
struct ToolState {
  bool setUp = false;
  std::unique_ptr<TextTool> tool;
  std::unique_ptr<TextToolSettings> saved;
};
ToolState& State() {
  static ToolState state;
  return state;
}

int gServiceUsers = 0;
std::map<std::type_index, const char*>& Reasons() {
  static std::map<std::type_index, const char*> reasons;
  return reasons;
}

// The class a caught exception was thrown as.
std::type_index TypeOf(const std::exception_ptr& error) {
  // Catching by reference keeps the thrown class, so typeid gives the derived type and not the
  // base named in the handler. An exception outside both families maps to void, which has no row
  // in the reason table. The pointer must hold an exception, since rethrowing a null one is
  // undefined.
  try {
    std::rethrow_exception(error);
  } catch (const Mod_ExceptionX& e) {
    return typeid(e);
  } catch (const Bvl_ExceptionX& e) {
    return typeid(e);
  } catch (...) {
    return typeid(void);
  }
}

class InstalledTextTool : public TextToolServices {
 public:
  bool TextToolCommand(Atlas::FS_Locator& objectFile) override {
    TextToolSetup();
    // The qualified name is needed: inside this class the plain name would find this member and
    // call itself.
    return Glyphar::TextToolCommand(objectFile);
  }
};

}  // namespace

void TextToolSetStatusSink(void (*sink)(const char*)) { gStatusSink = sink; }

void GlypharToolSetup() {
  // The count rises before the start so that a nested call returns at once; a failed start takes
  // it back, and the next call starts afresh.
  if (gServiceUsers++ > 0) return;
  try {
    BabelLib::TranslatorStartup();
    try {
      Fnt_StartDisplay();
    } catch (...) {
      BabelLib::TranslatorShutdown();
      throw;
    }
  } catch (...) {
    --gServiceUsers;
    throw;
  }
  Reasons() = {
      {typeid(Mod_SelfIntersectingX), "one or more characters generated self-intersecting curves"},
      {typeid(Mod_InvalidCurvesX), "one or more characters generated invalid curves"},
      {typeid(Mod_CantTriangulateX), "the resulting polygons could not be triangulated"},
      {typeid(Bvl_DegenerateBevelX), "the beveling process resulted in degenerate polygon"},
  };
}

void GlypharToolShutdown() {
  // Two set-ups need two shutdowns before anything stops. A call with the count at 0 returns
  // without taking it below.
  if (gServiceUsers == 0 || --gServiceUsers > 0) return;
  Reasons().clear();
  Fnt_StopDisplay();
  BabelLib::TranslatorShutdown();
}

void TextToolSetup() {
  ToolState& state = State();
  if (state.setUp) return;
  FWStr<255> status;
  status.SetFromStringList(kStatusList, kStatusItem);
  ShowStatus(status.CString());
  try {
    GlypharToolSetup();
    try {
      state.tool = std::make_unique<TextTool>();
      state.saved = std::make_unique<TextToolSettings>();
    } catch (...) {
      // The tool goes before the services it was made under are stopped, the reverse of the order
      // above.
      state.tool.reset();
      GlypharToolShutdown();
      throw;
    }
  } catch (...) {
    ShowStatus("");
    throw;
  }
  state.setUp = true;
  ShowStatus("");
}

bool TextToolIsSetUp() { return State().setUp; }

TextToolSettings* TextToolSavedSettings() { return State().saved.get(); }

bool TextToolCommand(Atlas::FS_Locator& locator) {
  ToolState& state = State();
  if (!state.setUp) return false;
  return state.tool->TextToolRun(*state.saved, locator);
}

void TextToolTeardown() {
  ToolState& state = State();
  if (!state.setUp) return;
  state.tool.reset();
  state.saved.reset();
  GlypharToolShutdown();
  state.setUp = false;
}

std::string TextToolErrorText(const std::exception_ptr& error) {
  const auto row = Reasons().find(TypeOf(error));
  const char* reason = row != Reasons().end() ? row->second : "an error occurred";
  return std::string("Sorry, the text could not be processed because ") + reason + ".";
}

void TextToolErrorMessage(const std::exception_ptr& error) {
  FWUserMsg message("%s", TextToolErrorText(error).c_str());
  message.RunModal();
  Dependable::Changed(&message, kClosingMessage);
}

void TextToolSaveFact(BabelLib::Bab_ExportSource& source, const Atlas::FS_Locator& locator) {
  namespace fs = std::filesystem;
  static std::atomic<unsigned> counter{0};
  const fs::path chosen = locator.PathString();
  // For a chosen ball.fact the first save in a program run writes .ball.fact.1.part in the same
  // folder, so the rename need not cross volumes.
  const fs::path temporary =
      chosen.parent_path() / ("." + chosen.filename().string() + "." + std::to_string(++counter) + ".part");
  try {
    {
      // The inner block closes the stream before the rename, which Windows can refuse for an open
      // file.
      Atlas::Strm_FileStream stream(Atlas::FS_Locator(temporary.string().c_str()), Atlas::kStrmWrite);
      BabelLib::Fm_FactExporter().Export(source, stream);
      stream.Sync();
    }
    fs::rename(temporary, chosen);
  } catch (...) {
    std::error_code ignored;
    // The error_code form reports a failed removal without throwing, so it cannot replace the
    // export's own exception.
    fs::remove(temporary, ignored);
    throw;
  }
}

TextTool::TextTool() : dialog_(std::make_unique<UI_GlypharDialog>()) {}

// Defined here because the header only declares the dialog class, and unique_ptr needs the
// complete type to delete it.
TextTool::~TextTool() = default;

bool TextTool::TextToolRun(TextToolSettings& settings, Atlas::FS_Locator& locator) {
  TextToolSettings working = settings;
  const char* prompt = "Save As FACT file";
  try {
    if (!dialog_->Run(working) || TextCharCount(working.text) == 0) return false;
    Fnt_TextOutline outlines;
    try {
      std::unique_ptr<Fnt_FontPAC> font = Fnt_Font::Create(working.font);
      font->GetOutlines(working.text, kTextSize, outlines);
    } catch (...) {
      throw Fnt_Font::Exception();
    }
    const TextParts parts = BuildTextModel(outlines, working);
    FD_SaveFileDialog save;
    Atlas::FS_Locator chosen = locator;
    if (!save.Run(prompt, kFactType, chosen)) return false;
    Exp_Exporter source(parts, working.grouping, working.text);
    TextToolSaveFact(source, chosen);
    locator = chosen;
    settings = working;
    return true;
  } catch (...) {
    TextToolErrorMessage(std::current_exception());
    return false;
  }
}

void TextTool_Install() {
  // The static object keeps the installed pointer valid after this function returns, and a second
  // call installs the same one.
  static InstalledTextTool tool;
  ::TextTool::Install(&tool);
}

}  // namespace Glyphar
