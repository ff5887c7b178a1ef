#pragma once
// The engines of the 3-D views: making one of an engine kind on a port, and
// the process-wide list of live engines through which a texture reaches
// every engine that draws it.
#include <cstdint>
#include <vector>

namespace Engine3D {
class TriD_Engine;
class TriD_EnginePort;
}  // namespace Engine3D

// Kind 2 is OpenGL, which falls back to the z-buffer engine when no OpenGL
// context can be had; kind 1 and any other kind the z-buffer engine.
Engine3D::TriD_Engine* MakeViewEngine(std::int32_t kind, Engine3D::TriD_EnginePort* port);

// What the shading records make their engines with: MakeViewEngine unless
// another maker is installed (a test's engine that fails).  Answers the
// previous maker; null puts MakeViewEngine back.
using ViewEngineMaker = Engine3D::TriD_Engine* (*)(std::int32_t kind, Engine3D::TriD_EnginePort* port);
ViewEngineMaker SetViewEngineMaker(ViewEngineMaker maker);
Engine3D::TriD_Engine* MakeEngineForView(std::int32_t kind, Engine3D::TriD_EnginePort* port);

// Listed once; owned engines (clones) are deleted by the list.
void LiveEngines_Add(Engine3D::TriD_Engine* engine, bool owned);
void LiveEngines_Remove(Engine3D::TriD_Engine* engine);
bool LiveEngines_Contains(const Engine3D::TriD_Engine* engine);
int LiveEngines_Count();
std::vector<Engine3D::TriD_Engine*> LiveEngines_All();
// Deletes the owned engines that have no port and forgets the others that
// have lost theirs.
void LiveEngines_Purge();
// Deletes every owned engine (at exit, and between tests).
void LiveEngines_Clear();
