#include "animator/plugin_host/plugin_host_slot.h"
#include "animator/plugin_host/shader_parameters.h"

#include "animator/plugin_host/plugin_flare_services.h"
#include "animator/scene/plugin_host_services.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_instance_calls.h"
#include "animator/plugin_host/plugin_notices.h"
#include "animator/plugin_host/plugin_render_services.h"
#include "animator/plugin_host/plugin_update_services.h"
#include "animator/scene/group_element.h"

#include <cstring>

namespace {

class PlugInHostSlot final : public PluginHostServices {
 public:
  void PluginHost_NotifyElement(Element* element, Element* second, std::int32_t event) override {
    ::PluginHost_NotifyElement(element, second, event);
  }
  void PlugInNotifySelection(Element* element, bool selected) override { ::PlugInNotifySelection(element, selected); }
  void PlugInCollectSolved(const DependencyList& solved) override { ::PlugInCollectSolved(solved); }
  // The frame context of an evaluation belongs to the evaluation manager,
  // which this host does not run yet.
  void PlugIn_BeginFrame(const ChannelTiming*) override {}
  void PlugIn_FinishFrame() override {}
  void PlugIn_EnterSolve(const DependencyList&) override {}
  void PlugIn_LeaveSolve() override {}

  void PlugInLoadChannels(PlugInInstance* instance) override {
    if (instance) ::PlugInLoadChannels(instance);
  }
  PlugInInstance* PlugInInstance_Copy(PlugInInstance* source, Element* newOwner) override {
    PlugInInstance* copy = nullptr;
    PlugInInstanceCopy(source, &copy, newOwner);
    return copy;
  }
  // Word 1 the instance's state flags, 2 its capability flags.
  std::uint32_t PlugInInstance_FlagWord(const PlugInInstance* instance, int word) override {
    if (!instance) return 0;
    return word == 1 ? instance->stateFlags : word == 2 ? instance->capabilityFlags : 0;
  }
  void PlugInSetTime(PlugInInstance* instance, std::int32_t what, std::int32_t subFrame, double time) override {
    ::PlugInSetTime(instance, std::int16_t(what), subFrame, time);
  }
};

class PlugInFlareSlot final : public PlugInFlareServices {
 public:
  bool PlugInCallSetFlare(PlugInInstance* instance, Element* light, const ViewRecord& view, const FWRect& imageFrame,
                          std::int32_t frame, double time) override {
    return ::PlugInCallSetFlare(instance, light, view, imageFrame, frame, time);
  }
  bool PlugInCallGenerateFlare(PlugInInstance* instance, ImageBuffer& image, const FWRect& area) override {
    return ::PlugInCallGenerateFlare(instance, image, area);
  }
};

// The renderer runs a group's model plug-in from its file with the data the
// plug-in saved, as the program does.
class PlugInRenderSlot final : public PlugInRenderServices {
 public:
  bool GroupModelPlugIn(const Element* group, ModelPlugInBlock* out) override {
    const PlugInInstance* instance = Element_GetPlugInInstance(group);
    if (!instance || instance->kind != kPlugInKindModel || !out) return false;
    // The record carries 16 bits of the kind; its low half is never zero.
    out->kind = std::int16_t(instance->kind & 0xFFFFu);
    out->modelFile = instance->location;
    out->flags = 0;
    out->data.assign(instance->dataSize > 0 && instance->data ? std::size_t(instance->dataSize) : 0, 0);
    if (!out->data.empty()) std::memcpy(out->data.data(), instance->data, out->data.size());
    return true;
  }
};

PlugInRenderSlot& RenderSlot() {
  static PlugInRenderSlot slot;
  return slot;
}

PlugInHostSlot& Slot() {
  static PlugInHostSlot slot;
  return slot;
}

class PlugInNoticePasses final : public PlugInUpdateServices {
 public:
  void PlugInBeginTimePass() override { ::PlugInBeginTimePass(); }
  void PlugInBeginTimeRecordPass(const ChannelTiming* time) override { ::PlugInBeginTimeRecordPass(time); }
  void PlugInDeliverTimePass() override { ::PlugInDeliverTimePass(); }
  void PlugInDeliverAll() override { ::PlugInDeliverAll(); }
  void PlugInDeliverQueued() override { ::PlugInDeliverQueued(); }
  void PlugInDeliverSelection() override { ::PlugInDeliverSelection(); }
  void PlugInBeginDragPass(std::int32_t viewIndex) override { ::PlugInBeginDragPass(viewIndex); }
  void PlugInDeliverDuringSolve() override { ::PlugInDeliverDuringSolve(); }
  void PlugInEndPass() override { ::PlugInEndPass(); }
};

PlugInNoticePasses& Passes() {
  static PlugInNoticePasses passes;
  return passes;
}

PlugInFlareSlot& FlareSlot() {
  static PlugInFlareSlot slot;
  return slot;
}

}  // namespace

void PlugInHost_Install() {
  PluginHost::Install(&Slot());
  PlugInUpdates::Install(&Passes());
  PlugInFlares::Install(&FlareSlot());
  PlugInRender::Install(&RenderSlot());
  ShaderTemplates_Install();
}

void PlugInHost_Remove() {
  if (PluginHost::Get() == &Slot()) PluginHost::Install(nullptr);
  if (PlugInUpdates::Get() == &Passes()) PlugInUpdates::Install(nullptr);
  if (PlugInFlares::Get() == &FlareSlot()) PlugInFlares::Install(nullptr);
  if (PlugInRender::Get() == &RenderSlot()) PlugInRender::Install(nullptr);
  ShaderTemplates::Install(nullptr);
}
