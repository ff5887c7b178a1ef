#pragma once
// The QuickTime VR scene movie made from a rendered source; built with the
// next stage of the QuickTime services.
#include "renderer/Source/LaterStage.h"

struct UFFileRec;

LATER_STAGE void QTVRWarp(UFFileRec* source, UFFileRec* destination);
