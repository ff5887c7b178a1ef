#pragma once
// The missing-file check's scene: search folders in a scratch folder, the
// verify-file dialog answered by a double that records what it was asked,
// and model files, sounds and plug-ins made for the test and freed after.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animator/dialogs/verify_file_services.h"
#include "animator/handoff/missing_files.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/sound_element_record.h"
#include "animator/shell/search_paths.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/change_queue.h"
#include "record_test_support.h"
#include "writer_test_support.h"

namespace missing_files_test {

namespace fs = std::filesystem;
using handoff_test::Loc;

// Whether the code waits in the change queue; the queue is emptied.
inline bool Posted(std::int32_t code) {
  bool posted = false;
  ChangeMessage m;
  while (ChangeQueue_TakeNext(&m)) posted = posted || m.code == code;
  return posted;
}

class VerifyDouble : public VerifyFileServices {
 public:
  VerifyFileResult VerifyFile(const FWString& prompt, const FWString& secondText, std::int32_t mode,
                              const Atlas::FS_Locator& missing, Atlas::FS_Locator& out) override {
    asked.push_back(missing.Leaf().CString());
    // A check that asks on and on is a fault, not a long test.
    if (asked.size() > 50) return kVerifyCancel;
    prompts.push_back(std::string(prompt.CString()) + "|" + secondText.CString());
    modes.push_back(mode);
    if (!script.empty()) {
      const auto [result, file] = script.front();
      script.erase(script.begin());
      if (result == kVerifyLocated) out = file;
      return result;
    }
    if (answer == kVerifyLocated) out = located;
    return answer;
  }
  // Answers given in turn before `answer`.
  std::vector<std::pair<VerifyFileResult, Atlas::FS_Locator>> script;
  std::vector<std::int32_t> modes;
  VerifyFileResult answer = kVerifySkip;
  Atlas::FS_Locator located;
  std::vector<std::string> asked, prompts;
};

class MissingFilesTest : public handoff_test::RecordTest {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    kept_ = SearchPaths_Global();
    for (const char* f : {"search", "other", "etc", "moved"}) fs::create_directories(Scratch() + f);
    SearchPathEntry entry;
    entry.folder = Loc(Scratch() + "search");
    SearchPaths_Global().Entries(kSearchObjects) = {entry};
    VerifyFiles::Install(&dialog_);
  }
  void TearDown() override {
    for (Element* m : models_) {
      ElementList_Remove(m);
      ModelFile_Free(m);
    }
    for (PlugInInstance* p : plugIns_) {
      PlugInListRemove(p);
      PlugInInstanceFree(p, false);
    }
    for (SoundElement* sound : sounds_) {
      ElementList_Remove(sound);
      delete sound;
    }
    VerifyFiles::Install(nullptr);
    SearchPaths_Global() = kept_;
    RecordTest::TearDown();
  }
  void Touch(const std::string& relative) { std::ofstream(Scratch() + relative) << "x"; }
  // The least file that is an object file: an empty FORM '3DFL'.
  void ObjectFile(const std::string& relative) {
    std::ofstream(Scratch() + relative, std::ios::binary).write("FORM\0\0\0\x04" "3DFL", 12);
  }
  MissingFileCheck Check() {
    MissingFileCheck check;
    check.BeginPass(kSearchObjects, Atlas::FS_Locator(), {4, 11, 1});
    return check;
  }

  Element* Model(const std::string& path) {
    Element* m = ModelFile_Create();
    const Atlas::FS_Locator file = Loc(path);
    ModelFile_SetFileSpec(m, &file);
    Element_AddToScene(m);
    models_.push_back(m);
    return m;
  }

  SoundElement* Sound(const std::string& path) {
    Element_RegisterKind(kKindSound);
    auto* sound = new SoundElement;
    if (ElementKind_StorageClass(kKindSound) == kStorageFull) Element_InitFull(sound, kKindSound);
    else Element_InitLight(sound, kKindSound);
    sound->file = Loc(path);
    Element_AddToScene(sound);
    sounds_.push_back(sound);
    return sound;
  }

  PlugInInstance* PlugIn(const std::string& path, Atlas::FourCC type) {
    PlugInInstance* p = PlugInInstanceNew(kPlugInKindNone, Loc(path, type), 0, nullptr, nullptr, 0, nullptr, 0);
    PlugInListInsertAfter(nullptr, p);
    plugIns_.push_back(p);
    return p;
  }

  SearchPaths kept_;
  VerifyDouble dialog_;
  std::vector<PlugInInstance*> plugIns_;
  std::vector<Element*> models_;
  std::vector<SoundElement*> sounds_;
};

}  // namespace missing_files_test
