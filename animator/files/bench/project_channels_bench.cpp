// Saving and opening a project whose animation is 200 channels of 500 keys
// each (TCB keys whose values vary, so the runs stay short): the whole file
// written to disk and read back through the container, the element list
// and the channel list FORMs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "animator/channels/channel.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/element_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_reader.h"
#include "animator/files/project_state.h"
#include "animator/files/project_writer.h"
#include "animator/scene/bench/plain_effectors.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/scene_start.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"

namespace {

// 200 channels of 500 keys make 100,000 keys in the one effector that is saved.
constexpr int kChannels = 200;
constexpr int kKeys = 500;

// One effector list FORM whose elements carry their channels.
void RegisterEffectors() {
  const Atlas::FourCC list = Atlas::MakeFourCC("afcl"), element = Atlas::MakeFourCC("afct");
  // Both callbacks capture by value: they run after this function has returned, when `list` and
  // `element` are gone. Writer and reader have to agree on the element's FORM type, so both take
  // it from the same variable.
  ProjectForms_Register(
      list,
      [=](Atlas::Strm_Stream& s) {
        WriteElementList(s, kKindEffector, list, nullptr, [=](Atlas::Strm_Stream& out, Element* e) {
          FormScope form(out, element);
          WriteCommonChunks(out, e);
          WriteChannelList(out, e);
          form.Complete();
        });
      },
      [=](Atlas::Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
        ReadElementList(s, size, kKindEffector, element, [&](Atlas::Strm_Stream& b, std::uint32_t n, Element* e) {
          // The state is made anew for an element, so that nothing one element's chunks leave in
          // it reaches the next. The channel list has no case of its own here: it goes to
          // ReadCommonChunk like the other chunks.
          CommonChunkState state;
          WalkChunks(b, n, [&](const ProjectChunk& c, Atlas::Strm_Stream& body) {
            ReadCommonChunk(c, body, e, context.version, state);
          });
        });
      });
}

void AddAnimatedEffector() {
  Element* e = Element_Create(kKindEffector);
  Element_AddToScene(e);
  Channel* head = nullptr;
  for (int c = 0; c < kChannels; ++c) {
    ChannelDeclaration d;
    d.valueKind = ChannelScalar;
    // The ids run 2000, 2010 and so on to 3990, so no two channels of the element share one.
    d.id = 2000 + 10 * c;
    d.interpolation = CurveTCB;
    d.element = e;
    d.nameIndex = 1;
    Channel* channel = Channel_Create(d);
    CurveBlock* curve = &Channel_ScalarPart(channel)->valueCurve;
    for (int k = 0; k < kKeys; ++k) {
      // The value is (k % 7) * 0.5, from 0 to 3 in steps of 0.5, and the keys lie 1/30 apart. Key
      // 8 has value 0.5 at time 8/30 and tension 2. Value and tension repeat together after 21
      // keys.
      CurveKey* key = Key_Create(k % 7 * 0.5, k / 30.0, CurveTCB);
      key->tension = float(k % 3);
      Curve_AppendKey(curve, key);
    }
    head = ChannelList_Append(head, channel, nullptr);
  }
  // The list grows through `head` and is handed to the element once, when it is complete.
  Element_SetChannels(e, head);
  Channel_ResetRefCounts(head);
}

// The kind table holds the address of `routines`, so the destructor clears that entry before the
// member goes.
struct Scene {
  PlainEffectors routines;
  Atlas::FS_Locator file;
  Scene() {
    Scene_Start();
    Element_ResetRegistry();
    Element_RegisterKind(kKindEffector);
    Element_SetKindRoutines(kKindEffector, &routines);
    RegisterEffectors();
    const auto path = std::filesystem::temp_directory_path() / ("channels-" + std::to_string(::getpid()) + ".prj");
    file = Atlas::FS_Locator(path.c_str());
  }
  ~Scene() {
    // The elements go first, while the routines of their kind are still installed and their kind
    // is still registered.
    ElementList_DeleteAll();
    Element_SetKindRoutines(kKindEffector, nullptr);
    Element_ResetRegistry();
    ProjectForms_Reset();
    std::filesystem::remove(file.PathString());
    Scene_Stop();
  }
  void Save() {
    Atlas::Strm_FileStream s(file, Atlas::kStrmWrite);
    WriteProjectNamed(s, FWStr<15>("bench.prj"));
    // Flushed before the stream goes out of scope, so the time of a save includes handing over the
    // buffered bytes.
    s.Flush();
  }
};

void BM_SaveProject(benchmark::State& state) {
  Scene scene;
  AddAnimatedEffector();
  for (auto _ : state) scene.Save();
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_OpenProject(benchmark::State& state) {
  Scene scene;
  AddAnimatedEffector();
  scene.Save();
  // The scene is emptied after the one save, so that the first read, like the later ones, starts
  // with no elements.
  ElementList_DeleteAll();
  for (auto _ : state) {
    if (ReadProject(scene.file) != kProjectReadComplete) state.SkipWithError("the project did not read");
    // Clearing what was just read is left out of the time; without it the elements would pile up
    // from one iteration to the next.
    state.PauseTiming();
    ElementList_DeleteAll();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

}  // namespace
