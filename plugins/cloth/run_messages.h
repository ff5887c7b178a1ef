#pragma once
// The run's error texts and the two names they may carry (the object and
// the file the failing operation worked on), and the time texts of the
// progress window.
#include <cstdint>

#include "plugins/kit/pstr255.h"

// Set before an operation that can fail on an object or a file.
void SetMessageObjectName(const PStr255& name);
void SetMessageFileName(const char* name);
const PStr255& MessageObjectName();
const PStr255& MessageFileName();

// The text the error window shows for a run state.
void ErrorText(PStr255& out, std::int32_t code);
// "hh:mm:ss" of a tick count (1/60 s), at least one second.
void TimeText(PStr255& out, std::uint32_t ticks);
