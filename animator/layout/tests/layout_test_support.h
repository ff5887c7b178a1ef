#pragma once
// A started scene with a layout window double that holds the model, and
// helpers that read the grid back.
#include <gtest/gtest.h>

#include <vector>

#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_model.h"
#include "animator/media/sound_element_services.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/views/layout_window.h"

namespace layout_test {

class LayoutWindowDouble : public TWWindowLayout {
 public:
  LayoutViewState& GetLayoutState() override { return state; }
  LayoutViewState state;
};

// Sound elements of a fixed channel layout.
class SoundLayoutDouble : public SoundElementServices {
 public:
  std::int32_t SoundElement_ChannelLayout(const Element*) override { return layout; }
  std::int32_t layout = 1;
};

class LayoutTest : public scene_test::SceneTest {
 protected:
  LayoutTest();
  ~LayoutTest() override;
  void SetUp() override;
  void TearDown() override;

  // Opens and closes the window double (the model goes with it).
  void OpenWindow();
  void CloseWindow();
  LayoutModel* Model() { return window_.state.model; }
  LayoutViewState& View() { return window_.state; }
  // Works the change queue off through the layout, as the idle handler does.
  void WorkOffChanges();

  // Row counts of the six panes.
  std::vector<std::size_t> PaneRowCounts();
  // The name-pane row heads, row by row.
  LayoutCell* Head(std::int32_t row) { return LayoutModel_RowHead(Model(), row); }
  LayoutRow* Row(std::int32_t slot, std::int32_t row) { return LayoutGrid_Row(&Model()->grid, slot, row); }
  // The elements of the element rows, in grid order.
  std::vector<Element*> ElementRows();

  LayoutWindowDouble window_;
  bool open_ = false;
};

}  // namespace layout_test
