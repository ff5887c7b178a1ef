/*
 * Keeps a tree of windows in nodes_ keyed by handle, and turns input, repaints and timers into one
 * stream of messages. A backend feeds Enqueue from PullNative; GetMessage and PeekMessage pull,
 * then let Next choose a message, and DispatchNative hands it to the window's handler. Setters
 * change the model and then call a Native hook so the backend can follow. Drawing goes into a
 * surface per window, collects in unshown, and reaches NativePresent through ShowDrawing, which
 * runs at EndPaint and before each pull. Bounds are in the parent's client coordinates, and the
 * main window's are in screen coordinates.
 */
#include "framework/queued_window_system.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>

namespace {
// A function-local static is built on first use, so the holder exists even if another file's
// static initializer asks for it early.
std::unique_ptr<FWWindowSystem>& TheSystem() {
  static std::unique_ptr<FWWindowSystem> system;
  return system;
}

// Half the side of the box within which a second press counts as a double click.
constexpr int kDoubleClickSlop = 2;
// The most pixels a window's surface may have (256 MB): a window sized from
// outside input (a damaged layout) must not take the machine's memory.
// Larger windows have no surface; drawing into them does nothing.
constexpr std::int64_t kMaxSurfacePixels = std::int64_t(1) << 26;
}  // namespace

// Takes ownership and destroys the system set before, so references from an earlier
// FWGetWindowSystem call dangle afterwards. Passing null leaves no system, and the next
// FWGetWindowSystem then aborts.
void FWSetWindowSystem(std::unique_ptr<FWWindowSystem> system) { TheSystem() = std::move(system); }

FWWindowSystem& FWGetWindowSystem() {
  if (!TheSystem()) {
    std::fputs("framework: no window system was set up\n", stderr);
    std::abort();
  }
  return *TheSystem();
}

bool FWHasWindowSystem() { return TheSystem() != nullptr; }

