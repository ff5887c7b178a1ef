// A shader library for the renderer's tests: it answers the needs and result
// flags of its parameter data, returns the results the data holds, and notes
// what it saw in the test's probe record.  With SHADER_TEST_LOG set it
// appends a line per load, unload and entry call to that file.
#include "renderer/tests/shaders/probe_shader.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

// C linkage keeps the entry names unmangled, so that they can be looked up by name, and default
// visibility exports them even from a build that hides its symbols.
#define SHADER_ENTRY extern "C" __attribute__((visibility("default")))

namespace {

// Opens, appends and closes for each line, so that the log is complete on disk after every call
// and carries on across loads. An unset or empty variable turns it off.
void Log(const char* line) {
  const char* path = std::getenv("SHADER_TEST_LOG");
  if (!path || !*path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line);
    std::fclose(f);
  }
}

// Run by the dynamic loader, not by the host, so the log shows real loads and unloads: a second
// dlopen of a library that is still loaded adds no line.
__attribute__((constructor)) void Loaded() { Log("load"); }
__attribute__((destructor)) void Unloaded() { Log("unload"); }

// The instance data: a copy of the parameters.
ProbeParameters Parameters(const void* data, std::int32_t size) {
  // Missing or short data leaves the record as default-constructed. Longer data is accepted and
  // its tail ignored here, and customSlot may point into that tail.
  ProbeParameters p;
  if (data && size >= static_cast<std::int32_t>(sizeof p)) std::memcpy(&p, data, sizeof p);
  return p;
}

void Copy3(float* to, const float* from) { std::memcpy(to, from, 3 * sizeof(float)); }

#ifndef PROBE_LAYERS_ONLY
// Reads a pointer field of the host's sample at a byte offset the test supplies, so the library
// needs no knowledge of the sample's layout. The offset must be that of a pointer.
void* SamplePointer(const void* sample, std::uint32_t offset) {
  void* p = nullptr;
  std::memcpy(&p, static_cast<const unsigned char*>(sample) + offset, sizeof p);
  return p;
}

// The vertex of kProbeVertex as the model callback gives it: the callback's
// first non-zero answer, or 0 with the position.
std::int32_t ReadVertex(const ProbeParameters& p, const ShaderCallRecord* r, double position[3]) {
  // The library's own code for a call with no sample or no model callback, where there is nobody
  // to ask.
  if (!r->sample || !r->modelQuery) return -100;
  void* group = SamplePointer(r->sample, p.sampleGroupOffset);
  ShaderModelVertexRecord v{};
  v.group = group;
  // Number 0 means the first corner of the facet being shaded. Other numbers go through a
  // reference request, which writes its single answer straight into v.vertex.
  if (p.vertexNumber == 0) {
    ShaderModelFacetRecord f{};
    f.group = group;
    f.facet = SamplePointer(r->sample, p.sampleFacetOffset);
    if (const std::int32_t e = r->modelQuery(kShaderModel_GETF, sizeof f, &f)) return e;
    v.vertex = f.vertex[0];
  } else {
    ShaderModelRefRecord ref{group, p.vertexNumber, 1, &v.vertex};
    if (const std::int32_t e = r->modelQuery(kShaderModel_VREF, sizeof ref, &ref)) return e;
  }
  if (const std::int32_t e = r->modelQuery(kShaderModel_GETV, sizeof v, &v)) return e;
  // Reached only when every request succeeded, so the caller's position keeps its initial value
  // after a refusal.
  std::memcpy(position, v.position, sizeof v.position);
  return 0;
}
#endif

// Counts the thread in, keeping the most threads inside at once.
void Enter(ProbeRecord* probe) {
  const std::int32_t now = ++probe->inside;
  std::int32_t most = probe->mostInside.load();
  // A failed exchange reloads most. If threads count 2 and 3 and the 3 is stored first, the thread
  // with 2 fails, sees 3 and stops, so the maximum never goes down.
  while (now > most && !probe->mostInside.compare_exchange_weak(most, now)) {
  }
}

}  // namespace

SHADER_ENTRY std::int32_t TWShaderHostInfo(ShaderHostInformation* host) {
  Log("TWShaderHostInfo");
  (void)host;
  return 0;
}

