/*
 * Sets up process-wide state for a test and takes it down again. SetUp registers the element
 * kinds, starts the scene and puts the fixture's own doubles into the service slots; a test then
 * shapes the answers by changing those doubles. Make adds elements to the scene and to elements_,
 * the list that Pass hands on and that TearDown frees. Commands runs a writer on a memory stream
 * and parses the result, and Codes reduces it to a list of names that is easy to compare.
 */
#pragma once
// A scene for the record writers: elements of the registered kinds with real
// channels, every service the writers ask answered by the doubles, the
// program's resources open, and helpers to write and read back frames.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/scene/scene_start.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/tests/channel_test_support.h"
#include "animator/handoff/frame_commands.h"
#include "animator/handoff/frame_values.h"
#include "animator/handoff/group_records.h"
#include "animator/handoff/job_state.h"
#include "animator/handoff/render_layer_output.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/world_record.h"
#include "animator/shell/glow_layers.h"
#include "base/files/resource_file.h"
#include "base/files/strm_memory_stream.h"
#include "base/tests/resource_test_files.h"
#include "control_stream_reader.h"
#include "handoff_test_support.h"
#include "scene_doubles.h"

namespace handoff_test {

class RecordTest : public HandOffTest {
 protected:
  void SetUp() override {
    HandOffTest::SetUp();
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    // A fatal failure here skips the test body, but TearDown still runs, which is why it checks
    // resources_ before closing.
    ASSERT_GT(resources_, 0);
    Element_ResetRegistry();
    for (std::int32_t kind : {16, 13, 1, 4, 22, 5, 3}) Element_RegisterKind(kind);
    Scene_Start();
    // One double can serve several slots: cameras answers for cameras and lights, maps for both
    // map services.
    CameraRender::Install(&cameras);
    LightRender::Install(&cameras);
    GroupRender::Install(&groups);
    MapRender::Install(&maps);
    MapRecords::Install(&maps);
    settings.Install();
    RenderPreferenceSource::Install(&prefs);
    FactRecords::Install(&writers);
    DeformRender::Install(&deformers);
    PlugInRender::Install(&plugIns);
    ModelFiles::Install(&modelFiles);
    RadiosityRender::Install(&radiosity);
    DisplayRender::Install(&display);
    ProjectRender::Install(&project);
    SceneEvaluation::Install(&evaluation);
    BusyCursor::Install(&cancel);
    // Job, pre-pass and blur state lie outside the fixture, so they are cleared before and after a
    // test to keep one test from colouring the next.
    CurrentJobBlur() = JobBlurTiming{};
    ClearJobState();
    ClearPrePassState();
    HandOffJob().tempFolder = Loc(Scratch() + "temp");
    // The folder must exist on disk, since Pass points its temporary and blur locators there.
    std::filesystem::create_directories(Scratch() + "temp");
  }

  void TearDown() override {
    GlowLayers_FreeAll();
    for (Element* e : elements_) {
      ElementList_Remove(e);
      // The channels are freed while the element can still name them, then the pointer is cleared
      // so that deleting the element meets no freed list.
      ChannelList_Free(Element_GetChannels(e));
      Element_SetChannels(e, nullptr);
      Element_SetTextureMaps(e, nullptr);
      // Deletes through the type that Make allocated: GroupElement, WorldElement or plain Element.
      if (GroupElement* g = Group_Record(e))
        delete g;
      else if (Atlas::ObjectNodeKind(e) == kKindWorld)
        delete static_cast<WorldElement*>(e);
      else
        delete e;
    }
    Element_ResetRegistry();
    // The unary plus turns each lambda into a plain function pointer. Lambdas have distinct types,
    // and the braced list needs a single one. The calls run in list order, so Scene_Stop comes
    // last.
    for (auto uninstall : {+[] { CameraRender::Install(nullptr); }, +[] { LightRender::Install(nullptr); }, +[] { GroupRender::Install(nullptr); },
                           +[] { MapRender::Install(nullptr); }, +[] { MapRecords::Install(nullptr); },
                           +[] { FactRecords::Install(nullptr); }, +[] { DeformRender::Install(nullptr); },
                           +[] { PlugInRender::Install(nullptr); }, +[] { ModelFiles::Install(nullptr); },
                           +[] { RadiosityRender::Install(nullptr); }, +[] { DisplayRender::Install(nullptr); },
                           +[] { ProjectRender::Install(nullptr); }, +[] { SceneEvaluation::Install(nullptr); },
                           +[] { BusyCursor::Install(nullptr); }, +[] { Scene_Stop(); }})
      uninstall();
    SetRenderLayerOutput(nullptr);
    SetCurrentRecordPool(nullptr);
    ClearJobState();
    ClearPrePassState();
    CurrentJobBlur() = JobBlurTiming{};
    if (resources_ > 0) CloseResourceFile(resources_);
    HandOffTest::TearDown();
  }

