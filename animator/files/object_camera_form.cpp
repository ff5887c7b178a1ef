/*
 * Converts a camera to and from its object-file form. Writing first gathers the info, render and
 * frame records from the element and then streams them with the name, link, view and map chunks.
 * Reading collects the chunks into local records and creates the camera only after the header was
 * read through. An error during the walk therefore leaves no element behind, and one while the
 * records are applied deletes the new camera before it is passed on.
 */
#include "animator/files/object_camera_form.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/object_element_records.h"
#include "animator/files/object_file_format.h"
#include "animator/files/object_form_common.h"
#include "animator/files/object_record_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/map_record.h"
#include "animator/scene/transform_access.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"

using Atlas::Strm_Stream;
using namespace FactIds;

namespace {

constexpr std::int32_t kChannelViewA = 2060;
constexpr std::int32_t kChannelViewB = 2070;

ObjectRecordServices& Records() { return ObjectRecords::Require("camera, light and effector records"); }

double ChannelValue(Element* e, std::int32_t id) {
  double v = 0;
  // Resetting v keeps a failed query from returning whatever it may have left there.
  if (!Element_GetChannelValue(e, id, nullptr, ValueTypeDouble, &v)) v = 0;
  return v;
}

void SetChannelValue(Element* e, std::int32_t id, double v) {
  // A camera without this channel is left as it is.
  if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) Channel_SetValue(c, ValueTypeDouble, &v, 5);
}

// The frame record is written for other readers; this one does not apply it.
void WriteFrame(Strm_Stream& s, const CameraFrameRecord& r) {
  // Two 4-byte words, three doubles and two more words make 40 bytes; kCameraFrameSize, written as
  // the chunk's size, has to agree with them.
  Atlas::Strm_Write32(s, std::uint32_t(r.width));
  Atlas::Strm_Write32(s, std::uint32_t(r.height));
  Atlas::Strm_WriteDouble(s, r.pixelAspect);
  Atlas::Strm_WriteDouble(s, r.film[0]);
  Atlas::Strm_WriteDouble(s, r.film[1]);
  Atlas::Strm_Write32(s, std::uint32_t(r.formatCode));
  Atlas::Strm_Write32(s, std::uint32_t(r.secondCode));
}

}  // namespace

void WriteObjectCamera(Strm_Stream& s, Element* camera, std::int32_t childCount, std::int32_t descendantCount) {
  // All three records are built before the first write, so a failure here puts nothing into the
  // stream.
  CameraInfoRecord info;
  Records().CameraInfoRecordFromCamera(&info, camera, 0, childCount, descendantCount);
  CopyObjectName(camera, info.name);
  CameraRenderRecord attributes;
  Records().CameraRenderRecordFromCamera(&attributes, camera);
  CameraFrameRecord frame;
  Records().CameraFrameMake(camera, &frame);

  FormScope form(s, kCAMR);
  FormScope header(s, kCHDR);
  {
    ChunkScope chunk(s, kCINF);
    // The last argument 1 writes the record; the reader passes 0.
    TransferCameraInfo(s, &info, kCameraInfoSize, 1);
    chunk.Complete();
  }
  {
    ChunkScope chunk(s, kCATR);
    TransferCameraAttributes(s, &attributes, kCameraAttributesSize, 1);
    chunk.Complete();
  }
  WriteNameChunkIfWide(s, camera);
  WriteLinkChunks(s, kCLNK, camera, false);
  // 16 bytes for two doubles, channel 2070 ahead of 2060; ReadObjectCamera relies on this order.
  ChunkWriteHeader(s, kView, 16);
  Atlas::Strm_WriteDouble(s, ChannelValue(camera, kChannelViewB));
  Atlas::Strm_WriteDouble(s, ChannelValue(camera, kChannelViewA));
  ChunkWriteHeader(s, kFfrm, kCameraFrameSize);
  WriteFrame(s, frame);
  WriteObjectTextureMaps(s, camera);
  header.Complete();
  form.Complete();
}

ObjectReadResult ReadObjectCamera(Strm_Stream& s, std::uint32_t size, std::int32_t) {
  CameraInfoRecord info;
  CameraRenderRecord attributes;
  bool attributesRead = false;
  double view[2] = {0, 0};  // channel 2070, then 2060
  ObjectCommonRecords common;
  PendingMaps maps;
  const bool found = ForEachHeaderChunk(s, size, kCHDR, [&](const FactChunk& c) {
    if (ReadCommonChunk(s, c, kCLNK, kCSTR, false, common)) return;
    if (c.IsForm()) {
      if (ObjectMapKind(c.formType) == 1 || ObjectMapKind(c.formType) == 2) maps.Read(s, c.size, kRequestCameraMap);
      return;
    }
    if (c.id == kCINF) {
      // A repeated chunk starts from a fresh record, so it replaces the earlier one instead of
      // mixing with it.
      info = CameraInfoRecord();
      TransferCameraInfo(s, &info, std::int32_t(c.size), 0);
    } else if (c.id == kCATR) {
      attributes = CameraRenderRecord();
      TransferCameraAttributes(s, &attributes, std::int32_t(c.size), 0);
      attributesRead = true;
    } else if (c.id == kView && c.size >= 16) {
      view[0] = Atlas::Strm_ReadDouble(s);
      view[1] = Atlas::Strm_ReadDouble(s);
    }
  });
  ObjectReadResult result;
  if (!found) return result;
  Element* camera = Element_Create(kKindCamera);
  if (!camera) return result;
  try {
    Records().CameraFromInfoRecord(info, camera, &result.childCount, &result.descendantCount);
    ApplyObjectName(camera, info.name, common);
    // The scale record is read and not applied; 'CNST' is not read.
    ApplyLinkAndJoint(camera, common, kReaderClearedLinkBits);
    // Applied only if the chunk was present; otherwise default attributes would overwrite the
    // settings of the new camera.
    if (attributesRead) Records().CameraFromRenderRecord(attributes, camera);
    // Without a view chunk of at least 16 bytes both values are 0, and the channels are set to 0.
    SetChannelValue(camera, kChannelViewA, view[1]);
    SetChannelValue(camera, kChannelViewB, view[0]);
    for (MapRecord* map : maps.Maps())
      if (map->mapType == 21 || map->mapType == 22) map->role = 2;
    maps.HandTo(camera);
  } catch (...) {
    // The half-built camera would otherwise stay behind; the error itself goes on to the caller.
    Element_Delete(camera);
    throw;
  }
  result.element = camera;
  return result;
}
