#pragma once
// The Animation menu's commands on what the layout and path windows show:
// keys on the selected channels, the selected keys deleted, the key command
// (item 19), the path window's curve view (3, 6);
// and the items behind a dialog or a tools palette button: the offset key
// dialog (25), the morph (28) and deformation (29) buttons.
#include <cstdint>

constexpr std::int32_t kLayoutWindowKind = 101;
constexpr std::int32_t kPathWindowKind = 102;

// The kind of the program window in front, 0 when none.
std::int32_t Animation_FrontWindowKind();

// Some animated element has a channel with keys selected in the layout.
bool LayoutKeysSelected();
// Every animated element with selected channels gets a key at the time of
// the time-editing mode on those channels, in one undo step.
void AddKeysToSelectedChannels();
// The selected keys of every animated element, in one undo step.
void DeleteSelectedKeys();
// The layout's third pane is a value sheet with a selected cell, inside its
// rectangle or picked one by one.
bool LayoutSheetCellsSelected();
// The channels behind the selected cells of the value sheet each get a key
// at the time of the time-editing mode, in one undo step.
void AddKeysToSelectedCellChannels();
// The keys of the value sheet's selected cells, in one undo step: their
// frame keys, and the keys behind them (sheet A: those on the selected
// frames, sheet B: those of the selected numbers).
void DeleteSelectedCellKeys();

// Items 3, 6, 19, 25, 28 and 29 of the Animation menu: whether the
// item is one of them, whether it is enabled, and its command, which does
// nothing when the item is not enabled.
bool AnimationWindowItem_Handles(std::int16_t item);
bool AnimationWindowItem_Enabled(std::int16_t item);
void AnimationWindowItem_Run(std::int16_t item);
