#pragma once
// A headless program for the view tests: window system on a virtual clock,
// an application with an open project, the change queue drained into a
// list, and a recorder of the alerts shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "animator/scene/scene_evaluation_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "framework/headless/headless_window_system.h"

class FWDocument;
class TWWindowView;
namespace Engine3D {
class TriD_Engine;
class TriD_EnginePort;
}  // namespace Engine3D
class FWWindow;

struct PostedChange {
  std::int32_t code;
  std::intptr_t object;
  std::uint32_t mask;
  bool operator==(const PostedChange&) const = default;
};

class AlertRecorder : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t, const FWString& text) override {
    alerts.emplace_back(text.CString());
    return 1;
  }
  ThreeWayAnswer AskThreeWay(const FWString&) override { return kAnswerCancel; }
  bool AskYesNo(const FWString&) override { return false; }
  void StatusStackPush(const FWString&) override {}
  void User_PopStatus() override {}
  void User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t, std::int32_t) override {}
  void User_SetProgress(std::int32_t) override {}
  void User_PopProgressPhase() override {}
  std::vector<std::string> alerts;
};

class ViewsTest : public ::testing::Test {
 protected:
  ViewsTest();
  ~ViewsTest() override;
  void SetUp() override;
  void TearDown() override;

  // Every change posted since the last call, oldest first.
  std::vector<PostedChange> TakeChanges();
  // Advances the virtual clock by whole ticks.
  void Ticks(int n);
  // Takes and applies the queued input messages.
  void Pump();
  // A state of the scripted pointer at a point of a window.
  FWPointerState PointerAt(FWWindow* window, int h, int v, bool down);

  FWHeadlessWindowSystem* ws = nullptr;
  AlertRecorder alerts;
  bool openProject = true;
  FWDocument* document = nullptr;
  int resources = 0;
};

// A 3-D window of the kind, placed, sized, shown and with its engine made.
TWWindowView* MakeShownView(std::int32_t kind, int h, int v, int width, int height);
// An engine maker that makes none, for windows whose engine fails.
Engine3D::TriD_Engine* NoViewEngine(std::int32_t kind, Engine3D::TriD_EnginePort* port);

// The scene evaluation, recorded: the times asked for and the returns to
// the current time.
class SceneTimesDouble : public SceneEvaluationServices {
 public:
  void Scene_EvaluateAt(double time, double, bool) override { times.push_back(time); }
  void Scene_RestoreCurrentTime() override { ++restores; }
  std::vector<double> times;
  int restores = 0;
};
