#include "animator/files/undo_transfers.h"

#include "animator/files/channel_transfer.h"
#include "animator/channels/curves/project_time.h"
#include "animator/files/field_transfer.h"
#include "animator/files/selection_set_transfer.h"
#include "animator/files/setting_transfers.h"
#include "animator/scene/undo_transfer_services.h"

namespace {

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
  void TransferTimeSettings(Atlas::Strm_Stream& s, int mode) override { ::TransferTimeSettings(s, &gProjectTime, mode); }
  void TransferElementOrder(Atlas::Strm_Stream& s, int mode) override { ::TransferElementOrder(s, mode); }
  void TransferSelectionSet(Atlas::Strm_Stream& s, SelectionSet* set, int mode) override {
    ::TransferSelectionSet(s, set, mode);
  }
  void TransferFrameTable(Atlas::Strm_Stream& s, CurveBlock* curve, int mode) override {
    ::TransferFrameTable(s, curve, mode);
  }
};

}  // namespace

void Files_InstallUndoTransfers() {
  static FilesUndoTransfers transfers;
  UndoTransfers::Install(&transfers);
}
