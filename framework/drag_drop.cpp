#include "framework/drag_drop.h"

#include <algorithm>

#include "framework/draw/image_buffer.h"
#include "framework/event_manager.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"
#include "framework/window_system.h"

FWDragBundle::FWDragBundle() = default;

FWDragBundle::~FWDragBundle() {
  preview_.reset();
  Clear();
}

void FWDragBundle::Init() {
  items_.clear();
  preview_.reset();
}

void FWDragBundle::AddScrap(FWDragScrap* scrap) {
  std::unique_ptr<FWDragScrap> owned(scrap);
  if (!owned) return;
  const Atlas::FourCC type = owned->GetType();
  auto same = std::find_if(items_.begin(), items_.end(), [type](const auto& s) { return s->GetType() == type; });
  if (same != items_.end()) items_.erase(same);
  items_.push_back(std::move(owned));
}

FWDragScrap* FWDragBundle::FindScrap(Atlas::FourCC type) const {
  for (const auto& s : items_)
    if (s->GetType() == type) return s.get();
  return nullptr;
}

void FWDragBundle::SetDragImage(const ImageBuffer* image) {
  preview_.reset();
  if (!image) return;
  preview_ = std::make_unique<ImageBuffer>(image->GetRect(), image->GetDepth());
  ImageCopyPixels(image, preview_.get());
}

void FWDragBundle::Clear() { items_.clear(); }

namespace {

enum class Effect { kNone, kCopy };

// The drag source: the drop cursor, made once for the program's life.
struct DragSource {
  FWCursorHandle dropCursor = 0;
};

DragSource* source = nullptr;

// What one drag holds; cleared when it ends.
struct DragState {
  FWDragBundle* bundle = nullptr;
  FWDragReceiver* hover = nullptr;
  Effect effect = Effect::kCopy;
};

DragState drag;

// The framework window under a screen point that takes drops, with the
// point in its local units; null when there is none.
FWWindow* DropWindowAt(FWPixelPoint screen, FWPoint& local) {
  FWWindowSystem& ws = FWGetWindowSystem();
  FWNativeWindow native = ws.WindowAt(screen);
  if (native && ws.ChildIdOf(native) == kFWContentChildId) native = ws.ParentOf(native);
  FWWindow* window = native ? FWFindWindow(native) : nullptr;
  // A window takes drops once it had an area; one that got a receiver's
  // moved area without a registration of its own takes them too.
  if (!window || (FWDropWindowCount(window) == 0 && !FWHasDropAreaIn(window))) return nullptr;
  const FWPixelPoint main = ws.MapPoint(0, ws.MainWindow(), screen);
  const float s = GetScreenScale();
  local = FWPoint(std::int16_t(int(float(main.y) / s)), std::int16_t(int(float(main.x) / s)));
  window->GlobalToLocal(local);
  return window;
}

void ShowDragCursor() {
  FWWindowSystem& ws = FWGetWindowSystem();
  if (drag.hover && source && source->dropCursor)
    ws.SetCursor(source->dropCursor);
  else
    ws.SetCursor(FWSystemCursor::kNotAllowed);
}

// A move of the pointer during the drag.
void DragOver(FWPixelPoint screen) {
  ShowDragCursor();  // follows the receiver hovered before this move
  FWPoint point;
  FWWindow* window = DropWindowAt(screen, point);
  if (!window) {
    drag.effect = Effect::kNone;  // nothing here takes drops
    return;
  }
  FWDragReceiver* receiver = FWFindDropReceiver(point, window);
  if (receiver != drag.hover)
    drag.effect = receiver ? Effect::kCopy : Effect::kNone;
  else
    drag.effect = Effect::kCopy;
  if (drag.bundle) FWTrackDropHover(receiver, point, drag.bundle);
}

// The release: true when it was a drop.
bool DropAt(FWPixelPoint screen) {
  FWPoint point;
  FWWindow* window = DropWindowAt(screen, point);
  if (!window || drag.effect != Effect::kCopy) return false;
  if (FWDragReceiver* receiver = FWFindDropReceiver(point, window); receiver && drag.bundle)
    receiver->Drop(drag.bundle);
  return true;
}

}  // namespace

