#include "animator/views/view_window_records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/files/path_editor_chunks.h"
#include "animator/files/project_state.h"
#include "animator/scene/selection_set.h"
#include "animator/views/tw_window.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "animator/views/view_set.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"

using Atlas::MakeFourCC;

namespace {

constexpr std::int32_t kCameraWindowKind = 4;
constexpr std::int32_t kViewSetVersion = 1000;
constexpr std::int32_t kViewsPerWindow = 6;
// The inset of a view window's second view area.
constexpr std::int16_t kFrameInset = 15;

bool IsViewWindowKind(std::int32_t kind) { return kind >= 1 && kind <= 4; }
bool IsOrthographicKind(std::int32_t kind) { return kind >= 1 && kind <= 3; }

void WriteChunkS32(Atlas::Strm_Stream& s, Atlas::FourCC id, std::int32_t v) { WriteChunkU32(s, id, std::uint32_t(v)); }

std::int32_t LightSetPosition(const SelectionSet* set) {
  if (!set || SelectionSet_Count(set) == 0) return 0;
  for (std::int32_t n = 1; n <= SelectionSet_ListCount(); ++n)
    if (SelectionSet_AtIndex(n) == set) return n;
  return 0;
}

// Light sets named by position, applied once the selection sets are read.
std::vector<std::pair<std::int32_t, std::int32_t>> gPendingLightSets;  // window kind, position
// The window kinds the last read placed from their records.
std::set<std::int32_t> gPlacedKinds;
// The version of the window records read, until the read is done.
std::optional<std::int16_t> gReadRecordsVersion;

}  // namespace

void WriteViewRecord(Atlas::Strm_Stream& s, const ViewRecord& view) {
  ChunkWriteHeader(s, MakeFourCC("wviw"), 24);
  Atlas::Strm_WriteDouble(s, view.scale);
  Atlas::Strm_WriteDouble(s, view.originHorizontal);
  Atlas::Strm_WriteDouble(s, view.originVertical);
  ChunkWriteHeader(s, MakeFourCC("wrld"), 32);
  Atlas::Strm_WriteDouble(s, view.boundsLeft);
  Atlas::Strm_WriteDouble(s, view.boundsTop);
  Atlas::Strm_WriteDouble(s, double(view.boundsLeft) + view.boundsWidth);
  Atlas::Strm_WriteDouble(s, double(view.boundsTop) + view.boundsHeight);
}

void WriteViewForm(Atlas::Strm_Stream& s, const ViewSet& set, std::int32_t n) {
  FormScope form(s, MakeFourCC("w2dt"));
  WriteChunkU16(s, MakeFourCC("2dID"), std::uint16_t(n <= 0 ? 1 : n));
  ViewRecord view;
  set.GetView(n, &view);
  WriteViewRecord(s, view);
  form.Complete();
}

void WriteViewSetSettings(Atlas::Strm_Stream& s, const ViewSet& set) {
  WriteChunkS32(s, MakeFourCC("dspV"), kViewSetVersion);
  WriteChunkS32(s, MakeFourCC("dspS"), set.GetShadeMode());
  WriteChunkS32(s, MakeFourCC("dspM"), set.GetCurrentIndex());
  WriteChunkS32(s, MakeFourCC("dspF"), set.GetDisplayFlags());
  WriteChunkS32(s, MakeFourCC("dspI"), set.GetSpareA());
  WriteChunkS32(s, MakeFourCC("dspJ"), set.GetSpareB());
  WriteChunkS32(s, MakeFourCC("pltm"), set.GetMode());
  WriteChunkS32(s, MakeFourCC("plts"), LightSetPosition(set.GetLightSet()));
}

