#pragma once
// The field transfers that the scene's undo records are built from,
// installed into the scene at start-up.
void Files_InstallUndoTransfers();

#include "animator/scene/undo_services.h"

struct RenderLayerSettings;

// The render layer settings as the undo records of kind 42 carry them.
class RenderLayerSettingsRecord : public UndoSerializable {
 public:
  explicit RenderLayerSettingsRecord(RenderLayerSettings& settings) : settings_(settings) {}
  void Serialize(Atlas::Strm_Stream& stream, bool writing) override;

 private:
  RenderLayerSettings& settings_;
};
