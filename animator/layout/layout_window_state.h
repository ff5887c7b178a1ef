#pragma once
// The layout window's state in its window record: the shown pane count and
// top row, each pane's width and shown switch, the sheets' column widths and
// scroll offsets, and the time bar's scroll and zoom.
void LayoutWindowState_Install();
