#pragma once
// The image-buffer functions of the host API that the front end defines
// itself (their prototypes are the host API's): offscreen 32-bit images on
// the framework's ImageBuffer, known to plug-ins by handles of the host
// API's table.  Loading an image from a file is not offered.
#include "plugins/abi/host_api.h"