SHADER_ENTRY std::int32_t TWShaderInformation(ShaderInfoBlock* block) {
  Log("TWShaderInformation");
  const ProbeParameters p = Parameters(block->data, block->dataSize);
  if (p.probe) {
    ++p.probe->informationCalls;
    // The version field carries the host's value in and the library's out, so it has to be noted
    // before the 3 below replaces it.
    p.probe->hostVersion = block->version;
    p.probe->dataSize = block->dataSize;
  }
  block->needs = p.needs;
  block->resultFlags = p.flags;
  block->version = 3;
  return 0;
}

SHADER_ENTRY std::int32_t TWShaderInitialize(ShaderInitBlock* block) {
  Log("TWShaderInitialize");
  const ProbeParameters p = Parameters(block->data, block->dataSize);
  if (p.probe) {
    ++p.probe->initializeCalls;
    p.probe->pluginData = block->pluginData;
  }
  // A refusal asked for by the test is still counted, but leaves before the allocation, so there
  // is no instance data to give back.
  if (p.initializeResult != 0) return p.initializeResult;
  // Allocated with the host's function because TWShaderFinish returns it through hostFree.
  auto* own = static_cast<ProbeParameters*>(block->hostMalloc(sizeof(ProbeParameters)));
  if (!own) return 1;
  std::memcpy(static_cast<void*>(own), &p, sizeof p);
  // customSlot is a byte offset into the raw data, 0 meaning none. The pointer must fit whole:
  // with 8-byte pointers, slot 64 needs at least 72 bytes of data.
  if (p.customSlot != 0 && block->dataSize >= static_cast<std::int32_t>(p.customSlot + sizeof(void*)))
    std::memcpy(&own->custom, static_cast<const unsigned char*>(block->data) + p.customSlot, sizeof(void*));
  block->instanceData = own;
  return 0;
}

SHADER_ENTRY std::int32_t TWShaderFinish(ShaderFinishBlock* block) {
  Log("TWShaderFinish");
  auto* own = static_cast<ProbeParameters*>(block->instanceData);
  if (own && own->probe) ++own->probe->finishCalls;
  block->hostFree(own);
  return 0;
}

