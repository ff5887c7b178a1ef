#pragma once
// The controls gallery, shared by the gallery program and the drawing
// tests: the layout of the resource file, laid out in this machine's fonts,
// with the meters (which no layout can hold) added in code.
#include <memory>
#include <vector>

#include "framework/controls/color_slider.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/graph_control.h"
#include "framework/controls/horizon_controls.h"
#include "framework/controls/icon_buttons.h"
#include "framework/controls/list_box.h"
#include "framework/controls/jog_controller.h"
#include "framework/controls/list_scroll.h"
#include "framework/controls/monitor_picker.h"
#include "framework/controls/preview_controls.h"
#include "framework/controls/status_bar.h"
#include "framework/tests/outline_test_node.h"
#include "framework/tree_node.h"
#include "framework/view.h"
#include "framework/view_containers.h"
#include "framework/window.h"

inline constexpr std::int32_t kGalleryLayout = 128;
inline constexpr std::int32_t kGalleryMeterId = 40;
inline constexpr std::int32_t kGalleryProcessId = 41;
inline constexpr std::int32_t kGalleryNameId = 30;
inline constexpr std::int32_t kGalleryRealId = 31;
inline constexpr std::int32_t kGalleryIntegerId = 32;
inline constexpr std::int32_t kGalleryJogId = 42;
inline constexpr std::int32_t kGalleryListScrollId = 43;
inline constexpr std::int32_t kGalleryOutlineId = 44;
inline constexpr std::int32_t kGalleryListBoxId = 45;
inline constexpr std::int32_t kGalleryPopupId = 46;
inline constexpr std::int32_t kGalleryIconButtonId = 47;
inline constexpr std::int32_t kGalleryProjectionId = 48;
inline constexpr std::int32_t kGalleryColorButtonId = 49;
inline constexpr std::int32_t kGalleryHorizonId = 51;
inline constexpr std::int32_t kGalleryMouseHorizonId = 52;
inline constexpr std::int32_t kGalleryColorSliderId = 53;
inline constexpr std::int32_t kGalleryGraphId = 54;
inline constexpr std::int32_t kGalleryMonitorPickerId = 60;

// The outline's rows: a folder of three with tree lines, marks and checks,
// the second row selected and renamable, a collapsed folder and a dimmed
// row.  They live as long as the program, past any gallery window.
inline FWViewableNode* GalleryTree() {
  static std::vector<std::unique_ptr<TestNode>> nodes;
  nodes.clear();
  const auto node = [](const char* text, TestNode* parent) {
    nodes.push_back(std::make_unique<TestNode>(text));
    TestNode* n = nodes.back().get();
    if (parent) parent->AppendChild(n);
    return n;
  };
  TestNode* scene = node("Scene", nullptr);
  TestNode* camera = node("Camera", scene);
  camera->marked = camera->checked = true;
  TestNode* light = node("Light", scene);
  light->selected = light->renamable = true;
  light->checked = true;
  TestNode* group = node("Group", scene);
  node("Hidden", group);
  group->expanded = false;
  node("Model", scene);
  TestNode* last = node("Ground", nullptr);
  last->MoveAfter(scene);
  last->hasCheck = false;
  return scene;
}

// The outline, the list box and the popups of the layout get their rows,
// scrollers and menus; the outline's selected row is being renamed.
inline void FillGalleryLists(FWWindow* window) {
  FWViewMngr& views = window->ViewMngr();
  if (auto* outline = dynamic_cast<FWOutlineView*>(views.FindViewById(kGalleryOutlineId))) {
    outline->SetFlags(FWOutlineView::kNoRowNumbers | FWOutlineView::kNoRadioColumn);
    outline->CreateHorizontalScroller();
    outline->CreateScroller();
    outline->SetFrame(outline->GetFrame());
    outline->SetRoot(GalleryTree());
    {
      FWDrawContext context(window);
      outline->Draw(&context);
    }
    outline->BeginEdit();
  }
  if (auto* list = dynamic_cast<ListBox*>(views.FindViewById(kGalleryListBoxId))) {
    list->SetFlags(0x426E);
    list->CreateScroller();
    list->SetFrame(list->GetFrame());
    for (const char* text : {"Red", "Green", "Blue", "Alpha"}) list->AddItem(FWStr<31>(text), 0, nullptr);
    list->GetItem(1)->SetChecked(false);
    list->SelectItem(2);
  }
}