// Gives the bounding box of both, which may cover pixels in neither: {0,0,10,10} with
// {90,90,100,100} gives {0,0,100,100}. Empty inputs are skipped first, otherwise a default
// rectangle at 0,0 would stretch each box to the origin.
FWPixelRect FWUnionRect(const FWPixelRect& a, const FWPixelRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

FWQueuedWindowSystem::FWQueuedWindowSystem() = default;
FWQueuedWindowSystem::~FWQueuedWindowSystem() = default;

// The main window is the root: its parent is 0, so SiblingsOf returns null for it and restacking
// ignores it. It starts hidden like the other windows, and needs ShowWindow before Next makes
// paints for it or its children.
void FWQueuedWindowSystem::CreateMainWindow(const FWPixelRect& screenBounds) {
  main_ = nextHandle_++;
  Node n;
  n.bounds = screenBounds;
  nodes_[main_] = std::move(n);
  NativeCreate(main_, 0, screenBounds, nodes_[main_].style);
}

// Returns null for 0 and for destroyed windows, since handles start at 1. Nodes live in a
// std::map, so the pointer survives the creation of other windows and dies only when this node is
// erased.
FWQueuedWindowSystem::Node* FWQueuedWindowSystem::Find(FWNativeWindow w) {
  auto it = nodes_.find(w);
  return it == nodes_.end() ? nullptr : &it->second;
}

const FWQueuedWindowSystem::Node* FWQueuedWindowSystem::Find(FWNativeWindow w) const {
  auto it = nodes_.find(w);
  return it == nodes_.end() ? nullptr : &it->second;
}

// The list belongs to the parent's node and is ordered topmost first. Null means the window is
// unknown or has no parent.
std::vector<FWNativeWindow>* FWQueuedWindowSystem::SiblingsOf(FWNativeWindow w) {
  Node* n = Find(w);
  if (!n || n->parent == 0) return nullptr;
  Node* p = Find(n->parent);
  return p ? &p->children : nullptr;
}

// Clamped at 0, so a window narrower than its two borders has an empty client area: width 3 with
// border 2 gives 0, not -1.
int FWQueuedWindowSystem::ClientWidth(const Node& n) { return std::max(n.bounds.Width() - 2 * n.style.border, 0); }
int FWQueuedWindowSystem::ClientHeight(const Node& n) {
  return std::max(n.bounds.Height() - 2 * n.style.border - n.topInset, 0);
}
// Children are placed from this point, below the menu strip. With a strip of 20, a child lying in
// the strip therefore has a top between -20 and -1.
FWPixelPoint FWQueuedWindowSystem::ClientOrigin(const Node& n) {
  return {n.bounds.left + n.style.border, n.bounds.top + n.style.border + n.topInset};
}

void FWQueuedWindowSystem::SetMenuStripHeight(int pixels) {
  Node* n = Find(main_);
  if (!n || n->topInset == std::max(pixels, 0)) return;
  n->topInset = std::max(pixels, 0);
  NativeMenuStrip(n->topInset);
}

// Returns 0 when the parent does not exist. A parent of 0 means the main window, so that one must
// have been created first. The new window is hidden.
FWNativeWindow FWQueuedWindowSystem::CreateWindow(FWNativeWindow parent, const FWPixelRect& bounds, int childId,
                                                  const FWWindowStyle& style) {
  if (parent == 0) parent = main_;
  Node* p = Find(parent);
  if (!p) return 0;
  FWNativeWindow w = nextHandle_++;
  // The front of the list is the top of the stack, so a new window starts above its siblings.
  p->children.insert(p->children.begin(), w);
  Node n;
  n.parent = parent;
  n.childId = childId;
  n.style = style;
  n.style.border = std::max(style.border, 0);
  // Only the main frame's children float over it.
  n.style.utility = style.utility && parent == main_;
  n.bounds = bounds;
  nodes_[w] = std::move(n);
  // Called once the node is stored, so a backend that queries the new handle from this hook finds
  // it. The style passed is the adjusted one, not the caller's.
  NativeCreate(w, parent, bounds, nodes_[w].style);
  return w;
}

// Works depth first, so NativeDestroy runs for the descendants before their ancestor. The main
// window is refused here.
void FWQueuedWindowSystem::DestroyWindow(FWNativeWindow w) {
  Node* n = Find(w);
  if (!n || w == main_) return;
  // Children first, as a native window system does.
  std::vector<FWNativeWindow> children = n->children;
  // Walks a copy, because each recursive call erases the child from this node's own list.
  for (FWNativeWindow c : children) DestroyWindow(c);
  if (auto* sib = SiblingsOf(w)) sib->erase(std::remove(sib->begin(), sib->end(), w), sib->end());
  NativeDestroy(w);
  // The focus falls to no window, not to the parent, and NativeFocus is not called for it.
  if (focus_ == w) focus_ = 0;
  if (lastPressWindow_ == w) lastPressWindow_ = 0;
  // Messages for a window that is gone keep their handle: the translation
  // finds no window for it, as with a destroyed native window.
  nodes_.erase(w);
}

bool FWQueuedWindowSystem::WindowExists(FWNativeWindow w) const { return Find(w) != nullptr; }

FWNativeWindow FWQueuedWindowSystem::ParentOf(FWNativeWindow w) const {
  const Node* n = Find(w);
  return n ? n->parent : 0;
}

int FWQueuedWindowSystem::ChildIdOf(FWNativeWindow w) const {
  const Node* n = Find(w);
  return n ? n->childId : 0;
}

// Hiding a window leaves the shown flag of its children alone; IsShownChain makes them unpaintable
// meanwhile. Showing invalidates the whole client area, but only of this window.
void FWQueuedWindowSystem::ShowWindow(FWNativeWindow w, bool show) {
  Node* n = Find(w);
  if (!n || n->shown == show) return;
  n->shown = show;
  NativeShow(w, show);
  if (show) Invalidate(w, nullptr, true);
}

bool FWQueuedWindowSystem::IsWindowShown(FWNativeWindow w) const {
  const Node* n = Find(w);
  return n && n->shown;
}

// True only if the window exists and it and all its ancestors are shown.
bool FWQueuedWindowSystem::IsShownChain(FWNativeWindow w) const {
  for (const Node* n = Find(w); n; n = n->parent ? Find(n->parent) : nullptr)
    if (!n->shown) return false;
  return Find(w) != nullptr;
}

// For changes the program makes. ModelSetBounds alone serves changes the native side has already
// made, where a NativeBounds call would send them back.
void FWQueuedWindowSystem::SetBounds(FWNativeWindow w, const FWPixelRect& bounds) {
  Node* n = Find(w);
  if (!n || n->bounds == bounds) return;
  ModelSetBounds(w, bounds);
  NativeBounds(w, bounds);
}

// Queues a move, a size or both, depending on what differs. Equal bounds return early, so a
// backend that reports back the bounds just set by SetBounds causes no second message.
void FWQueuedWindowSystem::ModelSetBounds(FWNativeWindow w, const FWPixelRect& bounds) {
  Node* n = Find(w);
  if (!n || n->bounds == bounds) return;
  FWPixelRect old = n->bounds;
  n->bounds = bounds;
  if (old.left != bounds.left || old.top != bounds.top) {
    FWNativeMessage m;
    m.kind = FWNativeKind::kMove;
    m.window = w;
    Enqueue(m);
  }
  if (old.Width() != bounds.Width() || old.Height() != bounds.Height()) {
    FWNativeMessage m;
    m.kind = FWNativeKind::kSize;
    m.window = w;
    // A size message carries the client size in its point, not the outer size: 200 by 100 with
    // border 2 and no menu strip gives 196, 96.
    m.where = {ClientWidth(*n), ClientHeight(*n)};
    Enqueue(m);
    if (n->style.kind == FWWindowKind::kFrame) {
      // Only what the window grew by is new; the rest keeps its pixels.
      const int oldWidth = std::max(old.Width() - 2 * n->style.border, 0);
      const int oldHeight = std::max(old.Height() - 2 * n->style.border, 0);
      // With no border or strip, growing from 100x80 to 120x80 gives right {100,0,120,80}, while
      // below {0,80,120,80} has no height and is dropped by Invalidate.
      const FWPixelRect right{oldWidth, 0, ClientWidth(*n), ClientHeight(*n)};
      const FWPixelRect below{0, oldHeight, ClientWidth(*n), ClientHeight(*n)};
      Invalidate(w, &right, true);
      Invalidate(w, &below, true);
    } else {
      Invalidate(w, nullptr, true);
    }
  }
}

FWPixelRect FWQueuedWindowSystem::GetBounds(FWNativeWindow w) const {
  const Node* n = Find(w);
  return n ? n->bounds : FWPixelRect{};
}

FWPixelRect FWQueuedWindowSystem::GetClientRect(FWNativeWindow w) const {
  const Node* n = Find(w);
  return n ? FWPixelRect{0, 0, ClientWidth(*n), ClientHeight(*n)} : FWPixelRect{};
}

FWWindowStyle FWQueuedWindowSystem::GetStyle(FWNativeWindow w) const {
  const Node* n = Find(w);
  return n ? n->style : FWWindowStyle{};
}

// Only stores the colour and tells the backend; pixels already drawn change at the next erase, so
// a caller wanting it at once must also invalidate with erase set. The mask keeps the top byte
// clear for BeginPaint to fill.
void FWQueuedWindowSystem::SetBackground(FWNativeWindow w, std::uint32_t rgb) {
  Node* n = Find(w);
  if (!n) return;
  n->style.background = rgb & 0xFFFFFF;
  NativeBackground(w, n->style.background);
}

void FWQueuedWindowSystem::SetTitle(FWNativeWindow w, const std::string& utf8) {
  if (Node* n = Find(w)) {
    n->title = utf8;
    NativeTitle(w, utf8);
  }
}

std::string FWQueuedWindowSystem::GetTitle(FWNativeWindow w) const {
  const Node* n = Find(w);
  return n ? n->title : std::string();
}

FWNativeWindow FWQueuedWindowSystem::TopChild(FWNativeWindow parent) const {
  const Node* n = Find(parent ? parent : main_);
  return n && !n->children.empty() ? n->children.front() : 0;
}

FWNativeWindow FWQueuedWindowSystem::NextBelow(FWNativeWindow w) const {
  const Node* n = Find(w);
  if (!n || !n->parent) return 0;
  const auto& sib = Find(n->parent)->children;
  auto it = std::find(sib.begin(), sib.end(), w);
  return (it == sib.end() || it + 1 == sib.end()) ? 0 : *(it + 1);
}

// NativeRestack gets the full new order, topmost first, and is skipped when the window is already
// on top.
void FWQueuedWindowSystem::RaiseToTop(FWNativeWindow w) {
  auto* sib = SiblingsOf(w);
  if (!sib || sib->front() == w) return;
  sib->erase(std::remove(sib->begin(), sib->end(), w), sib->end());
  sib->insert(sib->begin(), w);
  NativeRestack(ParentOf(w), *sib);
}

// Both must have the same parent. That check also rejects a sibling that does not exist, so the
// search below finds it and it + 1 is a valid place to insert.
void FWQueuedWindowSystem::PlaceBelow(FWNativeWindow w, FWNativeWindow sibling) {
  auto* sib = SiblingsOf(w);
  if (!sib || w == sibling || ParentOf(sibling) != ParentOf(w)) return;
  sib->erase(std::remove(sib->begin(), sib->end(), w), sib->end());
  // Searched after the removal, because erasing from the vector shifts positions and invalidates
  // iterators.
  auto it = std::find(sib->begin(), sib->end(), sibling);
  sib->insert(it + 1, w);
  NativeRestack(ParentOf(w), *sib);
}

// Goes up from the source to the screen by adding origins, then down to the target by subtracting
// them. A handle of 0 has no node and so stands for the screen. A point 5,5 in a child at 10,20
// with border 1, under a borderless main window at 100,100, maps to 116,126 on the screen.
FWPixelPoint FWQueuedWindowSystem::MapPoint(FWNativeWindow from, FWNativeWindow to, FWPixelPoint p) const {
  for (const Node* n = Find(from); n; n = n->parent ? Find(n->parent) : nullptr) {
    const FWPixelPoint origin = ClientOrigin(*n);
    p.x += origin.x;
    p.y += origin.y;
  }
  for (const Node* n = Find(to); n; n = n->parent ? Find(n->parent) : nullptr) {
    const FWPixelPoint origin = ClientOrigin(*n);
    p.x -= origin.x;
    p.y -= origin.y;
  }
  return p;
}

// Returns the deepest shown window under a screen point, or 0. Children are listed topmost first,
// so the first match at each level is the one the user sees.
FWNativeWindow FWQueuedWindowSystem::WindowAt(FWPixelPoint screen) const {
  const Node* n = Find(main_);
  if (!n || !n->shown) return 0;
  FWNativeWindow hit = main_;
  // From here on the point is kept in the client coordinates of the current hit, which is what the
  // children's bounds are measured in.
  FWPixelPoint p{screen.x - ClientOrigin(*n).x, screen.y - ClientOrigin(*n).y};
  // A utility window is over the main frame, and may lie beyond it.
  const auto floating = std::find_if(n->children.begin(), n->children.end(), [&](FWNativeWindow c) {
    const Node* cn = Find(c);
    return cn->style.utility && cn->shown && cn->bounds.Contains(p);
  });
  if (floating == n->children.end() && !n->bounds.Contains(screen)) return 0;
  if (floating != n->children.end()) {
    hit = *floating;
    p = {p.x - ClientOrigin(*Find(hit)).x, p.y - ClientOrigin(*Find(hit)).y};
  }
  for (bool descended = true; descended;) {
    descended = false;
    const Node* hn = Find(hit);
    // A point on the border is the window's, not a child's; the menu strip
    // above the main frame's client area holds children.
    if (p.x < 0 || p.y < -hn->topInset || p.x >= ClientWidth(*hn) || p.y >= ClientHeight(*hn)) break;
    for (FWNativeWindow c : hn->children) {
      const Node* cn = Find(c);
      if (cn->shown && cn->bounds.Contains(p)) {
        hit = c;
        p = {p.x - ClientOrigin(*cn).x, p.y - ClientOrigin(*cn).y};
        descended = true;
        break;
      }
    }
  }
  return hit;
}

// 0 clears the focus, and an unknown handle is ignored. No message is queued for the change.
void FWQueuedWindowSystem::SetFocus(FWNativeWindow w) {
  if (w && !Find(w)) return;
  if (focus_ == w) return;
  focus_ = w;
  NativeFocus(w);
}

void FWQueuedWindowSystem::SetNativeHandler(FWNativeWindow w, FWNativeHandler handler) {
  if (Node* n = Find(w)) n->handler = std::move(handler);
}

// A null area means the whole client area. The area is clipped first, and one that falls wholly
// outside leaves no paint pending. Repeated calls merge into one bounding rectangle, so many
// invalidations lead to a single paint.
void FWQueuedWindowSystem::Invalidate(FWNativeWindow w, const FWPixelRect* area, bool erase) {
  Node* n = Find(w);
  if (!n) return;
  FWPixelRect client{0, 0, ClientWidth(*n), ClientHeight(*n)};
  FWPixelRect r = area ? *area : client;
  r = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, client.right), std::min(r.bottom, client.bottom)};
  if (r.IsEmpty()) return;
  n->invalid = FWUnionRect(n->invalid, r);
  // Other kinds of window never get an erase area, so their old pixels stay until something draws
  // over them.
  const bool erases = n->style.kind == FWWindowKind::kFrame || n->style.kind == FWWindowKind::kPopupMenu;
  if (erase && erases) n->erase = FWUnionRect(n->erase, r);
}

