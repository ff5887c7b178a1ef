#pragma once
// What the simulation roads through the started program share: boxes
// imported from object files and keyed in place, a new session of some
// elements, and a press of a world view's Play button.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/dynamics/sessions/bullet_session_commands.h"
#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/files/object_file_import.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/selection_set.h"
#include "animator/shell/animation_menu.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/views/tw_window_view.h"
#include "framework/event.h"

namespace simulation_road {

// The group a box object file of the sizes along x, y and z imports as;
// null when none came.
inline Element* ImportBox(const std::filesystem::path& file, const float (&size)[3]) {
  group_file::WriteBoxObjectFile(file, size);
  EXPECT_NE(ImportObjectFile(kImportSilent, Atlas::FS_Locator(file.c_str()), Atlas::FS_Locator()), nullptr);
  Element* last = nullptr;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (Atlas::ObjectNodeKind(e) == kKindGroup) last = e;
  return last;
}

// Keyed at frame 1 and posed there.
inline void PlaceAt(Element* e, double x, double y, double z) {
  const double at[3] = {x, y, z};
  Channel* position = Channel_FindById(Element_GetChannels(e), 1010);
  ASSERT_NE(position, nullptr);
  Channel_SetKeyAtFrame(position, 1, ValueTypeThree, at);
  Channel_StoreCurrent(position, ValueTypeThree, at);
  Element_Update(e);
  Element_UpdateMatrices(e);
}

inline void PositionAt(Element* e, std::int32_t frame, double out[3]) {
  ChannelTiming timing;
  ChannelTiming_Init(&timing, 2, 1, frame, Time_FrameToTime(frame), Time_FrameDuration());
  Channel_Evaluate(Channel_FindById(Element_GetChannels(e), 1010), &timing, ValueTypeThree, out);
}

// New Session from the menu, shown in its settings, simulating a new set of
// the elements over frames 1 to `lastFrame`; null when it did not open.
inline BulletSessionRecord* NewSessionOf(std::initializer_list<Element*> members, std::int32_t lastFrame) {
  SelectionSet* set = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(nullptr, set);
  for (Element* e : members) SelectionSet_AddElement(set, e);
  AnimationMenu_Command(kMenu262, 2);
  if (!BulletSessionDialogOpen()) return nullptr;
  BulletSessionRecord* session = BulletCurrentSession();
  session->selectionSet = set;
  session->wholeRange = 0;
  session->startFrame = 0;
  session->endFrame = lastFrame - 1;
  return session;
}

// A press of a world view's Play button (its strip's preview control).
inline void PressPlay() {
  TWWindowView* view = nullptr;
  for (std::int32_t kind = 1; kind <= 4 && !view; ++kind) view = FindTWWindowViewByKind(kind);
  ASSERT_NE(view, nullptr);
  FWEvent press;
  view->PreviewButtonClick(&press);
}

}  // namespace simulation_road
