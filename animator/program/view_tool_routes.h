#pragma once
// The tools a press in a 3-D window hands on (view_tools.h), routed to the
// element code that serves each; tools without a route do nothing.
void ViewToolRoutes_Install();
