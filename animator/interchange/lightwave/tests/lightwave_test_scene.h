#pragma once
// A scene with effectors for the reader's tests, and scene texts read
// through the reader as the import reads them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animator/interchange/lightwave/lightwave_scene_reader.h"
#include "animator/scene/tests/scene_test_support.h"

class LightWaveSceneTest : public scene_test::SceneTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  struct Result {
    bool ok = false;
    std::int32_t code = 0;  // of a LightWaveImportException
    std::int32_t line = 0;
  };
  // Reads the text; the state keeps what was read.
  Result Read(const std::string& text);
  // Line ends of the text ("\n") turned into the given ones.
  static std::string WithLineEnds(const std::string& text, const std::string& end);

  // An empty scene and state again.
  void Fresh();
  static Element* Named(const char* name);
  static std::string NameOf(const Element* e);
  static Channel* ChannelOf(Element* e, std::int32_t id);

  LightWaveImportState& State() { return *state_; }

 private:
  std::unique_ptr<LightWaveImportState> state_;
};
