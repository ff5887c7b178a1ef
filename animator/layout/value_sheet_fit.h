#pragma once
// Curve fitting of sampled channels from the value sheets and for whole
// elements, deletion of the selected cells' frame keys, and the temporary
// key and channel marks behind the selected cells that element-wide
// commands act on.
#include <cstdint>

#include "animator/layout/value_sheet_walk.h"

struct Channel;
struct Element;
struct LayoutPane;

// Fits an editable scalar channel's frame keys over the frames (cut to the project's)
// into keys within the tolerance, dropping its speed curve first (changes 21
// and 26).  The frame keys of the range give way to the keys; those outside
// it stay.  With marks a channel is recorded and fitted once per
// operation.
void Channel_FitSamples(Channel* channel, std::int32_t firstFrame, std::int32_t lastFrame, double tolerance,
                        bool withMarks);

bool ValueSheet_CurveFit(LayoutPane* pane, std::int32_t firstFrame, std::int32_t lastFrame, double tolerance);
void Element_CurveFitChannels(Element* element, std::int32_t firstFrame, std::int32_t lastFrame, double tolerance);
bool ValueSheet_DeleteSelectedKeys(LayoutPane* pane);
// The pane is a value sheet with a selected cell, in its rectangle or not.
bool ValueSheet_HasSelectedCells(LayoutPane* pane);
// Level 0 marks keys (bit 15), level 1 channels (bit 31).
void ValueSheet_MarkSelection(LayoutPane* pane, std::int32_t channelLevel, bool on);
// On the layout window's third pane when it is sheet A or B.
void Layout_MarkSelectedKeys(bool on);
void Layout_MarkSelectedChannels(bool on);