void WriteWindowState(Atlas::Strm_Stream& s, std::int32_t kind) {
  TWWindow* window = FindTWWindowByKind(kind);
  auto* view = dynamic_cast<TWWindowView*>(window);
  std::int32_t h = 0, v = 0;
  FWRect client(0, 0, 0, 0);
  if (window) window->GetPosition(h, v), client = window->UpdateClientRect();
  FormScope form(s, kFormWindowRecord);
  WriteChunkU16(s, MakeFourCC("wtpe"), std::uint16_t(kind));
  ChunkWriteHeader(s, MakeFourCC("visi"), 1);
  Atlas::Strm_Write8(s, window && window->IsVisible() ? 1 : 0);
  ChunkWriteHeader(s, MakeFourCC("wglc"), 4);
  Atlas::Strm_Write16(s, std::uint16_t(h));
  Atlas::Strm_Write16(s, std::uint16_t(v));
  ChunkWriteHeader(s, MakeFourCC("wsze"), 4);
  Atlas::Strm_Write16(s, std::uint16_t(client.Width()));
  Atlas::Strm_Write16(s, std::uint16_t(client.Height()));
  // The view element is the program's, so its chunk goes out even while the
  // camera window is closed.
  if (kind == kCameraWindowKind) {
    ChunkWriteHeader(s, MakeFourCC("vwef"), 8);
    WriteElementRef(s, GetViewElement());
  }
  if (view && IsViewWindowKind(kind)) {
    const ViewSet& set = view->GetViewSet();
    if (IsOrthographicKind(kind)) {
      ChunkWriteHeader(s, MakeFourCC("metr"), 1);
      Atlas::Strm_Write8(s, view->RulersShown() ? 1 : 0);
    }
    WriteChunkS32(s, MakeFourCC("dspO"), view->GetViewOptions());
    WriteViewSetSettings(s, set);
    if (IsOrthographicKind(kind)) {
      ViewRecord record;
      set.GetView(kind, &record);
      WriteViewRecord(s, record);
    }
    FormScope views(s, MakeFourCC("wwsc"));
    if (IsOrthographicKind(kind)) {
      WriteChunkU16(s, MakeFourCC("w2di"), std::uint16_t(set.GetCurrentIndex()));
      for (std::int32_t n = 1; n <= kViewsPerWindow; ++n) WriteViewForm(s, set, n);
    } else {
      WriteViewForm(s, set, 0);
    }
    views.Complete();
  }
  if (kind == kLayoutWindow)
    if (LayoutStateServices* layout = LayoutStateOwner::Get(); layout && layout->LayoutWindowOpen())
      WriteLayoutState(s, layout->GatherLayoutState());
  if (kind == kPathWindow)
    if (PathEditorStateServices* path = PathEditorStateOwner::Get(); path && path->PathWindowOpen())
      path->WritePathState(s);
  form.Complete();
}

void WriteWindowStates(Atlas::Strm_Stream& s) {
  for (std::int32_t kind : kWindowRecordKinds) WriteWindowState(s, kind);
}

namespace {

// A value a damaged file may hold: out of the float range views keep, or no
// number at all.
bool Unusable(double v) { return !std::isfinite(v) || std::fabs(v) >= 1e20; }

}  // namespace

