/*
 * Starts and stops a minimal scene and puts keyed channels on its elements. A benchmark declares a
 * Scene first, creates elements, then calls AddChannel. The Scene changes program-wide state such
 * as the registry and project time, so it must outlive whatever is built in it.
 */
#pragma once
// A started scene of plain effectors with the program's resources, and
// channels added to an element, for the layout's benchmarks.
#include <chrono>
#include <filesystem>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/scene/bench/plain_effectors.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/scene_start.h"
#include "base/files/resource_file.h"

namespace {

struct Scene {
  PlainEffectors routines;
  int resources = 0;
  Scene() {
    Scene_Start();
    Element_ResetRegistry();
    Element_RegisterKind(kKindEffector);
    Element_SetKindRoutines(kKindEffector, &routines);
    // Resources are looked up beside the running binary through Linux's /proc; an unreadable link
    // throws.
    resources = OpenResourceFileByName(std::filesystem::read_symlink("/proc/self/exe").string() + ".rsrc");
    gProjectTime.framesPerSecond = 30;
    gProjectTime.endTime = 10;
  }
  ~Scene() {
    // Elements are deleted while their kind routines are still set.
    ElementList_DeleteAll();
    Element_SetKindRoutines(kKindEffector, nullptr);
    Element_ResetRegistry();
    if (resources) CloseResourceFile(resources);
    Scene_Stop();
  }
};

inline Channel* AddChannel(Element* e, std::int32_t id, std::int16_t kind, Channel* parent, int keys) {
  ChannelDeclaration d;
  d.valueKind = kind;
  d.id = id;
  d.element = e;
  d.parent = parent;
  d.nameIndex = 12;
  Channel* c = Channel_Create(d);
  if (keys > 0) {
    CurveBlock* curve = &Channel_ScalarPart(c)->valueCurve;
    // Values cycle through 0 to 4 and keys lie one frame apart: 300 keys end at 299 / 30, about
    // 9.97 seconds, within the 10-second project.
    for (int k = 0; k < keys; ++k) Curve_AppendKey(curve, Key_Create(k % 5, k / 30.0, CurveTCB));
  }
  Channel* head = Element_GetChannels(e);
  head = ChannelList_Append(head, c, Channel_InsertionPoint(head, parent, nullptr));
  // Appending may change the head, so it is stored back.
  Element_SetChannels(e, head);
  Channel_ResetRefCounts(head);
  return c;
}

inline double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace
