/*
 * Makes the drawing engines of the views and keeps the process-wide list of live ones. Making and
 * listing are separate steps: no maker here lists its engine, so that is left to the caller. The
 * owned flag stored with an entry decides whether removing, purging or clearing also deletes the
 * engine.
 */
#include "animator/views/view_engines.h"

#include <algorithm>
#include <vector>

#include "animator/views/TriD/GL/gl_context.h"
#include "animator/views/TriD/GL/trid_gl_engine.h"
#include "animator/views/TriD/trid_zdepth.h"

namespace {

struct Entry {
  Engine3D::TriD_Engine* engine;
  bool owned;
};

std::vector<Entry>& List() {
  // Built on first use, so code running during static initialisation can already list an engine.
  static std::vector<Entry> list;
  return list;
}

auto Find(const Engine3D::TriD_Engine* engine) {
  return std::find_if(List().begin(), List().end(), [engine](const Entry& e) { return e.engine == engine; });
}

}  // namespace

Engine3D::TriD_Engine* MakeViewEngine(std::int32_t kind, Engine3D::TriD_EnginePort* port) {
  if (kind == 2) {
    // Only the OpenGL exception leads to the fallback; anything else thrown by the constructor
    // reaches the caller.
    try {
      return new Engine3D::TriD_GLEngine(port);
    } catch (const Engine3D::GL_ExceptionX&) {
      // No OpenGL context here: the z-buffer engine draws the same picture.
    }
  }
  return new Engine3D::TriD_ZDepth(port);
}

namespace {
ViewEngineMaker gMaker = nullptr;
}

ViewEngineMaker SetViewEngineMaker(ViewEngineMaker maker) {
  const ViewEngineMaker previous = gMaker;
  gMaker = maker;
  return previous;
}

Engine3D::TriD_Engine* MakeEngineForView(std::int32_t kind, Engine3D::TriD_EnginePort* port) {
  return gMaker ? gMaker(kind, port) : MakeViewEngine(kind, port);
}

void LiveEngines_Add(Engine3D::TriD_Engine* engine, bool owned) {
  // Adding a listed engine again changes nothing: the owned flag of the first call stays.
  if (!engine || Find(engine) != List().end()) return;
  List().push_back({engine, owned});
}

void LiveEngines_Remove(Engine3D::TriD_Engine* engine) {
  auto it = Find(engine);
  if (it == List().end()) return;
  if (it->owned) delete it->engine;
  List().erase(it);
}

bool LiveEngines_Contains(const Engine3D::TriD_Engine* engine) { return Find(engine) != List().end(); }

int LiveEngines_Count() { return int(List().size()); }

// The answer is a copy of the pointers, so a caller may add or remove engines while walking it.
std::vector<Engine3D::TriD_Engine*> LiveEngines_All() {
  std::vector<Engine3D::TriD_Engine*> all;
  for (const Entry& e : List()) all.push_back(e.engine);
  return all;
}

void LiveEngines_Purge() {
  std::vector<Entry> kept;
  for (const Entry& e : List()) {
    if (e.engine->GetPort()) {
      kept.push_back(e);
    } else if (e.owned) {
      delete e.engine;
    }
  }
  List() = std::move(kept);
}

void LiveEngines_Clear() {
  for (const Entry& e : List())
    if (e.owned) delete e.engine;
  List().clear();
}
