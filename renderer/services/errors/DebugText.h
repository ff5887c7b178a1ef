#pragma once
// Texts of the renderer's internal consistency checks: one line each on
// standard error, through a sink that tests can replace.
#include <string_view>

using DebugTextSink = void (*)(std::string_view text);

// Writes the text as one line to the current sink.
void DebugText(std::string_view text);
// Replaces the sink (null restores standard error) and answers the previous one.
DebugTextSink SetDebugTextSink(DebugTextSink sink);