namespace {

// The rules a stored view is read by: a scale of 0 or less is 1; a
// rectangle without width or height, or any value out of range, gives the
// unit rectangle at scale 1 and offset 0.
void Sanitise(StoredView& read) {
  if (!(read.scale > 0)) read.scale = 1;
  // Values that are no numbers pass every comparison below: they count as
  // out of range, as do a scale or offsets a float cannot hold.  An
  // all-zero rectangle is a view without an extent (a fresh one), whose
  // zoom and pan stay.
  const bool noExtent = read.x1 == 0 && read.y1 == 0 && read.x2 == 0 && read.y2 == 0;
  const bool badRect = Unusable(read.x1) || Unusable(read.y1) || Unusable(read.x2) || Unusable(read.y2) ||
                       (!noExtent && (read.x1 >= read.x2 || read.y1 >= read.y2));
  // A scale too small for a view to divide by (a float holds it as 0, or its
  // visible width as infinite) is as unusable as one too large.
  if (badRect || Unusable(read.scale) || Unusable(1 / read.scale) || Unusable(read.offsetX) ||
      Unusable(read.offsetY)) {
    read.x1 = 0, read.y1 = 0, read.x2 = 1, read.y2 = 1;
    read.scale = 1, read.offsetX = 0, read.offsetY = 0;
  }
}

bool OldReals(std::int16_t version) { return version < 210; }
std::uint32_t RealSize(std::int16_t version) { return OldReals(version) ? 10 : 8; }

// 'wviw' and 'wrld' as the view chunks hold them.
bool ReadViewChunk(const ProjectChunk& c, Atlas::Strm_Stream& b, std::int16_t version, StoredView& read) {
  const bool old = OldReals(version);
  if (c.id == MakeFourCC("wrld") && c.size >= 4 * RealSize(version)) {
    read.x1 = ChunkReadReal(b, old), read.y1 = ChunkReadReal(b, old);
    read.x2 = ChunkReadReal(b, old), read.y2 = ChunkReadReal(b, old);
    return true;
  }
  if (c.id == MakeFourCC("wviw") && c.size >= 3 * RealSize(version)) {
    read.scale = ChunkReadReal(b, old);
    read.offsetX = ChunkReadReal(b, old), read.offsetY = ChunkReadReal(b, old);
    return true;
  }
  return false;
}

}  // namespace

void ReadViewForm(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version, std::array<StoredView, 7>& views) {
  std::int32_t n = 0;
  StoredView read;
  WalkChunks(s, size, [&](const ProjectChunk& c, Atlas::Strm_Stream& b) {
    if (c.id == MakeFourCC("2dID") && c.size >= 2) n = std::int16_t(Atlas::Strm_Read16(b));
    else ReadViewChunk(c, b, version, read);
  });
  Sanitise(read);
  if (n < 1 || n > kViewsPerWindow) return;
  read.present = true;
  views[std::size_t(n)] = read;
}

void ReadViewFormAxis(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version, bool vertical,
                      std::array<StoredView, 7>& views) {
  StoredView& view = views[1];
  const bool old = OldReals(version);
  WalkChunks(s, size, [&](const ProjectChunk& c, Atlas::Strm_Stream& b) {
    if (c.id == MakeFourCC("rwin") && c.size >= 2 * RealSize(version)) {
      view.scale = ChunkReadReal(b, old);
      (vertical ? view.offsetY : view.offsetX) = ChunkReadReal(b, old);
    } else if (c.id == MakeFourCC("rwor") && c.size >= 2 * RealSize(version)) {
      const double from = ChunkReadReal(b, old), extent = ChunkReadReal(b, old);
      (vertical ? view.y1 : view.x1) = from;
      (vertical ? view.y2 : view.x2) = from + extent;
    }
    // 'iwin' and 'iwor' held the same in whole numbers.
  });
  Sanitise(view);
  view.present = true;
}

namespace {

// The 32-bit values of a record, by chunk.
std::int32_t WindowState::*Int32Field(Atlas::FourCC id) {
  static const std::pair<Atlas::FourCC, std::int32_t WindowState::*> kFields[] = {
      {MakeFourCC("dspO"), &WindowState::options},    {MakeFourCC("dspF"), &WindowState::displayFlags},
      {MakeFourCC("dspI"), &WindowState::spareA},     {MakeFourCC("dspJ"), &WindowState::spareB},
      {MakeFourCC("dspM"), &WindowState::current},    {MakeFourCC("dspS"), &WindowState::shadeMode},
      {MakeFourCC("pltm"), &WindowState::lightMode},  {MakeFourCC("plts"), &WindowState::lightSetPosition},
  };
  for (const auto& [chunk, field] : kFields)
    if (chunk == id) return field;
  return nullptr;
}

}  // namespace

