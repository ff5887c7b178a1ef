#pragma once
// Shader plug-ins over a frame: a group's shader override becomes a shader
// instance (a kind-4 attachment of the group's list) whose library is loaded
// once per frame as a connection that every instance naming the same file
// shares.  Per frame: ShaderInitialize (InitFrame), ShaderSetup per override
// (ReadOverrideTWShader), ShaderOpen per instance (SetupShaders), the
// per-sample calls (ShaderShading.h), ShaderClose per instance and
// ShaderFinish (FinishFrame).
#include <cstdint>

#include "plugins/abi/plugin_records.h"
#include "renderer/Source/GroupRecord.h"

struct LightRec;
struct SHADRecord;
struct ShaderConnection;
struct ShaderVarsRec;
struct UFFileRec;

// The custom data relocation table of a shader override ('SHA2'), as the
// override reader leaves it in a memory-budget block: 32-bit words in the
// machine's order.
struct ShaderRelocationTable {
  std::uint32_t totalSize;  // bytes of the whole table
  std::uint32_t count;      // entries: slot offset, payload size, payload bytes
};

// One group's use of a shader library: a memory-budget block, this header
// followed by the parameter data (relocated slots widened to pointers) and
// the copy of the relocation table.
struct ShaderInstance {
  GroupAttachment head;            // kind 4, the block's size, the next attachment
  UFFileRec* file;                 // the library for this build (the "_64" name)
  ShaderConnection* connection;
  ShaderCallRecord* threadRecords; // one per render thread of the job
  std::int32_t threadCount;
  float extent[3];                 // 0: unlimited
  float amount;
  std::uint32_t kindWord;          // map kind in bits 0-4; bit 7, bit 13 invert colour, bit 14 invert coverage
  std::uint32_t extentFlag;        // 0x1000000 when some extent is above 0
  std::uint32_t blendMode;         // 'ABLD'; bits 2-3 how the map result applies
  std::int32_t dataSize;           // bytes of parameter data, after widening
  std::int32_t interfaceVersion;
  std::int32_t opened;
  std::uint32_t relocationSize;    // bytes of the table copy behind the data, 0 for none

  unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }
};

constexpr std::uint32_t kShaderMapKindMask = 31;
constexpr std::uint32_t kShaderReflectionMapKind = 28;
constexpr std::uint32_t kShaderHasExtent = 0x1000000;

// Appends a shader instance for the override to the group (nothing when the
// frame's shaders are off or the override names no file).  Takes over the
// override's data block and the relocation table (null when none) and
// releases both; 0.
std::int32_t ShaderSetup(GroupRec* group, SHADRecord* shader, ShaderRelocationTable* relocation,
                         const float extent[3], std::uint32_t blend);
// Asks the library for the instance's needs and result flags and applies the
// frame's switches to them.
void ShaderInformation(ShaderInstance* instance);
// Adds to the needs word what the map kind of the kind word needs.
void SetShaderModeFlags(std::uint32_t kindWord, std::uint32_t* needs);
// Copies thread 0's record to every other thread's, each with its own
// matrix pointer.
void CopyShaderThreads(ShaderInstance* instance);

void ShaderInitialize();
void ShaderOpen(GroupRec* group, ShaderInstance* instance);
void ShaderClose(ShaderInstance* instance);
void ShaderFinish();
// The calling thread's record of the shader it is running, or null.
ShaderCallRecord* ShaderGetGlobalShaderThread();

// The frame's connections, newest first.
ShaderConnection* ShaderConnections();
// The per-thread slots of the call in progress (null outside one).
ShaderVarsRec* CurrentShadingContext(std::uint32_t thread);
ShaderInstance* CurrentShaderInstance(std::uint32_t thread);
// The render thread of the shader call the calling thread is making (its
// OpenMP number outside one).
std::uint32_t CallingShaderThread();
// The light the host callbacks hand out for a light the group excludes.
LightRec* NullShaderLight();

// A call into a shader library, for the scope of the object: the thread's
// slots point at the context and the instance, and a library that is not
// safe on several threads (or, with `always`, any library) is locked while a
// parallel region runs, unless the thread holds its lock already (a shader
// that re-enters the renderer may call itself again).
class ShaderCallScope {
 public:
  ShaderCallScope(ShaderInstance* instance, ShaderVarsRec* context, std::uint32_t thread, bool always = false);
  ~ShaderCallScope();
  ShaderCallScope(const ShaderCallScope&) = delete;
  ShaderCallScope& operator=(const ShaderCallScope&) = delete;

 private:
  ShaderInstance* instance_;
  std::uint32_t thread_;
  ShaderVarsRec* savedContext_ = nullptr;
  ShaderInstance* savedInstance_ = nullptr;
  std::int64_t savedThread_;
  bool locked_ = false;
};

// The words of a shader instance that the group set-up reads, and its status
// word, whose bits 8 and 9 the set-up sets as it does a map's blend word.
struct ShaderGroupWords {
  std::uint32_t channel;    // bits 0-4 the channel, bit 5 the second texture set
  std::uint32_t* status;
  std::uint32_t flags;      // 0x4000 displaces, 0x8000 reflects, 0x10000 needs bump frames, 0x40000 ray traced
  std::uint32_t modifyMask;
};
// From the record of the calling render `thread` (0 outside the shading
// passes): every call changes its thread's flags and needs until it returns.
void GetShaderGroupWords(ShaderInstance* shader, std::uint32_t thread, ShaderGroupWords* words);
