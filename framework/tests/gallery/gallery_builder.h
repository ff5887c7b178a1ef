#pragma once
// The controls gallery, shared by the gallery program and the drawing
// tests: the layout of the resource file, laid out in this machine's fonts,
// with the meters (which no layout can hold) added in code.
#include "framework/controls/edit_text.h"
#include "framework/controls/jog_controller.h"
#include "framework/controls/list_scroll.h"
#include "framework/controls/status_bar.h"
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

// False when the layout is missing.
inline bool BuildGallery(FWWindow* window) {
  if (!window->ViewMngr().LoadFromResource(kGalleryLayout)) return false;
  FWView* root = window->ViewMngr().GetViewTree();
  PreorderTraversal<FWView> walk(root);
  for (FWView* v = walk.First(); v; v = walk.Next())
    if (v != root && !dynamic_cast<BranchItem*>(v)) v->SetFrame(v->GetFrame());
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
  return true;
}
