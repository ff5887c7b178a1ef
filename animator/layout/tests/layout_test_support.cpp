#include "animator/layout/tests/layout_test_support.h"

#include "animator/layout/layout_batch.h"

#include "framework/draw/fw_color.h"
#include "framework/draw_context.h"

namespace layout_test {

SoundLayoutDouble::SoundLayoutDouble() = default;
SoundLayoutDouble::~SoundLayoutDouble() = default;

void SoundLayoutDouble::SoundElement_GetSelection(const Element*, double& in, double& out) {
  in = selectionIn, out = selectionOut;
}

double SoundLayoutDouble::SoundElementCueStart(const Element*, std::int32_t n) {
  return n >= 1 && std::size_t(n) <= cues.size() ? cues[std::size_t(n - 1)].first : 0;
}

double SoundLayoutDouble::SoundElementCueLength(const Element*, std::int32_t n) {
  return n >= 1 && std::size_t(n) <= cues.size() ? cues[std::size_t(n - 1)].second : 0;
}

void SoundLayoutDouble::DrawWaveform(std::int32_t slot, double firstOffset, double lastOffset) {
  lastSlot = slot, lastFirst = firstOffset, lastLast = lastOffset;
  ImageBuffer* image = SlotImage(slot);
  if (!image) return;
  FWDrawContext& context = *image->GetDrawContext();
  context.SetForeColor(FWColor::RGB(0, 0, 0));
  const int mid = image->Height() / 2;
  context.MoveTo(0, mid);
  context.LineTo(image->Width() - 1, mid);
  for (int x = 0; x < image->Width(); x += 4) {
    context.MoveTo(x, mid - 3);
    context.LineTo(x, mid + 3);
  }
}

void SoundLayoutDouble::ResetSlotImage(std::int32_t slot, const FWRect& rect, double, double) {
  if (slot < 0 || slot > 6) return;
  slots[slot] = std::make_unique<ImageBuffer>(FWRect(0, 0, rect.Width(), rect.Height()));
  slots[slot]->Allocate();
  slots[slot]->Fill(FWColor::RGB(204, 204, 204));
}

ImageBuffer* SoundLayoutDouble::SlotImage(std::int32_t slot) {
  return slot >= 0 && slot <= 6 ? slots[slot].get() : nullptr;
}

void SoundLayoutDouble::DrawSlotImage(FWDrawContext& context, const FWRect& rect, std::int32_t slot) {
  if (ImageBuffer* image = SlotImage(slot)) context.DrawImage(image, rect);
}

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

void LayoutTest::WorkOffChanges() { WorkOffLayoutChanges(); }

void WorkOffLayoutChanges() {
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