WindowState ParseWindowState(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version) {
  WindowState w;
  WalkChunks(s, size, [&](const ProjectChunk& c, Atlas::Strm_Stream& b) {
    const Atlas::FourCC id = c.id;
    if (c.IsForm(MakeFourCC("wwsc"))) {
      WalkChunks(b, c.size, [&](const ProjectChunk& f, Atlas::Strm_Stream& fb) {
        if (f.IsForm(MakeFourCC("w2dt"))) ReadViewForm(fb, f.size, version, w.views);
        else if (f.IsForm(MakeFourCC("w2dh"))) ReadViewFormAxis(fb, f.size, version, false, w.views);
        else if (f.IsForm(MakeFourCC("w2dv"))) ReadViewFormAxis(fb, f.size, version, true, w.views);
        else if (f.id == MakeFourCC("w2di") && f.size >= 2) w.viewNumber = std::int16_t(Atlas::Strm_Read16(fb));
      });
    } else if (c.IsForm(MakeFourCC("pjww"))) {
      // Read only while the layout window is open to take it.
      LayoutStateServices* layout = LayoutStateOwner::Get();
      if (layout && layout->LayoutWindowOpen()) {
        LayoutStateRecord state = layout->GatherLayoutState();
        ReadLayoutState(b, state, c.size, version);
        w.layoutState = std::move(state);
      }
    } else if (c.IsForm(MakeFourCC("pedt"))) {
      // The path window reads it when the record is applied; the walk has
      // checked that the body lies within the record.
      std::vector<std::uint8_t> body(c.size);
      if (c.size) b.Read(body.data(), c.size);
      w.pathState = std::move(body);
    } else if (c.IsForm()) {
    } else if (version <= 102 && (id == MakeFourCC("wviw") || id == MakeFourCC("wrld"))) {
      // The oldest files keep the one view at this level.
      if (ReadViewChunk(c, b, version, w.views[1])) w.views[1].present = true;
    } else if (id == MakeFourCC("wtpe") && c.size >= 2) {
      w.kind = Atlas::Strm_Read16(b);
    } else if (id == MakeFourCC("visi") && c.size >= 1) {
      w.visible = c.size <= 2 && ChunkReadFlag(b, int(c.size));
    } else if (id == MakeFourCC("wglc") && c.size >= 4) {
      w.x = std::int16_t(Atlas::Strm_Read16(b)), w.y = std::int16_t(Atlas::Strm_Read16(b));
    } else if (id == MakeFourCC("wsze") && c.size >= 4) {
      w.width = std::int16_t(Atlas::Strm_Read16(b)), w.height = std::int16_t(Atlas::Strm_Read16(b));
    } else if (id == MakeFourCC("metr") && c.size >= 1) {
      w.rulers = c.size <= 2 && ChunkReadFlag(b, int(c.size));
    } else if (std::int32_t WindowState::*field = Int32Field(id)) {
      if (c.size >= 4) w.*field = std::int32_t(Atlas::Strm_Read32(b));
    } else if (id == MakeFourCC("dspE")) {
      w.shadeMode = 1;  // the older record's value is dropped
    } else if (id == MakeFourCC("vwef") && c.size >= 8) {
      const StoredElementRef ref = ReadElementRef(b);
      w.sawViewElement = true, w.viewElementKind = ref.kind, w.viewElementIndex = ref.index;
    }
  });
  if (version <= 102 && w.views[1].present) Sanitise(w.views[1]);
  return w;
}