// False when the layout is missing.
inline bool BuildGallery(FWWindow* window) {
  if (!window->ViewMngr().LoadFromResource(kGalleryLayout)) return false;
  FWView* root = window->ViewMngr().GetViewTree();
  auto* meter = new StatusBar(window, 0, 200);
  meter->SetItemId(kGalleryMeterId);
  meter->SetFrame(FWRect(10, 336, 114, 350));
  meter->SetValue(120);
  root->AddLastChild(meter);
  auto* process = new Process(window, "Copying", 0, 5000000, "Bytes");
  process->SetItemId(kGalleryProcessId);
  process->SetFrame(FWRect(210, 330, 400, 390));
  process->SetValue(1048576);
  process->Layout();
  root->AddLastChild(process);
  FWSetEditTextString(window, kGalleryNameId, FWDynamicString("Gr\xC3\xBC\xC3\x9F" "e"), nullptr);
  FWSetEditTextString(window, kGalleryRealId, FWDynamicString("1.5"), nullptr);
  FWSetEditTextString(window, kGalleryIntegerId, FWDynamicString("7"), nullptr);
  auto* jog = new FWJogController(window, FWRect(210, 432, 410, 448), 1, 10, 5, true);
  jog->SetItemId(kGalleryJogId);
  root->AddLastChild(jog);
  auto* list = new FWListScroll(window, FWRect(10, 456, 200, 472), 1, 0, 100, 30);
  list->SetItemId(kGalleryListScrollId);
  root->AddLastChild(list);
  // The picture buttons: an icon button (on) and two projection glyphs.
  auto* icon = new FWIconPushButton(window, FWRect(420, 432, 452, 464), 30000, 30001, true);
  icon->SetItemId(kGalleryIconButtonId);
  icon->SetOn(1);
  root->AddLastChild(icon);
  auto* projection = new FWProjectionButton(window, FWRect(460, 432, 475, 447), 0x4014);
  projection->SetItemId(kGalleryProjectionId);
  root->AddLastChild(projection);
  auto* bars = new FWProjectionButton(window, FWRect(480, 432, 495, 447), 0x200);
  root->AddLastChild(bars);
  // The monitor picker: a map of the screens, the main one chosen.
  auto* monitors = new FWMonitorPicker(window, FWRect(122, 332, 200, 396));
  monitors->SetItemId(kGalleryMonitorPickerId);
  root->AddLastChild(monitors);
  // The horizons, turned so that both show their line aslant.
  auto* horizon = new FWArtificialHorizon(window, FWRect(510, 336, 573, 399));
  horizon->SetItemId(kGalleryHorizonId);
  root->AddLastChild(horizon);
  horizon->SetAngle(30);
  auto* mouseHorizon = new FWMouseHorizon(window, FWRect(580, 336, 630, 386));
  mouseHorizon->SetItemId(kGalleryMouseHorizonId);
  mouseHorizon->SetAngle(30);
  root->AddLastChild(mouseHorizon);
  auto* hue = new ColorSlider;
  hue->Create(window, FWRect(505, 440, 635, 460), 4);
  hue->SetItemId(kGalleryColorSliderId);
  hue->SetRange(0, 360, 120, 0);
  root->AddLastChild(hue);
  // A smooth curve with one selected inner point.
  auto* graph = new GraphControl(window, FWRect(505, 398, 635, 436));
  graph->SetItemId(kGalleryGraphId);
  graph->SetPlotRect(FWRect(4, 3, 126, 35));
  graph->Graph().SetKind(1);
  GraphData& curve = graph->Graph();
  if (curve.SetCount(3)) {
    curve.points[0] = {0, 0.1f, 0};
    curve.points[1] = {0.4f, 0.8f, kGraphSelected};
    curve.points[2] = {1, 0.3f, 0};
  }
  root->AddLastChild(graph);
  // The previews and the exposure strip.
  auto* ramp = new FWFunctionPreview(window, FWRect(210, 452, 262, 478));
  ramp->SetValue(0.8f);
  root->AddLastChild(ramp);
  auto* fog = new FWFogPreview(window, FWRect(268, 452, 320, 478));
  fog->SetValues(0.2f, 0.4f);
  root->AddLastChild(fog);
  auto* exposure = new FWExposureController(window, FWRect(326, 450, 342, 478));
  exposure->SetRange(0, 100);
  root->AddLastChild(exposure);
  FillGalleryLists(window);
  return true;
}