FWPixelRect FWQueuedWindowSystem::InvalidArea(FWNativeWindow w) const {
  const Node* n = Find(w);
  return n ? n->invalid : FWPixelRect{};
}

// The returned pixels point into the node's vector. They stay valid until a later call finds a new
// client size, or the window is destroyed, so the surface should be fetched again rather than
// kept.
FWSurface FWQueuedWindowSystem::GetSurface(FWNativeWindow w) {
  Node* n = Find(w);
  if (!n) return {};
  const int width = ClientWidth(*n), height = ClientHeight(*n);
  // Multiplied in 64 bits because the product can overflow an int. 8192 by 8192 is exactly the
  // limit and still gets a surface.
  if (std::int64_t(width) * height > kMaxSurfacePixels) {
    n->surface.clear();
    n->surface.shrink_to_fit();
    n->surfaceWidth = n->surfaceHeight = 0;
    return {};
  }
  if (width != n->surfaceWidth || height != n->surfaceHeight || n->surface.empty()) {
    // A resized window keeps what fits of its old pixels.
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height), 0xFFFFFFFF);
    for (int y = 0; y < std::min(height, n->surfaceHeight); ++y)
      for (int x = 0; x < std::min(width, n->surfaceWidth); ++x)
        pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
            n->surface[std::size_t(y) * std::size_t(n->surfaceWidth) + std::size_t(x)];
    n->surface = std::move(pixels);
    n->surfaceWidth = width;
    n->surfaceHeight = height;
  }
  // A client area with no width or no height leads here, as its vector has no elements.
  if (n->surface.empty()) return {};
  return {reinterpret_cast<std::uint8_t*>(n->surface.data()), width, height, std::ptrdiff_t(width) * 4};
}