namespace {

// A stored view into a record, fitted to the window's two view areas with
// its scale and offset kept.
void PutView(const StoredView& stored, const FWRect& port, const FWRect& frame, ViewRecord* r) {
  r->SetRects(port, frame, 0);
  const float box[4] = {float(stored.x1), float(stored.y1), float(stored.x2), float(stored.y2)};
  r->SetExtent(box);
  r->SetOriginAndScale(float(stored.offsetX), float(stored.offsetY), float(stored.scale));
}

void ApplyViewSettings(TWWindowView& view, WindowState state, std::int16_t version) {
  ViewSet& set = view.GetViewSet();
  // A read that failed after its records left theirs behind: this record
  // decides the window's light set, by its own position or by none.
  std::erase_if(gPendingLightSets, [&](const auto& pending) { return pending.first == state.kind; });
  if (IsOrthographicKind(state.kind)) view.SetRulersShown(state.rulers);
  if (state.shadeMode != -1) {
    // The camera window looks through its one view whatever a record says.
    if (IsOrthographicKind(state.kind) && state.current >= 1 && state.current <= 7)
      set.SetCurrentIndex(std::int16_t(state.current));
    set.SetShadeMode(state.shadeMode);
    set.SetDisplayFlags(state.displayFlags);
    set.SetSpareA(state.spareA);
    set.SetSpareB(state.spareB);
    set.SetMode(state.lightMode);
    set.SetLightSet(nullptr);
    if (state.lightSetPosition >= 1) gPendingLightSets.emplace_back(state.kind, state.lightSetPosition);
  }
  if (version <= 4 && state.views[1].scale > 0)
    state.views[1].offsetY -= (state.height - kFrameInset) / state.views[1].scale;
  const FWRect port = view.GetDrawArea();
  FWRect frame = view.GetViewArea();
  frame.Inflate(-kFrameInset);
  if (IsOrthographicKind(state.kind)) {
    for (std::int32_t n = 1; n <= kViewsPerWindow; ++n) {
      ViewRecord r;
      set.GetView(n, &r);
      const StoredView& stored = version < 103 ? state.views[1] : state.views[std::size_t(n)];
      if (version >= 103 && !stored.present)
        r.SetRects(port, frame, 0);
      else
        PutView(stored, port, frame, &r);
      set.SetView(n, r);
    }
    if (state.viewNumber >= 1 && state.viewNumber <= kViewsPerWindow) view.SetViewKind(state.viewNumber);
  } else {
    ViewRecord r;
    set.GetView(0, &r);
    PutView(state.views[1], port, frame, &r);
    set.SetView(0, r);
  }
}

}  // namespace

void ApplyWindowState(const WindowState& state, std::int16_t version) {
  // A camera window's record without a view element names none: the first
  // camera takes its place once the elements are read.
  if (state.kind == kCameraWindowKind) {
    RememberViewElement(state.sawViewElement ? state.viewElementKind : 0,
                        state.sawViewElement ? state.viewElementIndex : 0);
    ViewElement_RestoreAfterRead();
  }
  TWWindow* window = FindTWWindowByKind(state.kind);
  if (!window) return;
  // A record written where no such window was (a project saved without a
  // display) holds no size: it places nothing.
  if (state.width >= 1 && state.height >= 1) {
    gPlacedKinds.insert(state.kind);
    std::int32_t x = state.x, y = state.y, width = state.width, height = state.height;
    // Older files stored the content's placement, not the frame's.
    if (version <= 3002) x -= 5, y -= 21, width += 11, height += 27;
    window->RestorePlacement(x, y, width, height, state.visible);
  }
  // After the placement: the panes are laid out in the window's new size.
  if (state.layoutState)
    if (LayoutStateServices* layout = LayoutStateOwner::Get()) layout->ApplyLayoutState(*state.layoutState);
  if (state.pathState && state.kind == kPathWindow)
    if (PathEditorStateServices* path = PathEditorStateOwner::Get(); path && path->PathWindowOpen()) {
      Atlas::Strm_MemoryStream body;
      if (!state.pathState->empty()) body.Write(state.pathState->data(), std::uint32_t(state.pathState->size()));
      body.SetPosition(0);
      path->ReadPathState(body, std::uint32_t(state.pathState->size()));
    }
  auto* view = dynamic_cast<TWWindowView*>(window);
  if (!view || !IsViewWindowKind(state.kind)) return;
  ApplyViewSettings(*view, state, version);
  view->SetViewOptions(state.options);
}

