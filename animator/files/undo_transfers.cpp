/*
 * Carries the parts of undo records to and from a stream by handing them to the element, channel,
 * curve and settings transfers used for files. One object implements the scene's transfer
 * interface, and Files_InstallUndoTransfers has to install it before undo records can use it. The
 * mode argument decides the direction, so one call path serves both saving a state and restoring
 * it. Sub-objects go through three steps that switch on the same kinds: NewSubObject makes a
 * default object, TransferSubObject fills or writes it, and FreeSubObject disposes of it. A kind
 * added to one of these switches belongs in the other two as well.
 */
#include "animator/files/undo_transfers.h"

#include "animator/channels/curves/offset_key_settings.h"
#include "animator/channels/curves/project_time.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/attached_object_transfers.h"
#include "animator/files/channel_transfer.h"
#include "animator/files/display_mesh_transfer.h"
#include "animator/files/element_transfers.h"
#include "animator/files/linked_field_transfer.h"
#include "animator/files/radiosity_settings.h"
#include "animator/files/selection_set_transfer.h"
#include "animator/files/setting_transfers.h"
#include "animator/files/shockwave_settings.h"
#include "animator/files/undo_field_transfers.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/rigging/constraint_node.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/display_mesh_services.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/materials_services.h"
#include "animator/scene/project_time_ops.h"
#include "animator/scene/rigging_services.h"
#include "animator/scene/map_record.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/fs_exceptions.h"

