#pragma once
// A fixture scene written to a scratch file in one of its forms and read
// back through the kit, as the scene import reads files.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "animator/interchange/fbx/kit/fbx_kit.h"
#include "base/fbx/tests/support/fbx_fixtures.h"
#include "base/tests/scratch_folder.h"

namespace Atlas::FbxTest {

class KitSceneFile {
 public:
  // The file's path, written in the form.
  std::string Write(const SceneSpec& s, FileForm f = {7400, Form::kBinaryCompressed}, const char* name = "scene.fbx") {
    const std::vector<std::uint8_t> bytes = WriteFile(s, f);
    folder_.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    return folder_.Path(name);
  }

  KFbxScene& Load(const SceneSpec& s, FileForm f = {7400, Form::kBinaryCompressed}) {
    const std::string path = Write(s, f);
    KFbxScene* scene = manager_->CreateScene();
    KFbxImporter* importer = manager_->CreateImporter();
    EXPECT_TRUE(importer->Initialize(path.c_str()));
    EXPECT_TRUE(importer->Import(*scene));
    manager_->DestroyImporter(importer);
    return *scene;
  }

  // The first node of the name, depth first; null when there is none.
  static KFbxNode* Find(KFbxNode* node, const std::string& name) {
    if (!node) return nullptr;
    if (name == node->GetName()) return node;
    for (int i = 0; i < node->GetChildCount(); ++i)
      if (KFbxNode* found = Find(node->GetChild(i), name)) return found;
    return nullptr;
  }
  static KFbxNode& Named(KFbxScene& scene, const std::string& name) {
    KFbxNode* n = Find(scene.GetRootNode(), name);
    if (!n) throw std::runtime_error("no node " + name);
    return *n;
  }

  ScratchFolder& Folder() { return folder_; }
  KFbxSdkManager& Manager() { return *manager_; }

 private:
  ScratchFolder folder_;
  std::unique_ptr<KFbxSdkManager> manager_ = KFbxSdkManager::Create();
};

}  // namespace Atlas::FbxTest
