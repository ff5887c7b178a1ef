// The scene pass of the playback preview: the elements marked for
// rendering, in the preview's own shading mode, never resumed.
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_stack.h"
#include "animator/views/shade_rec.h"
#include "animator/views/view_pass_filter.h"
#include "animator/views/view_pass_settings.h"
#include "animator/views/view_set.h"

bool WShadeRec::DrawRenderablePass(const ViewSet& viewSet, const Atlas::ValueStack& drawList, std::int32_t windowKind,
                                   std::int32_t frame, std::int32_t options, std::int32_t shadeMode) {
  const auto shown = [options](int bit) { return (static_cast<std::uint32_t>(options) >> bit & 1u) != 0; };
  Atlas::ValueStack renderable;
  for (std::int32_t i = 0; i <= IntStack_TopIndex(drawList); ++i) {
    Element* e = IntStack_At(drawList, i);
    if (!ElementIsRenderable(e) || !ElementPassesPreviewFilter(e)) continue;
    if ((e->kind == kKindGroup && shown(2)) || (e->kind == kKindLightingStage && shown(1)))
      renderable.Push(drawList.At(i));
  }
  ViewSet preview = viewSet;
  preview.SetShadeMode(shadeMode);
  // The preview keeps the resume point of the window's own redraw, and the
  // groups' shading state is the preview frame's only for this pass, however
  // it ends.
  const std::int32_t element = resumeElement_, cursor = resumeCursor_;
  passFrame_ = frame;
  const auto putBack = [&] { passFrame_ = 0, resumeElement_ = element, resumeCursor_ = cursor; };
  bool done;
  try {
    done = DrawScenePass(preview, renderable, windowKind, false);
  } catch (...) {
    putBack();
    throw;
  }
  putBack();
  return done;
}