// Only records the area; the pixels go out at the next ShowDrawing, so several small drawings
// become one present.
void FWQueuedWindowSystem::PresentSurface(FWNativeWindow w, const FWPixelRect& area) {
  if (Node* n = Find(w)) n->unshown = FWUnionRect(n->unshown, area);
}

void FWQueuedWindowSystem::ShowDrawing() {
  for (auto& [w, n] : nodes_) {
    if (n.unshown.IsEmpty()) continue;
    const FWPixelRect area = n.unshown;
    // Cleared before presenting, so an area is sent once and dropped if the window no longer has a
    // surface.
    n.unshown = {};
    // The surface may have changed size since.
    const FWSurface s = GetSurface(w);
    const FWPixelRect r{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, s.width),
                        std::min(area.bottom, s.height)};
    if (s.pixels && !r.IsEmpty()) NativePresent(w, s, r);
  }
}

// Takes over the invalid area, which stops Next from making paints for it. Whatever is invalidated
// while painting collects in the emptied field and leads to another paint. The area returned is in
// client coordinates and may be empty.
FWPixelRect FWQueuedWindowSystem::BeginPaint(FWNativeWindow w) {
  Node* n = Find(w);
  if (!n) return {};
  FWPixelRect r = n->invalid;
  n->invalid = {};
  n->painting = r;
  if (!n->erase.IsEmpty()) {
    const FWPixelRect e = n->erase;
    n->erase = {};
    const FWSurface s = GetSurface(w);
    const std::uint32_t pixel = 0xFF000000u | n->style.background;
    for (int y = std::max(e.top, 0); y < std::min(e.bottom, s.height); ++y)
      for (int x = std::max(e.left, 0); x < std::min(e.right, s.width); ++x)
        reinterpret_cast<std::uint32_t*>(s.pixels + y * s.rowBytes)[x] = pixel;
  }
  return r;
}

