#include "framework/headless/headless_window_system.h"

#include "framework/image_codec/png_file.h"

namespace {
// The unshifted character of a key on a US keyboard, letters upper case; what
// the keyboard layout answers for a virtual key.
std::uint8_t UsKeyChar(std::uint16_t vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<std::uint8_t>(vk);
  if (vk >= FWKey::kNumpad0 && vk <= FWKey::kNumpad0 + 9) return static_cast<std::uint8_t>('0' + vk - FWKey::kNumpad0);
  switch (vk) {
    case FWKey::kBack: return 8;
    case FWKey::kTab: return 9;
    case FWKey::kReturn: return 13;
    case FWKey::kEscape: return 27;
    case FWKey::kSpace: return ' ';
    case FWKey::kMultiply: return '*';
    case FWKey::kAdd: return '+';
    case FWKey::kSubtract: return '-';
    case FWKey::kDecimal: return '.';
    case FWKey::kDivide: return '/';
    case 0xBA: return ';';
    case 0xBB: return '=';
    case 0xBC: return ',';
    case 0xBD: return '-';
    case 0xBE: return '.';
    case 0xBF: return '/';
    case 0xC0: return '`';
    case 0xDB: return '[';
    case 0xDC: return '\\';
    case 0xDD: return ']';
    case 0xDE: return '\'';
    default: return 0;
  }
}
FWHeadlessWindowSystem* clockOwner = nullptr;

std::uint64_t VirtualNowNs() { return clockOwner->NowMs() * 1000000u; }
void VirtualSleepNs(std::uint64_t ns) { clockOwner->AdvanceMs(ns / 1000000u); }

}  // namespace

FWHeadlessWindowSystem::FWHeadlessWindowSystem(FWScreenInfo screen) : screen_(screen) {
  CreateMainWindow({0, 0, screen.width, screen.height});
  // The main frame is on the screen from the start, as a program shows it.
  ShowWindow(MainWindow(), true);
  BeginPaint(MainWindow());
  EndPaint(MainWindow());
  clockOwner = this;
  previousTicks_ = FWSetTickSource({VirtualNowNs, VirtualSleepNs});
}

FWHeadlessWindowSystem::~FWHeadlessWindowSystem() {
  if (clockOwner == this) {
    FWSetTickSource(previousTicks_);
    clockOwner = nullptr;
  }
}

FWNativeWindow FWHeadlessWindowSystem::KeyTarget() const {
  return FocusWindow() ? FocusWindow() : const_cast<FWHeadlessWindowSystem*>(this)->MainWindow();
}

void FWHeadlessWindowSystem::InjectKey(FWNativeKind kind, std::uint16_t vk, const std::string& text) {
  FWNativeMessage m;
  m.kind = kind;
  m.window = KeyTarget();
  m.virtualKey = vk;
  m.mappedChar = kind == FWNativeKind::kText ? 0 : UsKeyChar(vk);
  m.text = text;
  Enqueue(std::move(m));
}

void FWHeadlessWindowSystem::InjectMouse(FWNativeKind kind, FWNativeWindow w, FWPixelPoint where, FWMouseButton b) {
  FWNativeMessage m;
  m.kind = kind;
  m.window = w;
  m.where = where;
  m.button = b;
  Enqueue(std::move(m));
}

void FWHeadlessWindowSystem::InjectClose(FWNativeWindow w) {
  FWNativeMessage m;
  m.kind = FWNativeKind::kClose;
  m.window = w;
  Enqueue(std::move(m));
}

void FWHeadlessWindowSystem::PullNative(std::int64_t waitMs) {
  if (waitMs <= 0) return;
  if (waitMs == kWaitForever) {
    // Nothing was injected and no timer runs: nothing could ever arrive.
    ++starvedWaits_;
    PostQuit();
    return;
  }
  nowMs_ += static_cast<std::uint64_t>(waitMs);
}

bool FWHeadlessWindowSystem::WriteSurfacePng(FWNativeWindow w, const std::string& path, std::string& error) {
  const FWSurface s = GetSurface(w);
  if (!s.pixels) {
    error = "no window " + std::to_string(w);
    return false;
  }
  return FWWritePngBGRA(path, s.pixels, s.width, s.height, s.rowBytes, error);
}