#ifndef PROBE_LAYERS_ONLY
// Fixed results from the parameters are written first, then the mode replaces the ones it
// computes. Past Enter each path must reach the decrement at the end, or the thread would stay
// counted as inside.
SHADER_ENTRY std::int32_t TWShaderShade(ShaderCallRecord* r) {
  const auto* p = static_cast<const ProbeParameters*>(r->instanceData);
  if (!p) return 1;
  ProbeRecord* probe = p->probe;
  if (probe) {
    Enter(probe);
    ++probe->shadeCalls;
  }
  // The last call's words, unless threads meet inside (they would race).
  if (probe && p->mode != kProbeMeet) {
    probe->flags = r->resultFlags;
    probe->needs = r->needs;
    Copy3(probe->point, r->point);
    Copy3(probe->neighbourX, r->neighbourX);
    Copy3(probe->footprint, r->footprint);
    // Taken before the line below overwrites the scalar with the library's own result.
    probe->scalarOnEntry = r->scalar;
    probe->sample = r->sample;
  }
  r->scalar = p->scalar;
  Copy3(r->colour, p->colour);
  Copy3(r->addedColour, p->added);
  Copy3(r->addedColour2, p->added2);
  Copy3(r->addedColour3, p->added3);
  r->mapCoverage = p->coverage;
  Copy3(r->mapColour, p->mapColour);
  Copy3(r->bump, p->bump);
  Copy3(r->displacement, p->displacement);
  if (p->mode == kProbeCastRay) {
    float colour[3] = {0, 0, 0};
    double distance = -1;
    // The thread is still counted as inside during the cast, so a hit that enters this library
    // again on the same thread raises mostInside to 2.
    r->hostCastRay(colour, &distance, r->point[0], r->point[1], r->point[2], p->rayDirection[0], p->rayDirection[1],
                   p->rayDirection[2]);
    Copy3(r->colour, colour);
    if (probe) {
      Copy3(probe->rayColour, colour);
      probe->rayDistance = distance;
    }
  } else if (p->mode == kProbeGraph) {
    // The host's request, found by name in the process as every shader finds it.
    using Request = std::int32_t (*)(void*, std::int32_t, std::int32_t, void*);
    static const auto request = reinterpret_cast<Request>(dlsym(RTLD_DEFAULT, "TW_GraphDataRequest"));
    float y = -1;
    if (request && p->custom) {
      // The variable goes in as 0.25 and is read back as the grey level. A refused request or a
      // negative answer ends in the red below.
      y = 0.25f;
      if (request(p->custom, 200, 0, &y) != 0) y = -1;
    }
    r->colour[0] = r->colour[1] = r->colour[2] = y < 0 ? 1 : y;
    if (y < 0) r->colour[1] = r->colour[2] = 0;  // red: no graph
  } else if (p->mode == kProbeLights || p->mode == kProbeHighlight) {
    const bool highlights = p->mode == kProbeHighlight;
    float sum[3] = {0, 0, 0};
    void* cursor = nullptr;
    // The host moves the cursor and nulls it at the end. The body runs before that test, so the
    // light delivered with the last call still counts, and a call that fills in nothing adds
    // nothing.
    do {
      std::int32_t diffuse = 0, specular = 0;
      float cosine = 0, d[3] = {0, 0, 0}, c[3] = {0, 0, 0};
      r->hostLight(&cursor, &diffuse, &specular, &cosine, &d[0], &d[1], &d[2], &c[0], &c[1], &c[2]);
      // Lights with a cosine of 0 or less are dropped. A light of 0.8 at cosine 0.5 adds 0.4.
      if ((highlights ? specular : diffuse) && cosine > 0)
        for (int k = 0; k < 3; ++k) sum[k] += c[k] * cosine;
    } while (cursor);
    Copy3(highlights ? r->addedColour2 : r->colour, sum);
  } else if (p->mode == kProbeDirection) {
    Copy3(r->colour, r->point);
  } else if (p->mode == kProbeVertex) {
    double at[3] = {0, 0, 0};
    const std::int32_t result = ReadVertex(*p, r, at);
    const double distance = std::sqrt(at[0] * at[0] + at[1] * at[1] + at[2] * at[2]);
    // Distance becomes grey, clipped at white: 5 with a whiteDistance of 10 gives 0.5, and 10 or
    // more gives 1.
    const float grey = static_cast<float>(std::min(1.0, distance / p->whiteDistance));
    r->colour[0] = r->colour[1] = r->colour[2] = grey;
    if (result != 0) r->colour[0] = 1, r->colour[1] = r->colour[2] = 0;  // red: the callback refused
    if (probe) {
      probe->vertexResult = result;
      std::memcpy(probe->vertexPosition, at, sizeof at);
    }
  } else if (p->mode == kProbeMeet && probe) {
    // The deadline ends the wait when threads are let in one at a time and no second one can
    // arrive. Once one thread sets met, the others leave too.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!probe->met && std::chrono::steady_clock::now() < until) {
      if (probe->inside.load() >= 2) probe->met = true;
      std::this_thread::yield();
    }
  } else if (probe) {
    // Holds the call open for a moment, so that threads entering together overlap and show in
    // mostInside.
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  if (probe) --probe->inside;
  return 0;
}
#endif

// Counts its calls and how many threads are inside at once.
SHADER_ENTRY std::int32_t TWShaderFillLayers(ShaderCallRecord* r, void* connection) {
  const auto* p = static_cast<const ProbeParameters*>(r->instanceData);
  ProbeRecord* probe = p ? p->probe : nullptr;
  if (!probe) return 0;
  // Shares the inside counters with the shade entry, so mostInside covers both kinds of call.
  Enter(probe);
  ++probe->fillCalls;
  probe->fillConnection = connection;
  probe->fillSurface = r->surface;
  probe->sample = r->sample;
  std::this_thread::sleep_for(std::chrono::microseconds(50));
  --probe->inside;
  return 0;
}

// Reports success without creating a layer.
SHADER_ENTRY std::int32_t TWShaderInitLayers(void*) { return 0; }
SHADER_ENTRY std::int32_t TWShaderReinitialize(ShaderInitBlock*) { return 0; }