// Hands the area taken by BeginPaint to the presenting step. ShowDrawing then sends the waiting
// areas of all windows, not just this one.
void FWQueuedWindowSystem::EndPaint(FWNativeWindow w) {
  Node* n = Find(w);
  if (!n) return;
  n->unshown = FWUnionRect(n->unshown, n->painting);
  n->painting = {};
  ShowDrawing();
}

void FWQueuedWindowSystem::Enqueue(FWNativeMessage m) {
  // A time of 0 means the backend gave none.
  if (m.timeMs == 0) m.timeMs = NowMs();
  switch (m.kind) {
    case FWNativeKind::kKeyDown:
      // The old state must be read before it is set: a second down without an up between them is a
      // repeat. The mask keeps the index inside the 256 entries.
      if (enqueuedKeys_[m.virtualKey & 0xFF]) m.repeat = true;
      enqueuedKeys_[m.virtualKey & 0xFF] = true;
      break;
    case FWNativeKind::kKeyUp:
      enqueuedKeys_[m.virtualKey & 0xFF] = false;
      break;
    case FWNativeKind::kButtonUp:
      enqueuedButtons_[static_cast<int>(m.button) & 3] = false;
      break;
    case FWNativeKind::kButtonDown: {
      enqueuedButtons_[static_cast<int>(m.button) & 3] = true;
      bool near = std::abs(m.where.x - lastPressWhere_.x) <= kDoubleClickSlop &&
                  std::abs(m.where.y - lastPressWhere_.y) <= kDoubleClickSlop;
      // A press that follows a double click never counts as another one. Presses at 1000, 1300 and
      // 1600 ms on one spot come out as single, double, single. This must run before the last
      // press is overwritten below.
      m.doubleClick = !lastPressWasDouble_ && m.window == lastPressWindow_ && m.button == lastPressButton_ &&
                      near && m.timeMs - lastPressMs_ <= DoubleClickMs();
      lastPressWindow_ = m.window;
      lastPressButton_ = m.button;
      lastPressWhere_ = m.where;
      lastPressMs_ = m.timeMs;
      lastPressWasDouble_ = m.doubleClick;
      break;
    }
    default:
      break;
  }
  queue_.push_back(std::move(m));
}

