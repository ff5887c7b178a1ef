#pragma once
// The layout statements of the plug-in dialogs' OpenGL view ("TW_GLView"):
// those of a plain view; its record is the view record behind a version
// byte.
#include "framework/window_layout_text.h"

void RegisterGLViewLayoutCodec(FWLayoutCodecs& codecs);
