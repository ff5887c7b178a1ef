#pragma once
// What the kit UI's test plug-in asks of pluginrun's headless host: keys,
// clicks and the pointer as a user gives them, and the pixels a dialog
// shows; and the host calls of the kit that the cases count.
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/abi/host_api.h"
#include "plugins/kit/pstr255.h"

class CTWU_Window;

namespace kitui {

// The framework's virtual keys the cases press.
inline constexpr std::int32_t kKeyBack = 0x08, kKeyReturn = 0x0D, kKeyEnter = 0x0E, kKeyEscape = 0x1B, kKeyEnd = 0x23;

// Queued for the window in front when they are read.
void Key(std::int32_t virtualKey, const char* text = "");
void Type(const char* text);
// Queued at a point of a shown dialog.
void Click(TW_Dialog dialog, std::int32_t h, std::int32_t v);

struct Point {
  std::int32_t h = 0, v = 0;
};
// A press at the first point that moves through the others and is released
// at the last, as the host's tracking polls see it.
void Drag(TW_Dialog dialog, const std::vector<Point>& points);
// The button already up at p.
void Released(TW_Dialog dialog, Point p);

// Runs the window with f called from a host timer afterMs into the run (a
// shown dialog takes clicks; one not yet shown has no place on the screen).
bool RunWith(CTWU_Window& window, std::int32_t afterMs, void (*f)(TW_Dialog));

TW_Dialog FrontDialog();
// 0xRRGGBB, -1 when the host cannot tell.
std::int32_t DialogPixel(TW_Dialog dialog, std::int32_t h, std::int32_t v);

// Calls of the kit's host functions since the counter was set to 0.
extern int gSetEditTextCalls;
extern int gHiliteRectCalls;

// A control's text as the host holds it, and the text set as a user leaves it.
std::string TextOf(TW_Control control);
void SetText(TW_Control control, const std::string& text);

// A 32-bit buffer pixel as 0xRRGGBB.
std::uint32_t BufferPixel(TW_ImageBuffer buffer, std::int32_t h, std::int32_t v);

std::string Hex(std::uint32_t rgb);
void Log(const std::string& line);

}  // namespace kitui