// Runs when a message is taken, not when it is queued, so IsKeyDown and CursorPosition match what
// the program has handled so far. The enqueued arrays hold the newer state for the Now queries.
void FWQueuedWindowSystem::ApplyInputState(const FWNativeMessage& m) {
  switch (m.kind) {
    case FWNativeKind::kKeyDown:
      // A negative capsLockOn means the backend does not report the lock state, so it is worked
      // out by flipping on each first press; repeats must not flip it. A reported state replaces
      // the guess.
      if (m.virtualKey == FWKey::kCapsLock && !m.repeat && m.capsLockOn < 0) capsToggled_ = !capsToggled_;
      keys_[m.virtualKey & 0xFF] = true;
      if (m.capsLockOn >= 0) capsToggled_ = m.capsLockOn != 0;
      break;
    case FWNativeKind::kKeyUp:
      keys_[m.virtualKey & 0xFF] = false;
      if (m.capsLockOn >= 0) capsToggled_ = m.capsLockOn != 0;
      break;
    case FWNativeKind::kButtonDown:
    case FWNativeKind::kButtonUp:
      buttons_[static_cast<int>(m.button) & 3] = m.kind == FWNativeKind::kButtonDown;
      [[fallthrough]];
    case FWNativeKind::kMouseMove:
      // The point is in the window's client coordinates and is stored in screen coordinates. If
      // the window is gone, it cannot be mapped and the cursor keeps its last place.
      if (WindowExists(m.window)) cursor_ = MapPoint(m.window, 0, m.where);
      break;
    default:
      break;
  }
}

