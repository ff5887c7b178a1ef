#pragma once
// The model-file element (kind 3, storage class 3): names an object file and
// owns the groups loaded from it, which point back at it through their first
// deformation link and carry their index in the file as the third.
#include <cstdint>
#include <span>

#include "animator/scene/region_box.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/kind_channel_tables.h"
#include "animator/scene/model_file_services.h"
#include "base/files/fs_locator.h"

namespace Atlas {
struct ObjectNode;
}

struct ModelFileElement : Element {
  std::int32_t reserved = 0;
  RegionBox region;
  std::uint8_t reservedBytes[16] = {};
  Atlas::FS_Locator file;   // the object file; its kind word is the file type
  std::uint32_t volume = 0;
  std::int32_t reservedA = 0;
  std::int32_t reservedB = 0;
  std::int32_t list = 0;    // the project's 'list'
  std::int32_t sourceCode = 0;  // from the file's 'SRCE': 0 none, 1 the noted writer, 32767 another
};

// A new model-file element; a failure while building frees what was built
// and passes the error on.
Element* ModelFile_Create();
// Frees its channels and parts, its file reference and the element.
void ModelFile_Free(Element* element);
bool ModelFile_HasFileSpec(const Element* element);
// A null locator clears the reference.
void ModelFile_SetFileSpec(Element* element, const Atlas::FS_Locator* locator);
// A null element (or one of another kind) clears the output.
void ModelFile_GetFileSpec(const Element* element, Atlas::FS_Locator* out);
// Removes every group of the model file from the scene and deletes it.
void ModelFile_DeleteGroups(Element* element);

// Alert item of string list 25102 when the groups cannot be listed.
constexpr std::int16_t kAlertModelFileGroups = 12;

// The kind's channel table: channel 40000 (name 199, bit 0).
constexpr std::int32_t kModelFileChannel = 40000;
constexpr std::int32_t kModelFileChannelName = 199;
std::int32_t ModelFile_ChannelName(std::int32_t id);
std::int32_t ModelFile_ChannelAt(std::int32_t index);
bool ModelFile_FirstChannelEnabled(std::span<const std::uint8_t> mask);
std::int32_t ModelFile_FirstEnabled(std::span<const std::uint8_t> mask);
bool ModelFile_IsEnabled(std::span<const std::uint8_t> mask, std::int32_t id);
void ModelFile_SetEnabled(std::span<std::uint8_t> mask, std::int32_t id, bool on);

class ModelFileChannelTable : public KindChannelTable {
 public:
  std::span<const KindChannelRow> Rows() const override;
  std::int32_t CreationName(std::int32_t id) const override { return ModelFile_ChannelName(id); }
  std::int32_t DisplayName(std::int32_t id) const override { return ModelFile_ChannelName(id); }
};

// The kind's routines and its file-spec service, for start-up to register.
class ModelFileKindRoutines : public ElementKindRoutines {
 public:
  Element* Create(const FWString* name) override;
  void Copy(const Element* source, Element* target) override;
  void Free(Element* element) override;
};
class ModelFileSpecs : public ModelFileServices {
 public:
  bool ModelFile_GetFileSpec(const Element* modelFile, Atlas::FS_Locator* out) override;
};

// Applies a strength-map file to a target: mode 0 replaces its weights, 1
// combines them.  0 on success; 1 when the file cannot be read, the map is
// invalid, the mode is another, or anything fails.
std::int32_t StrengthMap_LoadFile(Element* context, const Atlas::FS_Locator& file, std::int32_t mode,
                                  Atlas::ObjectNode* target);

// The version of the plug-in host's programming interface, TW_GetAPIVersion,
// is the host API's (plugins/abi/host_api.h).
