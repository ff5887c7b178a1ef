#pragma once
// The program's one interactive tool mode: the kind of pick or drag the next
// click in a 3-D view performs, with its instruction text and palette button.
#include <cstdint>

// Tool kinds with an entry point in this program.
enum ToolKind : std::int16_t {
  kToolNone = 0,
  kToolPickFull = 80,
  kToolPickGroups = 90,
  kToolPickLights = 100,
  kToolPalette110 = 110,
  kToolPalette150 = 150,
  kToolSnapshot = 180,
  kToolConstraintTarget = 190,
  kToolSkin = 220,
  kToolPalette230 = 230,
  kToolBoneEffector1 = 240,
  kToolBoneEffector2 = 250,
  kToolCameraPick = 260,
};

// String list of the tools' instruction texts.
constexpr std::int16_t kToolInstructionList = 25101;

struct ToolState {
  std::int16_t current = 0;
  std::int16_t previous = 0;
  std::int16_t oneShot = 0;
  std::int16_t manipulatorMode = 0;  // 0 move, 1 rotate, 2 scale
  std::int16_t manipulatorOption = 45;  // the drag angle, degrees
  std::int16_t dragConstraint = 0;      // 0 free, 1 horizontal, 2 vertical, 3 along the drag angle
  std::int16_t deformationsSuspended = 0;
};

ToolState& App_ToolState();

void App_ResetToolState();
void App_SetToolMode(std::int16_t kind);
void App_CancelToolMode(bool restorePrevious);
// Called before a command enters another kind; false when that kind is the
// current one (nothing changes then).
bool App_LeaveCurrentTool(std::int16_t newKind);
// A tool kind chosen again while current is left for the tools palette's
// tool; otherwise the current tool is left for it, when it may be.
void App_ToggleToolMode(std::int16_t kind);
// Ends a tool entered for a single drag.
void App_EndTemporaryTool();
void App_ShowCurrentToolButton();
// The palette button of a kind that the tools palette presses, or 0.
std::int32_t App_ToolButton(std::int16_t kind);