void ReadWindowState(Atlas::Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
  const WindowState state = ParseWindowState(s, size, context.version);
  if (context.merge) return;
  gReadRecordsVersion = context.version;
  ApplyWindowState(state, context.version);
}

namespace {

// A pane's extent as left, top, width and height, and an extent given as
// minimum x, y, maximum x, y.
struct PaneExtent {
  float left = 0, top = 0, width = 0, height = 0;
};
using PaneBox = std::array<float, 4>;

TWWindowView* OrthographicWindow(std::int32_t kind) { return dynamic_cast<TWWindowView*>(FindTWWindowByKind(kind)); }

// Zero for a missing window.
PaneExtent PaneOf(std::int32_t kind, std::int32_t n) {
  TWWindowView* view = OrthographicWindow(kind);
  if (!view) return {};
  ViewRecord r;
  view->GetViewSet().GetView(n, &r);
  return {r.boundsLeft, r.boundsTop, r.boundsWidth, r.boundsHeight};
}

void SetPane(std::int32_t kind, std::int32_t n, const PaneBox& box) {
  TWWindowView* view = OrthographicWindow(kind);
  if (!view) return;
  ViewSet& set = view->GetViewSet();
  ViewRecord r;
  set.GetView(n, &r);
  r.SetExtent(box.data());
  set.SetView(n, r);
  view->InvalidateView();
}

// Older projects had fewer panes per window: the missing ones are made from
// the front window's first pane and the top window's second, so that the
// three windows show the same part of the world.
void ConvertOldPanes(std::int16_t version) {
  if (version <= 102) {
    const PaneExtent p1 = PaneOf(1, 1), p2 = PaneOf(2, 2);
    const PaneBox a{p1.top, p2.top, p1.top + p1.height, p2.top + p2.height};
    const PaneBox b{p1.left, p2.top, p1.left + p1.width, p2.top + p2.height};
    SetPane(1, 2, a), SetPane(1, 3, b);
    SetPane(2, 1, a), SetPane(2, 3, b);
    SetPane(3, 1, a), SetPane(3, 2, b);
  }
  if (version <= 3014) {
    const PaneExtent p1 = PaneOf(1, 1), p2 = PaneOf(2, 2);
    const PaneBox a{p1.left, p1.top, p1.left + p1.width, p1.top + p1.height};
    const PaneBox b{p1.left, p2.top, p1.left + p1.width, p2.top + p2.height};
    const PaneBox c{p1.top, p2.top, p1.top + p1.height, p2.top + p2.height};
    for (std::int32_t kind = 1; kind <= 3; ++kind) SetPane(kind, 4, a), SetPane(kind, 5, b), SetPane(kind, 6, c);
  }
}

}  // namespace

void ViewWindowRecords_FinishRead() {
  // A merge reads no window records: what is pending is a failed read's,
  // and the merged selection sets are no positions of it.
  const std::optional<std::int16_t> version = std::exchange(gReadRecordsVersion, std::nullopt);
  if (Project_State().merging) return gPendingLightSets.clear();
  if (version) ConvertOldPanes(*version);
  if (PathEditorStateServices* path = PathEditorStateOwner::Get()) path->FinishPathStateRead();
  for (const auto& [kind, position] : std::exchange(gPendingLightSets, {}))
    if (auto* view = dynamic_cast<TWWindowView*>(FindTWWindowByKind(kind)))
      view->GetViewSet().SetLightSet(SelectionSet_AtIndex(position));
}

bool ViewWindowRecords_Placed(std::int32_t kind) { return gPlacedKinds.count(kind) != 0; }
void ViewWindowRecords_ForgetPlacements() { gPlacedKinds.clear(); }