  // An active element of the kind in the scene (a group on its own record).
  Element* Make(int kind) {
    // The allocated type must match the kind, because TearDown picks the type to delete by the
    // same distinction.
    Element* e = kind == kKindGroup ? new GroupElement : kind == kKindWorld ? new WorldElement : new Element;
    if (ElementKind_StorageClass(kind) == kStorageFull) Element_InitFull(e, kind);
    else Element_InitLight(e, kind);
    Element_SetFlagBit2(e, false);
    Element_AddToScene(e);
    Element_SetFlagBit29(e, true);
    // From here on the fixture owns the element; a test must not delete it.
    elements_.push_back(e);
    return e;
  }

  // An active radial light that renders shadow maps.
  Element* ShadowLight() {
    Element* light = Make(kKindLight);
    // The light's settings live in the camera double, keyed by the element, so a test can change
    // them there after this call.
    LightSettings& l = cameras.lights[light];
    l.type = 3;
    l.shadowsOn = true;
    l.shadowKind = 0;
    return light;
  }

  static Channel* Scalar(Element* e, std::int32_t id, double value) {
    return channel_test::AppendChannel(e, ChannelScalar, id, nullptr, &value);
  }
  static Channel* Colour(Element* e, std::int32_t id, Atlas::ColorARGB c) {
    // Spelled out byte by byte, so the channel gets alpha, red, green, blue whatever the layout of
    // the colour struct.
    const std::uint8_t bytes[4] = {c.alpha, c.red, c.green, c.blue};
    return channel_test::AppendChannel(e, ChannelColour, id, nullptr, bytes, CurveLinear, ValueTypeColour);
  }
  // A scalar channel with keys at the times given: animated.
  static Channel* Keyed(Element* e, std::int32_t id, std::initializer_list<std::pair<double, double>> keys) {
    // The channel starts with the constant 0 and then gets its keys; {{0, 1}, {2, 5}} puts 1 at
    // time 0 and 5 at time 2. An empty list leaves the plain constant.
    Channel* c = Scalar(e, id, 0);
    for (const auto& [time, value] : keys) Channel_InsertKey(c, time, ValueTypeDouble, &value);
    return c;
  }

  // A pass of record kind 0 over the scene's elements.
  RenderPass Pass(std::int16_t format = kOutputImage) {
    RenderPass pass;
    ImageOutputSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.formatCode = format;
    // Clears the glow bit alone; the other output flags keep their defaults. A test of glow has to
    // set it again.
    spec.outputFlags &= ~(1u << kOutputGlow);
    // elements_ is passed as it stands now, so make the elements before asking for a pass.
    InitPass(&pass, spec, 0, 0, 0, 7, elements_, 0, 0, 0);
    // Filled in after InitPass, so these paths are the ones that stand in the returned pass.
    pass.locators[kPassOutput] = Loc(Scratch() + "out.img");
    pass.locators[kPassTempFolder] = Loc(Scratch() + "temp");
    pass.locators[kPassBlurImage] = Loc(Scratch() + "temp/BlurTMP");
    return pass;
  }
  RenderPasses Passes(std::int16_t format = kOutputImage) {
    // Four separate passes, so a test can change one without touching the others.
    RenderPasses p{Pass(format), Pass(format), Pass(format), Pass(format)};
    return p;
  }

  // What `write` puts into a fresh stream, read back command by command.
  static std::vector<CommandRecord> Commands(const std::function<void(Atlas::Strm_Stream&)>& write,
                                             std::vector<std::uint8_t>* bytes = nullptr) {
    Atlas::Strm_MemoryStream s;
    write(s);
    std::vector<std::uint8_t> data(s.Data(), s.Data() + s.Size());
    // The reader goes through all the bytes, so write has to emit whole commands and nothing else.
    std::vector<CommandRecord> out = ControlStreamReader(data).ReadAll();
    if (bytes) *bytes = data;
    return out;
  }
  static std::vector<std::string> Codes(const std::vector<CommandRecord>& commands) {
    std::vector<std::string> codes;
    for (const CommandRecord& c : commands) {
      codes.push_back(c.code);
      // A layer is reported as an extra "layr" after its command: GLOW with layerKind 0 gives
      // "GLOW", "layr". A negative layerKind means no layer, and other commands never add the
      // entry.
      if (c.scene.layerKind >= 0 && (c.code == "GLOW" || c.code == "GLOT")) codes.push_back("layr");
    }
    return codes;
  }

  // The service slots hold pointers to these members, so TearDown empties slots before the fixture
  // is destroyed.
  CameraServicesDouble cameras;
  GroupServicesDouble groups;
  MapServicesDouble maps;
  RenderSettingsDouble settings;
  RenderPreferenceDouble prefs;
  FactWritersDouble writers;
  DeformDouble deformers;
  PlugInDouble plugIns;
  ModelFileDouble modelFiles;
  RadiosityDouble radiosity;
  DisplayDouble display;
  ProjectDouble project;
  SceneEvaluationDouble evaluation;
  CancelDouble cancel;
  std::vector<Element*> elements_;

 private:
  // Zero means that no resource file is open.
  int resources_ = 0;
};

}  // namespace handoff_test
