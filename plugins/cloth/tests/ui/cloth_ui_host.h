#pragma once
// What the cloth dialog's tests add to the kit's UI test host: the host's
// directory and file references and file streams over the real file system
// (the test's own home), host memory from the heap, the controls of a
// settings layout, and a scene of named child objects for the tag.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "plugins/cloth/tests/frames_only_file.h"
#include "plugins/cloth/veltrix_tag.h"
#include "plugins/kit/ui/bindings.h"
#include "plugins/kit/ui/tests/ui_test_host.h"

namespace cloth_ui_test {

namespace fs = std::filesystem;

// An edit text's label (its title in the host), apart from its text.
std::string LabelOf(std::int32_t id);

// Host references made and not yet destroyed.
int LiveDirectoryRefs();
int LiveFileRefs();
int OpenStreams();

// The folder the data folders stand in ("Veltrix Files" of the per-user
// plug-in folder).
fs::path DataFoldersRoot();

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes);

class ClothUiTest : public ::testing::Test {
 public:
  // Host memory from the heap while it lives.
  struct ScopedHooks {
    ScopedHooks();
    ~ScopedHooks();
  };

 protected:
  ClothUiTest();
  ~ClothUiTest() override;

  // The settings layout's controls, ids and host kinds as the resource file
  // has them; the list (3) and the role popup (4) at the given bounds.
  void AddSettingsLayout();
  // Child objects with these names, one row each, all of role none.
  void AddRows(const std::vector<std::string>& names);
  TestControl& Item(std::int32_t id);
  // The user clicking the list's control at a dialog point.
  void ClickList(std::int32_t h, std::int32_t v);
  // The boxes and the rename window the dialog opens, answered in turn:
  // the rename window takes the typed name, a box records its "^0" text.
  struct Answer {
    bool ok;
    std::string typed;
  };
  void AnswerNested(std::vector<Answer> answers);
  std::vector<std::string> alerts;

  ScopedHooks hooks;
  TestHost host;
  CVeltrixTag* tag = nullptr;
  TW_Rect listBounds{16, 40, 236, 200};
};

}  // namespace cloth_ui_test