std::int64_t FWQueuedWindowSystem::MsToNextTimer() const {
  if (timers_.empty()) return kWaitForever;
  std::uint64_t now = NowMs();
  std::uint64_t due = std::numeric_limits<std::uint64_t>::max();
  for (const auto& [id, t] : timers_) due = std::min(due, t.dueMs);
  // An overdue timer gives 0. The comparison comes first because the subtraction is unsigned and
  // would wrap to a huge wait.
  return due <= now ? 0 : static_cast<std::int64_t>(due - now);
}

// Tries the queue, then the wake request, then paints, then timers, so a busy queue holds back
// repaints and timers. An empty filter accepts everything.
bool FWQueuedWindowSystem::Next(FWNativeMessage& out, bool remove, const FWNativeFilter& filter) {
  auto accepts = [&](const FWNativeMessage& m) { return !filter || filter(m); };
  // Messages the filter rejects are stepped over and keep their place and order.
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (!accepts(*it)) continue;
    out = *it;
    if (remove) {
      // The copy in out is made first, as erasing ends the iterator's life.
      queue_.erase(it);
      ApplyInputState(out);
    }
    return true;
  }
  if (wakeRequested_.load()) {
    FWNativeMessage m;
    m.kind = FWNativeKind::kWake;
    m.timeMs = NowMs();
    if (accepts(m)) {
      // The request is one flag, so several Wake calls before this point yield one message.
      if (remove) wakeRequested_ = false;
      out = m;
      return true;
    }
  }
  // Paints stay until the window is validated (BeginPaint or DispatchNative).
  for (const auto& [w, n] : nodes_) {
    // Windows come in handle order, and a parent's handle is lower than its child's, so parents
    // are painted first. A hidden window keeps its invalid area and is painted once shown.
    if (n.invalid.IsEmpty() || !IsShownChain(w)) continue;
    FWNativeMessage m;
    m.kind = FWNativeKind::kPaint;
    m.window = w;
    m.timeMs = NowMs();
    if (!accepts(m)) continue;
    out = m;
    return true;
  }
  std::uint64_t now = NowMs();
  Timer* due = nullptr;
  std::uint32_t dueId = 0;
  for (auto& [id, t] : timers_)
    if (t.dueMs <= now && (!due || t.dueMs < due->dueMs)) {
      due = &t;
      dueId = id;
    }
  if (due) {
    FWNativeMessage m;
    m.kind = FWNativeKind::kTimer;
    m.timerId = dueId;
    m.timeMs = now;
    if (accepts(m)) {
      // Like a native timer, a late one fires once, not once per missed period.
      if (remove) due->dueMs = now + due->periodMs;
      out = m;
      return true;
    }
  }
  return false;
}

void FWQueuedWindowSystem::Pull(std::int64_t waitMs) {
  // Must come before the wait, or finished drawing would stay off the screen until the next input
  // arrived.
  ShowDrawing();
  PullNative(waitMs);
}

// Looks without waiting first, so the program sleeps only when nothing at all is ready, and then
// no longer than until the next timer is due.
void FWQueuedWindowSystem::GetMessage(FWNativeMessage& out) {
  for (;;) {
    Pull(0);
    if (Next(out, true, {})) return;
    Pull(MsToNextTimer());
  }
}

// Never waits. Even with remove set, a paint comes back on the next call until its window is
// validated.
bool FWQueuedWindowSystem::PeekMessage(FWNativeMessage& out, bool remove, const FWNativeFilter& filter) {
  Pull(0);
  return Next(out, remove, filter);
}

// The handler goes first, and returning true ends the matter. A paint nobody handled must still be
// validated by BeginPaint, or Next would return it forever.
void FWQueuedWindowSystem::DispatchNative(const FWNativeMessage& m) {
  Node* n = Find(m.window);
  if (n && n->handler && n->handler(m)) return;
  if (m.kind != FWNativeKind::kPaint) return;
  const FWPixelRect area = BeginPaint(m.window);
  // A GL child's parent paints the same rectangle, erased, until the GL
  // drawing covers it.
  if (n && n->style.kind == FWWindowKind::kGLChild && n->parent && !area.IsEmpty()) {
    const FWPixelPoint a = MapPoint(m.window, n->parent, {area.left, area.top});
    // Only the corner needs mapping, since the size is the same in both windows: {0,0,50,40} in a
    // borderless child at 10,20 becomes {10,20,60,60}.
    FWPixelRect inParent{a.x, a.y, a.x + area.Width(), a.y + area.Height()};
    Invalidate(n->parent, &inParent, true);
  }
}

