#include "later_stage_doubles.h"

#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/ShadingStage.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Util_Libs/FactRecords.h"
#include "renderer/Util_Libs/UError.h"

ShaderDouble gShaders;
int gSampledLayers = 0;

// The double's shader attachment.
struct ShaderAttachment {
  GroupAttachment head;
  ShaderDoubleWords words;
};

std::int32_t ShaderSetup(GroupRec* group, SHADRecord* shader, ShaderRelocationTable* relocation,
                         const float extent[3], std::uint32_t blend) {
  ShaderSetupCall call{group, shader->dataLength, {}, {}, {extent[0], extent[1], extent[2]}, blend};
  if (shader->data) call.data.assign(shader->data, shader->data + shader->dataLength);
  if (relocation) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(relocation);
    call.relocation.assign(bytes, bytes + relocation->totalSize);
  }
  gShaders.calls.push_back(call);
  ReleaseMemoryBlock(shader->data);
  shader->data = nullptr;
  ReleaseMemoryBlock(relocation);
  auto* a = static_cast<ShaderAttachment*>(AllocateMemoryBlock(sizeof(ShaderAttachment)));
  a->head = GroupAttachment{kAttachShader, sizeof(ShaderAttachment), nullptr};
  a->words = gShaders.next;
  if (group->lastAttachment) {
    group->lastAttachment->next = &a->head;
  } else {
    group->attachments = &a->head;
  }
  group->lastAttachment = &a->head;
  return 0;
}

void GetShaderGroupWords(ShaderAttachment* shader, ShaderGroupWords* words) {
  words->channel = shader->words.channel;
  words->status = &shader->words.status;
  words->flags = shader->words.flags;
  words->modifyMask = shader->words.modifyMask;
}

void SampleBackgroundLayer(BackgroundLayer*, float*, float, float, const float*, void*, void*) { ++gSampledLayers; }
