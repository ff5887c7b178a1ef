/*
 * Lets a scene read that has already changed the open project be taken back. Constructing
 * LightWaveReadChanges records the project time, the default image output and the last glow layer.
 * During the read, the LightWaveKeep functions add restoring steps to state.takeBack, and TakeBack
 * removes the items read, puts the recorded values back and runs those steps. A keep call must
 * come before the first change to its element, because it saves what it finds at that moment and
 * later calls for the same thing are ignored.
 */
#include "animator/interchange/lightwave/lightwave_read_changes.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/curves/project_time.h"
#include "animator/elements/records/camera_record.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/world_record.h"
#include "animator/shell/glow_layers.h"

namespace {

// The curves of an element's channels, copied aside and copied back.
class ChannelCurves {
 public:
  // Folders are passed over, and a channel whose copy cannot be created is left out, so Restore
  // does not touch it. The live channels are held by plain pointer and must still exist when
  // Restore runs.
  explicit ChannelCurves(Element* element) {
    for (Channel* c = Element_GetChannels(element); c; c = Channel_Next(c)) {
      if (c->valueKind == ChannelFolder) continue;
      ChannelDeclaration d;
      d.valueKind = c->valueKind;
      d.id = c->id;
      d.flags = ChannelCreateUnlockedBit;
      d.speedOn = 1;
      if (Channel* copy = Channel_Create(d)) {
        Channel_CopyCurve(c, copy);
        copies_.emplace_back(c, copy);
      }
    }
  }
  ~ChannelCurves() {
    for (auto& entry : copies_) Channel_Free(entry.second);
  }
  // The destructor frees the copied channels, so a second owner would free them twice.
  ChannelCurves(const ChannelCurves&) = delete;
  ChannelCurves& operator=(const ChannelCurves&) = delete;
  void Restore() const {
    for (const auto& [live, copy] : copies_) Channel_CopyCurve(copy, live);
  }

 private:
  std::vector<std::pair<Channel*, Channel*>> copies_;
};

// True the first time for the element and what is kept of it.
bool FirstKeep(LightWaveImportState& state, Element* element, int what) {
  // The state's own camera is refused, as is null. The number separates what is kept: one world
  // can have an entry for its curves (0) and one for its fields (1), but a second request for
  // either returns false, since it would save values the read may already have changed.
  if (!element || element == state.camera) return false;
  const std::pair<const void*, int> key{element, what};
  if (std::find(state.kept.begin(), state.kept.end(), key) != state.kept.end()) return false;
  state.kept.push_back(key);
  return true;
}

GlowLayer* LastGlowLayer() {
  GlowLayer* head = GlowLayers_Head();
  return head ? static_cast<GlowLayer*>(Atlas::ObjectNodeLast(head)) : nullptr;
}

}  // namespace

void LightWaveKeepCurves(LightWaveImportState& state, Element* element) {
  if (!FirstKeep(state, element, 0)) return;
  // The step shares ownership of the copies, which keeps them alive after this function returns
  // and frees them when the step is dropped.
  auto curves = std::make_shared<ChannelCurves>(element);
  state.takeBack.push_back([curves] { curves->Restore(); });
}

void LightWaveKeepWorldFields(LightWaveImportState& state, Element* world) {
  if (!FirstKeep(state, world, 1)) return;
  auto* w = static_cast<WorldElement*>(world);
  // The fields are captured by value now, but the world by pointer, so it must outlive the step.
  state.takeBack.push_back([w, options = w->optionWord, type = w->fogType, source = w->fogColourSource] {
    w->optionWord = options;
    w->fogType = type;
    w->fogColourSource = source;
  });
}

void LightWaveKeepCameraFields(LightWaveImportState& state, Element* camera) {
  if (!FirstKeep(state, camera, 2)) return;
  auto* c = static_cast<CameraElement*>(camera);
  state.takeBack.push_back([c, bits = c->renderOptionBits] { c->renderOptionBits = bits; });
}

struct LightWaveReadChanges::Before {
  // Time and glow layer are taken as this is constructed and the output in the constructor below,
  // so the object has to exist before reading starts.
  ProjectTime time = gProjectTime;
  ImageOutputSpec output;
  GlowLayer* lastGlow = LastGlowLayer();
};

LightWaveReadChanges::LightWaveReadChanges() : before_(std::make_unique<Before>()) {
  GetDefaultImageOutputSpec(&before_->output);
}

// Defined here, where Before is complete, as unique_ptr needs for deleting it. Destruction alone
// restores nothing.
LightWaveReadChanges::~LightWaveReadChanges() = default;

void LightWaveReadChanges::TakeBack(LightWaveImportState& state) {
  // Nothing is below the items yet: the models and bones come after the read.
  for (const LightWaveItem& item : state.items)
    if (item.element) Element_RemoveFromScene(item.element, false);
  gProjectTime = before_->time;
  SetDefaultImageOutputSpec(before_->output);
  // Layers up to the recorded one stay; those added after it during the read go.
  GlowLayers_FreeAfter(before_->lastGlow);
  // Newest first, so the oldest saved state is the one that remains. Clearing the list afterwards
  // keeps the steps from running twice.
  for (auto restore = state.takeBack.rbegin(); restore != state.takeBack.rend(); ++restore) (*restore)();
  state.takeBack.clear();
}
