#pragma once
// A framework window on a native child of the main frame, shown and on top,
// for tests on either backend.  The operations of the window classes answer
// neutrally; tests override what they look at.

#include "base/fw_rect.h"
#include "framework/application.h"
#include "framework/window.h"
#include "framework/window_system.h"

class NativeTestWindow : public FWWindow {
 public:
  explicit NativeTestWindow(FWPixelRect bounds, std::int32_t layer = 0) : FWWindow(layer) {
    FWWindowSystem& ws = FWGetWindowSystem();
    SetNativeWindow(ws.CreateWindow(ws.MainWindow(), bounds, 0));
    SetClientRect(FWRect(0, 0, bounds.Width(), bounds.Height()));
    SetVisibleFlag(true);
    ws.ShowWindow(GetNativeWindow(), true);
    FWGetApp()->AddWindow(this);
  }
  ~NativeTestWindow() override {
    FWNativeWindow n = GetNativeWindow();
    SetNativeWindow(0);
    if (FWHasWindowSystem()) FWGetWindowSystem().DestroyWindow(n);
  }

  bool Activate(bool) override { return true; }
  bool PlacementChanged() override { return true; }
  void Draw(FWEvent*, FWDrawContext*) override { ++draws; }
  void DrawFrame(FWDrawContext*) override {}
  std::int32_t FindFramePart(FWPoint) override { return 0; }
  bool TrackFramePart(std::int32_t, FWPoint) override { return true; }
  void DoDrag(FWEvent*) override {}
  bool HandleFrameClick(FWEvent*) override { return false; }
  void PressHostPart() override {}
  void Select() override { FWGetWindowSystem().RaiseToTop(GetNativeWindow()); }
  // The mouse and global points in window units at scale 1.
  void GetMouse(FWPoint& local) override {
    FWWindowSystem& ws = FWGetWindowSystem();
    local = ToLocal(ws.MapPoint(0, GetNativeWindow(), ws.CursorPosition()));
  }
  void GlobalToLocal(FWPoint& point) override {
    FWWindowSystem& ws = FWGetWindowSystem();
    point = ToLocal(ws.MapPoint(ws.MainWindow(), GetNativeWindow(), {point.h, point.v}));
  }
  FWView* FindViewAt(FWPoint) override { return nullptr; }
  bool DoCut() override { return true; }
  bool DoCopy() override { return true; }
  bool DoPaste() override { return true; }
  bool DoClear() override { return true; }
  bool DoSelectAll() override { return true; }
  bool DoSelectNone() override { return true; }
  void DoIdle() override {}

  int draws = 0;

 protected:
  FWPoint ToLocal(FWPixelPoint p) const {
    return FWPoint(static_cast<std::int16_t>(p.y - GetOriginV()), static_cast<std::int16_t>(p.x - GetOriginH()));
  }
};