void FWQueuedWindowSystem::PostQuit() {
  FWNativeMessage m;
  m.kind = FWNativeKind::kQuit;
  Enqueue(m);
}

// Sets an atomic flag and touches no queue; Next turns it into a message.
void FWQueuedWindowSystem::Wake() { wakeRequested_ = true; }

std::uint32_t FWQueuedWindowSystem::SetTimer(std::uint32_t periodMs) {
  std::uint32_t id = nextTimer_++;
  // When the counter wraps round, 0 is skipped, so it is never handed out as an id.
  if (nextTimer_ == 0) nextTimer_ = 1;
  timers_[id] = {periodMs, NowMs() + periodMs};
  return id;
}

// An unknown id is ignored. Timer messages are made by Next on demand, so none made from this
// entry can follow.
void FWQueuedWindowSystem::KillTimer(std::uint32_t id) { timers_.erase(id); }

std::vector<std::uint32_t> FWQueuedWindowSystem::TimerIds() const {
  std::vector<std::uint32_t> ids;
  for (const auto& [id, t] : timers_) ids.push_back(id);
  return ids;
}

bool FWQueuedWindowSystem::IsKeyDown(std::uint16_t vk) const { return keys_[vk & 0xFF]; }

// Caps Lock is the one key whose toggle state is tracked; others read as off.
bool FWQueuedWindowSystem::IsKeyToggled(std::uint16_t vk) const {
  return vk == FWKey::kCapsLock ? capsToggled_ : false;
}

bool FWQueuedWindowSystem::IsButtonDown(FWMouseButton b) const { return buttons_[static_cast<int>(b) & 3]; }

// Pulls native input first and reads the state of what is queued, so it can be ahead of IsKeyDown
// while the key's message is still waiting.
bool FWQueuedWindowSystem::IsKeyDownNow(std::uint16_t vk) {
  Pull(0);
  return enqueuedKeys_[vk & 0xFF];
}

bool FWQueuedWindowSystem::IsButtonDownNow(FWMouseButton b) {
  Pull(0);
  return enqueuedButtons_[static_cast<int>(b) & 3];
}

bool FWQueuedWindowSystem::IsKeyToggledNow(std::uint16_t vk) {
  Pull(0);
  return IsKeyToggled(vk);
}

void FWQueuedWindowSystem::SetCursorPosition(FWPixelPoint screen) {
  cursor_ = screen;
  NativeWarpCursor(screen);
}

// Returns 0 unless the sizes are positive and there is exactly one value per pixel: 32 by 32 needs
// 1024.
FWCursorHandle FWQueuedWindowSystem::CreateCursor(const FWCursorImage& image) {
  if (image.width <= 0 || image.height <= 0 || image.argb.size() != std::size_t(image.width) * std::size_t(image.height))
    return 0;
  FWCursorHandle c = nextCursor_++;
  cursorImages_[c] = image;
  NativeCreateCursor(c, image);
  return c;
}

// The copy has its own handle and image, so destroying one leaves the other usable.
FWCursorHandle FWQueuedWindowSystem::CopyCursor(FWCursorHandle cursor) {
  const FWCursorImage* image = CursorImage(cursor);
  return image ? CreateCursor(FWCursorImage(*image)) : 0;
}

// The erase count guards the native call, so a repeated or unknown handle does nothing.
void FWQueuedWindowSystem::DestroyCursor(FWCursorHandle cursor) {
  if (!cursorImages_.erase(cursor)) return;
  NativeDestroyCursor(cursor);
}

// The pointer leads into the map and is valid until that cursor is destroyed.
const FWCursorImage* FWQueuedWindowSystem::CursorImage(FWCursorHandle cursor) const {
  auto it = cursorImages_.find(cursor);
  return it == cursorImages_.end() ? nullptr : &it->second;
}
