#include "renderer/Source/ShadowCache.h"

ShadowCacheList gShadowCache{};
