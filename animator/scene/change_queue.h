#pragma once

#include <cstdint>

#include "base/change_queue.h"

// Change codes: what a change message announces (the idle handler
// dispatches by code). The object a code takes is given in brackets.
enum ChangeCode : int32_t {
  kChangeRedrawViews = 1,            // (0 or window kind)
  kChangeRedrawViewsRetained = 2,    // (0 or window kind)
  kChangeCameraRecord = 3,           // (record held by a camera)
  kChangePathWindowFirst = 4,
  kChangePathWindow = 5,
  kChangeLights = 6,
  kChangeCameraProjection = 7,       // (window kind 4)
  kChangeCameraViewParameters = 8,   // (window kind 4)
  kChangeSceneBounds = 9,
  kChangeCameraDisplayMode = 10,     // (0 or 1)
  kChangeOpenEditor = 11,            // (element)
  kChangeRefreshDialog = 12,         // (dialog id)
  kChangeRefreshDialogItems = 13,    // (dialog id)
  kChangeRebuildDialogs = 14,        // (kind code or dialog id)
  kChangeCreateEditor = 15,          // (kind code)
  kChangeShowInEditor = 16,          // (element or 0)
  kChangeRefreshEditors = 17,
  kChangeDialogPage = 18,            // (page id)
  kChangeLayoutRows = 19,
  kChangeLayoutProjectOpened = 20,
  kChangeLayout21 = 21,
  kChangeNothing22 = 22,
  kChangeLayout23 = 23,              // (0 or 1)
  kChangeLayout24 = 24,
  kChangeLayoutRebuild = 25,
  kChangeLayoutSelection = 26,       // (layout pane 1, 2 or 3)
  kChangeLayoutPart = 27,            // (layout pane 1, 2 or 3)
  kChangeLayoutRow = 28,             // (row)
  kChangeLayout29 = 29,
  kChangeLayoutRedraw30 = 30,
  kChangeLayoutRedraw31 = 31,
  kChangeLayout32 = 32,
  kChangeLayoutRedrawPart = 33,      // (layout pane or 0)
  kChangeLayoutSelectionPart3 = 34,  // (3)
  kChangeSnapTime = 35,
  kChangeCurrentTime = 36,           // (0 or element)
  kChangeElementChannels = 37,       // (element)
  kChangeNothing38 = 38,
  kChangeUndoStepClosed = 39,
  kChangeProjectTiming = 40,
  kChangeAnimationAppeared = 41,
  kChangeProject = 42,
  kChangeDeformation = 43,           // (element)
  kChangeGeometry = 44,              // (element)
  kChangeHierarchy = 45,
  kChangeWindowLayout = 46,          // (window kind or 0)
  kChangeRebuildMenu = 47,           // (menu id or 0)
  kChangeUndo = 48,
  kChangePendingChannels = 49,
  kChangeTimingPalette = 50,
  kChangePathWindowSecond = 51,
  kChangePlugInEvents = 52,
  kChangePlugInNotices = 53,
};

// The masks the posters use with each code (the dispatcher routes by code and
// object only).
uint32_t ChangeCode_DefaultMask(int32_t code);

// The object of a change message: an element or record, or a small number
// (a window kind, dialog id, row or menu id).
using ChangeObject = const void*;
inline ChangeObject ChangeNumber(intptr_t number) { return reinterpret_cast<ChangeObject>(number); }

// Posts a message unless the code is suppressed. A message whose code and
// object are already waiting is dropped.
void Element_PostChange(int32_t code, ChangeObject object, uint32_t mask);
// The same with the code's usual mask.
void Element_PostChange(int32_t code, ChangeObject object = nullptr);
void Element_PostChange36(ChangeObject object);

bool Element_IsChangeSuppressed(int32_t code);
void ChangeSuppress_Add(int32_t code);
void ChangeSuppress_Remove(int32_t code);  // the first occurrence

// The program's queue, created on first use.
Atlas::ChangeQueue* ChangeQueue_Get();
void ChangeQueue_SuspendPush();
void ChangeQueue_SuspendPop();
// Teardown: frees the queue and empties the suspension stack.
void ChangeQueue_Clear();

// The idle handler's first half: false when there is no queue, it is
// suspended or empty; otherwise takes the oldest message off the queue.
struct ChangeMessage {
  int32_t code = 0;
  ChangeObject object = nullptr;
  uint32_t mask = 0;
};
bool ChangeQueue_TakeNext(ChangeMessage* out);

// Drops every waiting message whose object is the given one (an element that
// leaves the scene), keeping the others in their order.
void ChangeQueue_ForgetObject(ChangeObject object);
