/*
 * Gives each test an empty scene with effectors, deformers and a light double installed, plus an
 * import state of its own. Read runs a text through the line filter, the token file and the scene
 * reader into that state, which the tests then inspect. Fresh replaces both scene and state, so
 * one test can read several texts.
 */
#include "lightwave_test_scene.h"

#include "animator/channels/channel.h"
#include "animator/deformers/deformer_list_services.h"
#include "effector_kind_double.h"
#include "light_kind_double.h"
#include "animator/interchange/lightwave/lightwave_import_exception.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "base/files/strm_memory_stream.h"

void LightWaveSceneTest::SetUp() {
  scene_test::SceneTest::SetUp();
  Effectors_Install();
  // Effectors and groups own deformer contexts.
  Deformers_Install();
  LightKindDouble_Install();
  state_ = std::make_unique<LightWaveImportState>();
}

void LightWaveSceneTest::TearDown() {
  // The state's items point at elements, so it goes before the scene does.
  state_.reset();
  scene_test::SceneTest::TearDown();
  Effectors_Uninstall();
  LightKindDouble_Uninstall();
}

void LightWaveSceneTest::Fresh() {
  state_.reset();
  ElementList_DeleteAll();
  state_ = std::make_unique<LightWaveImportState>();
}

LightWaveSceneTest::Result LightWaveSceneTest::Read(const std::string& text) {
  std::string bytes = text;
  Atlas::Strm_MemoryStream stream(bytes.data(), std::uint32_t(bytes.size()));
  TokenFile tokens(stream);
  auto filter = std::make_unique<LightWaveFilter>();
  // Moving the unique_ptr hands over ownership but leaves the filter at its address, so this
  // reference still serves the reader.
  const LightWaveFilter& f = *filter;
  tokens.SetInputFilter(std::move(filter));
  LightWaveSceneReader reader(tokens, f, *state_, std::uint32_t(bytes.size()));
  Result result;
  try {
    // Other exceptions pass through: a scene cut within its header reaches the test as a
    // TokenException.
    result.ok = reader.Read();
  } catch (const LightWaveImportException& e) {
    result.code = e.code;
    result.line = e.line;
  }
  return result;
}

std::string LightWaveSceneTest::WithLineEnds(const std::string& text, const std::string& end) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += end;
    else
      out += c;
  }
  return out;
}

Element* LightWaveSceneTest::Named(const char* name) {
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (NameOf(e) == name) return e;
  return nullptr;
}

std::string LightWaveSceneTest::NameOf(const Element* e) { return Element_NameString(e).CString(); }

Channel* LightWaveSceneTest::ChannelOf(Element* e, std::int32_t id) {
  return Channel_FindById(Element_GetChannels(e), id);
}
