#pragma once
// A started scene with the program's camera, light, effector and world
// kinds, the alerts kept, the program's resources open, and fixture scenes
// read through the kit into the import state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/files/tests/recording_feedback.h"
#include "animator/interchange/fbx/import/fbx_import_state.h"
#include "animator/interchange/fbx/kit/tests/support/kit_scene_file.h"
#include "animator/scene/tests/scene_test_support.h"

struct Channel;
class FWHeadlessWindowSystem;

class FbxImportTest : public scene_test::SceneTest {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The scene read into the state with every option of a fresh dialog on.
  Atlas::KFbxScene& Load(const Atlas::FbxTest::SceneSpec& spec);

 public:
  static Element* Named(const char* name);
  static int CountOfKind(int kind);
  static Channel* ChannelOf(Element* e, std::int32_t id);
  // Key n's value (keys count from 1; 0 the constant; component 0-2 of a
  // vector), and the number of keys.
  static double KeyValue(Element* e, std::int32_t id, std::int32_t n, int component = 0);
  static double ConstantValue(Element* e, std::int32_t id, int component = 0) { return KeyValue(e, id, 0, component); }
  static int KeyCount(Element* e, std::int32_t id);
  static double KeyTime(Element* e, std::int32_t id, std::int32_t n);


 protected:
  // Keys typed ahead for the next modal dialog.
  void Press(std::uint16_t key);

  Atlas::FbxTest::KitSceneFile file_;
  FWHeadlessWindowSystem* ws_ = nullptr;
  FbxImportState state_;
  RecordingFeedback feedback_;
  static inline int resources_ = 0;
};
