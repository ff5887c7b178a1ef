/*
 * Holds one clipboard payload of rotoscope layers and channels between a read and its release, and
 * pastes it into cameras. SelectionPaste_Read must succeed before SelectionPaste_Apply has any
 * effect; Apply leaves the lists held, so one read can serve several cameras.
 */
#include "animator/elements/camera_settings_paste.h"

#include <utility>

#include "animator/channels/channel.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/elements/rotoscope_layers.h"
#include "animator/files/material_files.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/shell/selection_paste_services.h"

namespace {

class RotoscopeReader final : public CameraSettingsPasteServices {
 public:
  ~RotoscopeReader() override { SelectionPaste_Done(); }

  // A damaged payload leaves nothing read; one without layers pastes
  // nothing either.
  bool SelectionPaste_Read(const ClipboardSnapshot& data) override {
    // Frees an earlier payload first, since the read below overwrites both pointers.
    SelectionPaste_Done();
    if (!data.length || !data.bytes) return false;
    // A payload may yield channels but no layers, so the failure path releases both lists.
    if (!RotoFromBytes(data.bytes.get(), data.length, &layers_, &channels_) || !layers_) {
      SelectionPaste_Done();
      return false;
    }
    return true;
  }

  void SelectionPaste_Apply(Element* camera, std::int32_t) override {
    if (camera && camera->kind == kKindCamera && layers_) CameraPasteRotoscopeLayers(camera, layers_, channels_, 0);
  }

  // Each pointer is nulled as its list is freed, so repeated calls, including the destructor's,
  // cannot free it twice.
  void SelectionPaste_Done() override {
    RotoscopeLayerFreeList(std::exchange(layers_, nullptr));
    ChannelList_Free(std::exchange(channels_, nullptr));
  }

 private:
  RotoscopeLayer* layers_ = nullptr;
  Channel* channels_ = nullptr;
};

}  // namespace

CameraSettingsPasteServices& CameraSettingsClipboardPaste() {
  static RotoscopeReader reader;
  return reader;
}

void CameraSettingsClipboardPaste_Install() { CameraSettingsPaste::Install(&CameraSettingsClipboardPaste()); }
void CameraSettingsClipboardPaste_Uninstall() { CameraSettingsPaste::Install(nullptr); }
