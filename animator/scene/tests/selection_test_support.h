#pragma once
// The scene fixture with a headless window system (ticks, keys and the
// pointer of the framework's platform layer) and a record of what the
// selection tells the plug-in host and the layout window.
#include <memory>
#include <string>
#include <vector>

#include "animator/scene/selection.h"
#include "animator/scene/selection_notices.h"
#include "animator/scene/tests/scene_test_support.h"
#include "framework/headless/headless_window_system.h"
#include "framework/platform_utilities.h"

namespace scene_test {

class RecordingSelectionNotices : public SelectionNoticeServices {
 public:
  void PlugIns_PostSelectionEvent(Element* e, int32_t event) override { plugIn.push_back({e, event}); }
  int32_t Layout_ElementSelectionChanged(Element* e) override {
    layout.push_back(e);
    return 1;
  }
  int32_t Layout_SelectionChanged(int32_t what) override {
    layoutAll.push_back(what);
    return 1;
  }
  int16_t Layout_OrderMode() override { return orderMode; }

  struct Event {
    Element* element;
    int32_t event;
  };
  std::vector<Event> plugIn;
  std::vector<Element*> layout;
  std::vector<int32_t> layoutAll;
  int16_t orderMode = 1;
};

class SelectionTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    auto system = std::make_unique<FWHeadlessWindowSystem>();
    ws = system.get();
    FWSetWindowSystem(std::move(system));
    Selection_Reset();
    SelectionNotices::Install(&notices);
  }
  void TearDown() override {
    Selection_Reset();
    SelectionNotices::Install(nullptr);
    FWSetWindowSystem(nullptr);
    SceneTest::TearDown();
  }

  // The selection list, first selected first.
  static std::vector<Element*> Listed() {
    std::vector<Element*> out;
    for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next)) out.push_back(n->element);
    return out;
  }
  // A named group in the scene.
  Element* Group(const char* name) {
    Element* e = Add(kKindGroup);
    Element_SetName(e, FWStr<31>(name));
    return e;
  }

  FWHeadlessWindowSystem* ws = nullptr;
  RecordingSelectionNotices notices;
};

}  // namespace scene_test
