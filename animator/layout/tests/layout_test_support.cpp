#include "animator/layout/tests/layout_test_support.h"

#include "animator/layout/layout_batch.h"

namespace layout_test {

LayoutTest::LayoutTest() = default;
LayoutTest::~LayoutTest() = default;

void LayoutTest::SetUp() {
  SceneTest::SetUp();
  Layout_InstallServices(true);
  Layout_ModuleState() = LayoutModuleState{};
}

void LayoutTest::TearDown() {
  CloseWindow();
  LayoutBatch_SetRowAllocator(nullptr);
  Layout_InstallServices(false);
  SceneTest::TearDown();
}

void LayoutTest::OpenWindow() {
  window_.state = LayoutViewState{};
  window_.state.model = LayoutModel_New();
  ASSERT_NE(window_.state.model, nullptr);
  LayoutWindowSlot::Install(&window_);
  open_ = true;
}

void LayoutTest::CloseWindow() {
  if (!open_) return;
  Layout_FreeModel();
  LayoutWindowSlot::Install(nullptr);
  open_ = false;
}

void LayoutTest::WorkOffChanges() {
  // Notices post further changes; a few rounds settle every one of them.
  for (int round = 0; round < 8; ++round) {
    std::vector<ChangeMessage> messages = scene_test::DrainChanges();
    if (messages.empty()) return;
    for (const ChangeMessage& m : messages)
      if (m.code >= 19 && m.code <= 34) Layout_ChangeNotice(m.code, m.object);
  }
}

std::vector<std::size_t> LayoutTest::PaneRowCounts() {
  std::vector<std::size_t> counts;
  for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot) counts.push_back(Model()->grid.panes[slot].rows.size());
  return counts;
}

std::vector<Element*> LayoutTest::ElementRows() {
  std::vector<Element*> out;
  for (std::int32_t r = 1; r <= Model()->grid.rowCount; ++r)
    if (Row(2, r)->depth == 0 && Head(r)) out.push_back(Head(r)->object);
  return out;
}

}  // namespace layout_test
