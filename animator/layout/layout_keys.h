#pragma once
// Keys in the time bar: picking them with the mouse (toggle, rectangle, hit
// test), dragging the selected keys along time, shifting a row's keys,
// scaling against the time selection, copying with Alt, and undoing a drag
// that made two keys of one curve meet.
#include <cstdint>
#include <vector>

#include "base/fw_rect.h"

class FWDrawContext;
class FWWindow;
struct Channel;
struct Element;
struct LayoutModel;

// Per-channel pick operations.
enum KeyPickOp : std::int32_t {
  kPickDeselect = 1,
  kPickDeselectAll = 2,  // every key of the scene (press entries only)
  kPickToggle = 3,
  kPickRect = 4,
  kPickRectToggle = 5,
  kPickHitTest = 6,
  kPickAddUnderPoint = 7,
};

// Press answers.
enum KeyPressResult : std::int32_t {
  kPressNothing = 0,
  kPressKey = 1,
  kPressKeyBar = 2,
  kPressScaleKey = 3,  // a key hit with Control and a time selection
  kPressToggled = 4,
  kPressSelectionChanged = 5,
};

enum KeyDragType : std::int32_t {
  kDragMoveSelected = 1,
  kDragShiftAll = 2,
  kDragScaleSelected = 3,
};

// The scale drag's settings: mode 2 keeps the pivot's first time, 3 its
// last; the pivot range is the time selection when the drag began.
struct KeyScaleSettings {
  std::int16_t mode = 2;
  double pivotFirst = 0, pivotLast = 0;
};
KeyScaleSettings& Layout_KeyScaleSettings();

// A channel row's time-bar cell (row and cell index in the slot).
std::int32_t TimeBar_PressChannel(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell,
                                  FWPoint point, std::int32_t op, double* keyTime, std::int32_t* keyNumber);
// An element row (every channel) or a folder row (the folder's channels).
std::int32_t TimeBar_PressRow(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell,
                              FWPoint point, std::int32_t op, double* keyTime, std::int32_t* keyNumber,
                              std::int32_t* keyChannel);
bool TimeBar_SelectRectChannel(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell,
                               const FWRect& rect);
bool TimeBar_SelectRectRow(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell,
                           const FWRect& rect);

// Drags on element, folder and channel rows; TimeBar_DragKey on the one
// channel of a row and the key number it was given.  False when the mouse
// is released before it moves.  The key time goes in as the grabbed key's
// and comes back as the final time.
bool TimeBar_DragKeys(LayoutModel* model, FWDrawContext* context, FWWindow* window, std::int32_t dragType,
                      std::int16_t snapMode, std::int32_t slot, std::int32_t row, std::int32_t cell,
                      Element* element, std::int32_t channelId, std::int32_t keyNumber, FWPoint press,
                      double* keyTime);
bool TimeBar_DragKey(LayoutModel* model, FWDrawContext* context, FWWindow* window, std::int32_t dragType,
                     std::int16_t snapMode, std::int32_t slot, std::int32_t row, std::int32_t cell, Element* element,
                     std::int32_t channelId, std::int32_t keyNumber, FWPoint press, double* keyTime);

// Toggles the selection of the channel's keys strictly between from and to
// (widened by half a frame); true when any toggled.
bool Keys_ToggleInTimeRange(Channel* channel, double from, double to);
// Two keys of one of the channel's curves share a time.
bool Channel_HasCollidingKeys(Channel* channel);

// The visited marks a key move leaves on the channels it recorded for undo:
// cleared on every channel of the scene.
void Channels_ClearVisitedAll();
// Moves the channel's selected keys by dt as a key drag does, recording the
// channel for undo once per move (it stays marked visited).
void TimeBar_MoveSelectedKeys(Channel* channel, double dt);
// Ends a key move over the channels, after its undo step closed: when two
// keys of one curve meet, the step is undone and the collision dialog says
// where (false); otherwise the moved curves are rebuilt and marked dirty.
bool TimeBar_FinishKeyMove(const std::vector<Channel*>& channels);