void FWTrackDropHover(FWDragReceiver* receiver, FWPoint point, FWDragBundle* bundle) {
  if (receiver != drag.hover) {
    if (drag.hover) drag.hover->DragLeave(point, bundle);
    drag.hover = receiver;
    if (receiver) receiver->DragEnter(point, bundle);
  } else if (receiver) {
    receiver->DragWithin(point, bundle);
  }
}

FWDragBundle* FWCurrentDragBundle() { return drag.bundle; }
FWDragReceiver* FWCurrentDropHover() { return drag.hover; }

void FWForgetDropReceiver(FWDragReceiver* receiver) {
  if (drag.hover == receiver) drag.hover = nullptr;
}

bool FWRunDragDrop(FWEvent*, FWWindow*, FWDragBundle* bundle) {
  if (!source || !bundle || drag.bundle) return false;
  drag = DragState{bundle, nullptr, Effect::kCopy};
  FWWindowSystem& ws = FWGetWindowSystem();
  FWCaptureMouse(true);
  // Moves over other windows, and the release, come to the main frame.
  ws.GrabPointer(ws.MainWindow());
  bool dropped = false;
  for (;;) {
    FWNativeMessage m;
    ws.GetMessage(m);
    if (m.kind == FWNativeKind::kQuit) {
      ws.PostQuit();  // the outer loop ends too
      break;
    }
    if (m.kind == FWNativeKind::kMouseMove) {
      DragOver(ws.MapPoint(m.window, 0, m.where));
    } else if (m.kind == FWNativeKind::kButtonUp && m.button == FWMouseButton::kLeft) {
      dropped = DropAt(ws.MapPoint(m.window, 0, m.where));
      break;
    } else if (m.kind == FWNativeKind::kPaint) {
      ws.DispatchNative(m);
    }
    // Keys, Escape among them, do not end the drag.
  }
  ws.GrabPointer(0);
  FWCaptureMouse(false);
  drag = DragState{};
  ws.SetCursor(FWSystemCursor::kArrow);
  return dropped;
}

std::int32_t FWDoDragDrop(FWEvent* event, FWWindow* window, FWDragBundle* bundle) {
  return FWRunDragDrop(event, window, bundle) ? 2 : 0;
}

FWCursorImage FWDropCursorImage() {
  constexpr int kSide = 32;
  FWCursorImage image;
  image.width = image.height = kSide;
  image.hotSpot = {16, 8};
  image.argb.assign(kSide * kSide, 0);
  auto put = [&](int x, int y, std::uint32_t argb) {
    if (x >= 0 && x < kSide && y >= 0 && y < kSide) image.argb[std::size_t(y * kSide + x)] = argb;
  };
  constexpr std::uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;
  // The arrow, its tip on the hot spot: black outline, white inside.
  for (int row = 0; row < 12; ++row)
    for (int col = 0; col <= row / 2 + row / 4; ++col)
      put(16 + col, 8 + row, col == 0 || col == row / 2 + row / 4 || row == 11 ? kBlack : kWhite);
  // The dotted box below the arrow, and the plus in it.
  for (int i = 0; i < 10; i += 2) {
    put(20 + i, 22, kBlack);
    put(20 + i, 31, kBlack);
    put(20, 22 + i, kBlack);
    put(29, 22 + i, kBlack);
  }
  for (int i = 0; i < 5; ++i) {
    put(23 + i, 26, kBlack);
    put(25, 24 + i, kBlack);
  }
  return image;
}

void FWCreateDragSource() {
  if (source) return;
  source = new DragSource;
  if (FWHasWindowSystem()) source->dropCursor = FWGetWindowSystem().CreateCursor(FWDropCursorImage());
}

void FWDeleteDragSource() {
  if (!source) return;
  if (source->dropCursor && FWHasWindowSystem()) FWGetWindowSystem().DestroyCursor(source->dropCursor);
  delete source;
  source = nullptr;
}

bool FWHasDragSource() { return source != nullptr; }
