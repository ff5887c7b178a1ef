#pragma once
// The import dialogs' tests: the headless window system, the program's
// resources, a scratch preset folder and an AskForName double.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "animator/dialogs/ask_for_name_services.h"
#include "animator/translators/bab_modules.h"

class FWHeadlessWindowSystem;

// Answers the names given in order; false when none is left.
class ScriptedNames : public AskForNameServices {
 public:
  bool AskForName(std::string& name, std::int32_t maximum) override;
  std::vector<std::string> answers;
  std::vector<std::string> proposals;
};

// A format module that reads nothing, for the registry and the options.
class NullImporter : public BabelLib::Bab_Importer {
 public:
  std::uint32_t GetFormatCode() const override;
  const char* GetExtensions() const override { return "obj"; }
  const char* GetDescription() const override { return "Test meshes"; }
  bool Probe(Atlas::Strm_Stream&) override { return true; }
  void Import(BabelLib::Bab_ImportTarget&, Atlas::Strm_Stream&, ImportOptions&) override {}
  std::unique_ptr<BabelLib::Bab_Importer> Clone() const override { return std::make_unique<NullImporter>(); }
};

class ImportDialogsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  void Press(std::uint16_t key);
  // The user's preset folder of "obj", made.
  std::filesystem::path PresetFolder();
  static std::string Read(const std::filesystem::path& file);
  static void Write(const std::filesystem::path& file, const std::string& text);
  // Runs the check with the folder closed to writing (as root: in a child
  // process that gives up root, for whom the folder is read-only); the
  // check answers whether everything it looked at held.
  static void ExpectWithReadOnlyFolder(const std::filesystem::path& folder, const std::function<bool()>& check);
  // Whether the key typed ahead was taken (by an alert), the rest of the
  // typed keys dropped.
  bool KeyTaken();

  FWHeadlessWindowSystem* ws = nullptr;
  ScriptedNames names;
  static inline int resources_ = 0;
};
