// pluginrun's scene: child groups read from OBJ files under the plug-in's
// element, the project's frame range and its playback, and the renderer's
// answer to 'CREA'.
#include "animator/plugin_host/tools/pluginrun/pluginrun_scene.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "animator/channels/curves/project_time.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/plugin_host/group_plugin_services.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_instance_calls.h"
#include "animator/plugin_host/plugin_notices.h"
#include "animator/scene/display_mesh_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_name.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "base/fw_string.h"
#include "base/object_list.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "plugins/abi/plugin_records.h"

namespace {

using Fxyz3 = CVertexListVec<Fxyz>;

// "v x y z" and "f a b c [d]" (1-based, "a/t/n" forms read as a); anything
// else is skipped.  False with a message for a face OBJ could not mean.
bool ReadObj(const std::string& file, GroupDisplayMesh& mesh, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot read " + file;
    return false;
  }
  mesh.vertices = std::make_unique<Fxyz3>();
  mesh.faceSet = std::make_unique<PolygonSet>();
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "v") {
      double p[3];
      if (!(words >> p[0] >> p[1] >> p[2])) {
        error = file + ":" + std::to_string(number) + ": no vertex";
        return false;
      }
      mesh.vertices->PushBack(p);
    } else if (kind == "f") {
      std::int32_t indices[4];
      std::int32_t count = 0;
      for (std::string corner; words >> corner;) {
        long n = 0;
        if (count == 4 || std::sscanf(corner.c_str(), "%ld", &n) != 1 || n < 1 || n > mesh.vertices->Count()) {
          error = file + ":" + std::to_string(number) + ": no face of 1 to 4 corners the vertices above name";
          return false;
        }
        indices[count++] = std::int32_t(n - 1);
      }
      if (count == 0) {
        error = file + ":" + std::to_string(number) + ": a face without corners";
        return false;
      }
      PolygonSetAddPolygonIndices(mesh.faceSet.get(), indices, count, {255, 255, 255, 255});
    }
  }
  mesh.heldParts |= kMeshHoldsVertices | kMeshHoldsFaceSet;
  return true;
}

std::uint32_t gHostKind = kHostKindAnimator;

std::int32_t AnswerAsHost(std::uint32_t code, std::uint32_t size, void* block) {
  const std::int32_t answer = PlugInHostCallbackModel(code, size, block);
  if (code == kHost_CREA && answer == 0) static_cast<HostCreatorBlock*>(block)->kind = gHostKind;
  return answer;
}

}  // namespace

PluginRunScene::~PluginRunScene() { Clear(); }

bool PluginRunScene::AddChild(const std::string& name, const std::string& objFile, std::string& error) {
  DisplayMeshServices* meshes = DisplayMeshes::Get();
  if (!meshes) {
    error = "no display meshes";
    return false;
  }
  GroupDisplayMesh* mesh = meshes->GroupDisplayMesh_New();
  if (!ReadObj(objFile, *mesh, error)) return false;
  auto child = std::make_unique<GroupElement>();
  Element_InitFull(child.get(), kKindGroup);
  CountedName_FromString(FWStr<31>(name.c_str()), child->name);
  Group_SetModel(child.get(), mesh);
  children_.push_back(std::move(child));
  return true;
}

void PluginRunScene::Link(Element* element) {
  if (children_.empty()) return;
  element_ = element;
  Element_AddToScene(element);
  for (const auto& child : children_) {
    // Insertion clears an element's links: the parent is set after.
    Element_AddToScene(child.get());
    Atlas::ObjectNodeSetParent(child.get(), element);
    FWStr<31> name;
    CountedName_ToString(child->name, name);
    std::printf("child %s %d\n", name.CString(), child->id);
  }
  std::fflush(stdout);
  GroupEnumeration::Install(this);
}

std::int32_t PluginRunScene::Count(Element* group) {
  return group == element_ ? std::int32_t(children_.size()) : 0;
}

Element* PluginRunScene::Nth(Element* group, std::int32_t n) {
  return group == element_ && n >= 1 && n <= Count(group) ? children_[std::size_t(n - 1)].get() : nullptr;
}

void PluginRunScene::Clear() {
  if (GroupEnumeration::Get() == this) GroupEnumeration::Install(nullptr);
  for (const auto& child : children_) {
    ElementList_Remove(child.get());
    Group_SetModel(child.get(), nullptr);
  }
  children_.clear();
  if (element_) ElementList_Remove(element_);
  element_ = nullptr;
}

bool PluginRunScene::SetRange(const char* text) {
  int first = 0, last = 0, end = 0;
  if (std::sscanf(text, "%6d-%6d%n", &first, &last, &end) != 2 || text[end] != 0 || first < 0 || last < first)
    return false;
  first_ = first;
  last_ = last;
  gProjectTime.framesPerSecond = 24;
  gProjectTime.rangeFirst = first + 1;
  gProjectTime.rangeLast = last + 1;
  return true;
}

void PluginRunScene::Notice(PlugInInstance* instance, std::int32_t mode, std::int32_t frame) {
  PlugInNoticeRecord record{};
  record.version = kPlugInNoticeVersion;
  record.mode = mode;
  record.frame = frame;
  record.frameDuration = 1 / gProjectTime.framesPerSecond;
  record.time = frame * record.frameDuration;
  PlugInCallPlugInInfo(record, instance);
}

bool PluginRunScene::Play(PlugInInstance* instance, const std::function<bool()>& generate) {
  bool good = true;
  for (std::int32_t frame = first_; frame <= last_; ++frame) {
    gProjectTime.currentFrame = frame + 1;
    gProjectTime.currentTime = frame / gProjectTime.framesPerSecond;
    // As the preview plays: the frame's time-record pass, then the model at
    // that frame, built anew.
    Notice(instance, kNoticeModeTimeRecord, frame);
    HostResetBlock reset{};
    reset.refcon = instance;
    PlugInHostCallbackModel(kHost_RSET, sizeof reset, &reset);
    instance->stateFlags |= 1u << kPlugInTransformsStale;
    good = PlugInCallSetModel(instance, frame + 1, gProjectTime.currentTime) && good;
    good = generate() && good;
    // Between frames the program's loop runs: windows paint, clicks land.
    for (int guard = 0; guard < 10000; ++guard) {
      FWEvent event;
      PumpMessageNonBlocking(&event);
      if (event.kind == kNoEvent) break;
      FWGetEventDispatcher()->Dispatch(&event);
    }
  }
  return good;
}

HostCallbackProc PluginRunScene::ModelCallback(bool renderer) {
  gHostKind = renderer ? kHostKindRenderer : kHostKindAnimator;
  return AnswerAsHost;
}