namespace {

// These two values share switches with the kObject names from the included headers, so they must
// differ from those or the duplicate case labels will not compile.
constexpr std::uint16_t kObjectDisplayMesh = 7;
constexpr std::uint16_t kObjectPlugIn = kPlugInInstanceNodeKind;

// Most overrides have the name of the free function they call. The leading :: is essential there:
// without it the name finds the member itself, which recurses endlessly or fails to compile. The
// class has no data of its own; the settings overrides work directly on globals.
class FilesUndoTransfers : public UndoTransferServices {
 public:
  void TransferElementLink(Atlas::Strm_Stream& s, Atlas::ObjectNode** object, std::int32_t* companion,
                           int mode) override {
    ::TransferElementLink(s, object, companion, mode);
  }
  void TransferChannel(Atlas::Strm_Stream& s, Channel** channel, Channel* list, int mode) override {
    ::TransferChannel(s, channel, list, mode);
  }
  void TransferKeyRef(Atlas::Strm_Stream& s, std::int16_t* kind, Element** element, std::int32_t* channelId,
                      CurveKey** key, int mode) override {
    ::TransferKeyRef(s, kind, element, channelId, key, mode);
  }
  void TransferKeyList(Atlas::Strm_Stream& s, CurveBlock* curve, int mode) override {
    ::TransferKeyList(s, curve, mode);
  }
  void TransferKey(Atlas::Strm_Stream& s, CurveKey* key, int type, int mode) override {
    ::TransferKey(s, key, type, mode);
  }
  void TransferCurveValues(Atlas::Strm_Stream& s, std::int16_t* kind, Element** element, std::int32_t* channelId,
                           int mode) override {
    ::TransferCurveValues(s, kind, element, channelId, mode);
  }
  // The rate's standard goes along, so that Undo of a rate change gives
  // back the standard the rate had, not only the rate.
  void TransferTimeSettings(Atlas::Strm_Stream& s, int mode) override {
    ::TransferTimeSettings(s, &gProjectTime, mode);
    // Starts as the current preset, so a write stores that, while a read replaces it with the
    // stored one before it is put back.
    std::int32_t preset = Time_FrameRatePreset();
    TransferInt32(s, &preset, mode);
    // Applied on reading alone, and after gProjectTime has been filled, so the preset is restored
    // on top of the settings it belongs to.
    if (TransferModeOf(mode) == kTransferRead) Time_RestoreFrameRatePreset(preset);
  }
  void TransferElementOrder(Atlas::Strm_Stream& s, int mode) override { ::TransferElementOrder(s, mode); }
  void TransferSelectionSet(Atlas::Strm_Stream& s, SelectionSet* set, int mode) override {
    ::TransferSelectionSet(s, set, mode);
  }
  void TransferFrameTable(Atlas::Strm_Stream& s, CurveBlock* curve, int mode) override {
    ::TransferFrameTable(s, curve, mode);
  }
  void TransferDeformerData(Atlas::Strm_Stream& s, Element* element, int mode) override {
    ::TransferDeformerData(s, element, mode);
  }
  void TransferSkin(Atlas::Strm_Stream& s, Element* group, int mode) override { ::TransferSkin(s, group, mode); }
  // The cast is unchecked: the caller must pass an element that really is an EffectorElement.
  void TransferSkinBindings(Atlas::Strm_Stream& s, Element* effector, int mode) override {
    ::TransferSkinBindingList(s, static_cast<EffectorElement*>(effector), mode);
  }
  void TransferOffsetKeySettings(Atlas::Strm_Stream& s, int mode) override {
    ::TransferOffsetKeySettings(s, &gOffsetKeySettings, mode);
  }
  void TransferShockwaveSettings(Atlas::Strm_Stream& s, int mode) override {
    ::TransferShockwaveSettings(s, &gShockWaveSettings, mode);
  }
  void TransferRadiositySettings(Atlas::Strm_Stream& s, int mode) override {
    ::TransferRadiositySettings(s, &gRadiositySettings, mode);
  }
  // The result is in its default state and still needs TransferSubObject in read mode. The owner
  // matters for texture maps and group map entries; the other kinds ignore it. An unknown kind
  // gives nullptr, which the caller has to handle.
  Atlas::ObjectNode* NewSubObject(std::uint16_t kind, Element* owner) override {
    switch (kind) {
      case kObjectDisplayMesh: return DisplayMeshes::Require("display meshes").GroupDisplayMesh_New();
      case kObjectPlugIn: {
        // With default settings, at the front of the list of plug-in records.
        PlugInInstance* instance =
            PlugInInstanceNew(kPlugInKindNone, Atlas::FS_Locator(), 0, nullptr, nullptr, 0, nullptr, 0);
        // The instance is in the global list from here on, even before its contents are read, so
        // FreeSubObject has to unlink it again.
        PlugInListInsertAfter(nullptr, instance);
        // Callers hold the node, and the other two steps cast it straight back to PlugInInstance.
        // That works only while node is the first member of the structure.
        return &instance->node;
      }
      case kObjectTextureMap: return Materials::Require("materials").MapRecordCreateDefault(owner);
      case kObjectMorphSet: return MorphSet_New();
      case kObjectMorphRecord: return MorphRecord_New();
      case kObjectMorphTarget: return MorphTarget_New();
      case kObjectConstraint: return ConstraintNodeNew();
      case kObjectGroupMapEntry: return NewGroupMapEntry(owner);
      default: return nullptr;
    }
  }
  // The casts trust `kind`, so it must be the kind the object was created with.
  void TransferSubObject(Atlas::Strm_Stream& s, std::uint16_t kind, Atlas::ObjectNode* object, Element* owner,
                         int mode) override {
    switch (kind) {
      case kObjectDisplayMesh: TransferDisplayMesh(s, static_cast<GroupDisplayMesh*>(object), mode); return;
      case kObjectPlugIn: {
        auto* instance = reinterpret_cast<PlugInInstance*>(object);
        TransferPlugInInstance(s, instance, mode);
        // Read back, it is its element's record again.
        if (TransferModeOf(mode) != kTransferRead || !instance || !instance->element) return;
        // The element pointer is looked at after the transfer, because a read can change it. A
        // light keeps its instance in flareInstance and a group through Element_SetPlugInInstance;
        // elements of other kinds get no pointer back to the instance.
        if (Atlas::ObjectNodeKind(instance->element) == kKindLight)
          static_cast<LightElement*>(instance->element)->flareInstance = instance;
        if (Atlas::ObjectNodeKind(instance->element) == kKindGroup) Element_SetPlugInInstance(instance->element, instance);
        return;
      }
      case kObjectTextureMap: TransferTextureMap(s, static_cast<MapRecord*>(object), mode); return;
      case kObjectMorphSet: TransferMorphSet(s, static_cast<MorphSet*>(object), mode); return;
      case kObjectMorphRecord: TransferMorphRecord(s, static_cast<MorphRecord*>(object), mode); return;
      case kObjectMorphTarget: TransferMorphTarget(s, static_cast<MorphTarget*>(object), mode); return;
      case kObjectConstraint: TransferConstraint(s, static_cast<ConstraintNode*>(object), owner, mode); return;
      case kObjectGroupMapEntry: TransferGroupMapEntry(s, static_cast<GroupMapEntry*>(object), owner, mode); return;
      // Without a known layout the stream cannot be followed any further, so an unknown kind ends
      // the transfer with a format error.
      default: throw Atlas::Strm_FormatErrorX();
    }
  }
  // Null objects and unknown kinds are ignored, so a caller may pass on the nullptr that
  // NewSubObject returned.
  void FreeSubObject(std::uint16_t kind, Atlas::ObjectNode* object) override {
    if (!object) return;
    switch (kind) {
      case kObjectDisplayMesh: DisplayMeshes::Require("display meshes").MeshDelete(static_cast<GroupDisplayMesh*>(object)); return;
      case kObjectPlugIn:
        // Unlinked before it is freed; the other way round, the list would still lead to released
        // memory.
        PlugInListRemove(reinterpret_cast<PlugInInstance*>(object));
        PlugInInstanceFree(reinterpret_cast<PlugInInstance*>(object), false);
        return;
      case kObjectTextureMap: Materials::Require("materials").MapRecordListFree(object); return;
      case kObjectMorphSet: Deformers::Require("deformers").DeformationList_Free(object); return;
      case kObjectMorphRecord: {
        // Freed as the only record of a deformation of its own.
        MorphSet* holder = MorphSet_New();
        // The temporary set takes over the record and is freed along with it, so neither may be
        // touched or deleted afterwards.
        holder->records = object;
        Deformers::Require("deformers").DeformationList_Free(holder);
        return;
      }
      // Deleted through its real type, so the right destructor runs whether or not ObjectNode has
      // a virtual one.
      case kObjectMorphTarget: delete static_cast<MorphTarget*>(object); return;
      case kObjectConstraint: Rigging::Require("rigging").ConstraintListFree(object); return;
      case kObjectGroupMapEntry: Groups::Require("groups").FreeGroupMapEntryList(object); return;
      default: return;
    }
  }
  bool HasOwnFieldTransfer(std::uint16_t kind, std::int32_t field) override {
    return ::HasOwnFieldTransfer(kind, field);
  }
  void TransferField(Atlas::Strm_Stream& s, std::uint16_t kind, Atlas::ObjectNode* object, Element* owner,
                     std::int32_t field, const void* data, int mode) override {
    TransferOwnField(s, kind, object, owner, field, data, mode);
  }
  // With no element, the record passes as a sized record with an empty body, so its place in the
  // stream is kept. Forces are the exception: they go to TransferElementRecord even when the
  // element is null, so that function must accept null for them.
  void TransferElement(Atlas::Strm_Stream& s, std::uint16_t kind, Element* element, int mode) override {
    if (element || kind == kKindForce) {
      TransferElementRecord(s, element, mode);
    } else {
      TransferSizedRecord(s, false, mode, [] {});
    }
  }
};

}  // namespace

// The object is static because the scene keeps using it after this returns. Calling again installs
// the same object.
void Files_InstallUndoTransfers() {
  static FilesUndoTransfers transfers;
  UndoTransfers::Install(&transfers);
}

// Works on the settings the record was constructed with, by reference: a read overwrites them in
// place, and they must outlive the record.
void RenderLayerSettingsRecord::Serialize(Atlas::Strm_Stream& stream, bool writing) {
  TransferRenderLayerSettings(stream, &settings_, writing ? kTransferWrite : kTransferRead);
}
