#pragma once
// The vertex lists belong to the display; this name stays for the file
// readers that include it.
#include "animator/display/vertex/vertex_list.h"
