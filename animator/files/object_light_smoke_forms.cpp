/*
 * Moves lights, smokes and forces between scene elements and nested FORMs: an outer FORM for the
 * kind and inside it one header FORM of record chunks. A writer fills records from the element
 * through a service, then passes each to a transfer function with a last argument of 1; a reader
 * calls the same functions with 0. Readers gather the records while walking the chunks and apply
 * them afterwards in a fixed order, so the order of those chunks in the file does not matter. A
 * read that throws deletes the element it was building before the exception goes on.
 */
#include "animator/files/object_light_smoke_forms.h"

#include "animator/files/fact_record_transfer.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/object_element_records.h"
#include "animator/files/object_file_format.h"
#include "animator/files/object_form_common.h"
#include "animator/files/object_record_services.h"
#include "animator/rigging/force_element.h"
#include "animator/rigging/smoke_record_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"

using Atlas::FourCC;
using Atlas::Strm_Stream;
using namespace FactIds;

namespace {

ObjectRecordServices& Records() { return ObjectRecords::Require("camera, light and effector records"); }
SmokeRecordServices& Smokes() { return SmokeRecords::Require("smoke records"); }

// The record is taken by non-const reference because the same transfer functions also fill records
// when reading. If the transfer throws, Complete is not reached.
template <typename Record, typename Transfer>
void WriteRecordChunk(Strm_Stream& s, FourCC id, Record& record, std::int32_t size, Transfer transfer) {
  ChunkScope chunk(s, id);
  transfer(s, &record, size, 1);
  chunk.Complete();
}

}  // namespace

void WriteObjectLight(Strm_Stream& s, Element* light, std::int32_t childCount, std::int32_t descendantCount) {
  ObjectRecordServices& records = Records();
  LightInfoRecord info;
  // The light is sampled at time 0, here and in the records below, so an animated light goes out
  // with its values at that moment. The info record comes first because its flags decide further
  // down which effect chunks are written.
  records.LightInfoRecordFromLight(&info, light, 0, childCount, descendantCount);
  CopyObjectName(light, info.name);
  LightAttributesRecord attributes;
  records.LightAttributesRecordFromLight(&attributes, light, 0);
  // The header FORM opens inside the light's FORM, so the two are completed in the reverse order
  // at the end.
  FormScope form(s, kLITE);
  FormScope header(s, kLHDR);
  WriteRecordChunk(s, kLINF, info, kLightInfoSize, TransferLightInfo);
  WriteNameChunkIfWide(s, light);
  WriteRecordChunk(s, kLATR, attributes, kLightAttributesSize, TransferLightAttributes);
  WriteLinkChunks(s, kLLNK, light, false);
  // Only the effects that are on: the info record's glow, fog and shadow bits.
  if (info.flags1 & kLightInfoShadowsOn) {
    LightShadowRecord shadow;
    records.LightShadowRecordFromLight(&shadow, light, 0);
    WriteRecordChunk(s, kLSHD, shadow, kLightShadowSize, TransferLightShadow);
  }
  if (info.flags1 & kLightInfoGlowOn) {
    LightGlowFogRecord glow;
    records.LightGlowRecordFromLight(&glow, light, 0);
    WriteRecordChunk(s, kLGLW, glow, kLightEffectSize, TransferLightEffect);
  }
  if (info.flags1 & kLightInfoFogOn) {
    // Glow and fog share one record type, size and transfer function; the chunk id alone tells
    // them apart in the file.
    LightGlowFogRecord fog;
    records.LightFogRecordFromLight(&fog, light, 0);
    WriteRecordChunk(s, kLFOG, fog, kLightEffectSize, TransferLightEffect);
  }
  WriteObjectTextureMaps(s, light);
  header.Complete();
  form.Complete();
}

// Returns a result without an element if none could be made or the body has no 'LHDR'. Maps are
// read straight into the light during the walk, so it has to exist beforehand; the other records
// wait until the walk is over.
ObjectReadResult ReadObjectLight(Strm_Stream& s, std::uint32_t size, std::int32_t) {
  LightFileRecords r;
  r.attributesRead = false;
  ObjectCommonRecords common;
  // The light is made first: its records start from the new light's.
  Element* light = Element_Create(kKindLight);
  ObjectReadResult result;
  if (!light) return result;
  try {
    const bool found = ForEachHeaderChunk(s, size, kLHDR, [&](const FactChunk& c) {
      // 'LSTR' is read and not applied; 'CNST' is not read.
      if (ReadCommonChunk(s, c, kLLNK, kLSTR, false, common)) return;
      if (c.IsForm()) {
        // A light's maps are reflection maps, whichever FORM holds them.
        if (const std::int32_t kind = ObjectMapKind(c.formType); kind == 1 || kind == 2)
          ReadElementMapForm(s, c.size, 2, light, kMapRecordVersion);
        return;
      }
      const std::int32_t n = std::int32_t(c.size);
      if (c.id == kLINF) {
        // The record is reset before each transfer, here and in the branches below, so a repeated
        // chunk starts from the defaults and not from what the earlier one left.
        r.info = LightInfoRecord();
        TransferLightInfo(s, &r.info, n, 0);
      } else if (c.id == kLATR) {
        r.attributes = LightAttributesRecord();
        TransferLightAttributes(s, &r.attributes, n, 0);
        r.attributesRead = true;
      } else if (c.id == kLSHD) {
        r.shadow = LightShadowRecord();
        TransferLightShadow(s, &r.shadow, n, 0);
        // The presence of the chunk is the switch: the flag is set once the transfer has returned,
        // and the record is applied after the walk only if the flag is set.
        r.shadowOn = true;
      } else if (c.id == kLGLW) {
        r.glow = LightGlowFogRecord();
        TransferLightEffect(s, &r.glow, n, 0);
        r.glowOn = true;
      } else if (c.id == kLFOG) {
        r.fog = LightGlowFogRecord();
        TransferLightEffect(s, &r.fog, n, 0);
        r.fogOn = true;
      }
    });
    if (!found) {
      // The light is not yet handed to the caller, so it is deleted here.
      Element_Delete(light);
      return result;
    }
    ObjectRecordServices& records = Records();
    // The info record goes first and also gives back the two child counts. The name follows it so
    // that a wide name read into the common records can replace the record's. Glow, fog and shadow
    // come later because applying one turns its switch on, which the info record's own flags must
    // not undo.
    records.LightFromInfoRecord(r.info, light, &result.childCount, &result.descendantCount);
    ApplyObjectName(light, r.info.name, common);
    if (r.attributesRead) records.LightFromAttributesRecord(r.attributes, light);
    if (r.glowOn) records.LightFromGlowRecord(r.glow, light);
    if (r.fogOn) records.LightFromFogRecord(r.fog, light);
    if (r.shadowOn) records.LightFromShadowRecord(r.shadow, light);
    ApplyLinkAndJoint(light, common, kReaderClearedLinkBits);
  } catch (...) {
    // Until it is put in the result the light belongs to this function, so a failure in the walk
    // or while applying the records must not leave it behind.
    Element_Delete(light);
    throw;
  }
  result.element = light;
  return result;
}

void WriteObjectSmoke(Strm_Stream& s, Element* smoke, std::int32_t childCount, std::int32_t descendantCount,
                      bool writeScale) {
  SmokeFileRecords r;
  Smokes().SmokeRecordFromElement(smoke, &r);
  CopyObjectName(smoke, r.info.name);
  // The smoke service takes no counts, so they are put in the info record's two file numbers,
  // after the service has filled the record. ReadObjectSmoke returns them from the same two
  // fields.
  r.info.fileNumber1 = childCount;
  r.info.fileNumber2 = descendantCount;
  FormScope form(s, kSMOK);
  FormScope header(s, kSHDR);
  WriteRecordChunk(s, kSINF, r.info, kSmokeInfoSize, TransferSmokeInfo);
  WriteNameChunkIfWide(s, smoke);
  WriteLinkChunks(s, kGLNK, smoke, false);
  WriteRotationOrderChunk(s, smoke);
  if (writeScale) WriteScaleChunk(s, kGSTR, smoke, false);
  WriteRecordChunk(s, kSATR, r.attributes, kSmokeAttributesSize, TransferSmokeAttributes);
  WriteRecordChunk(s, kSSTT, r.state, kSmokeStateSize, TransferSmokeState);
  header.Complete();
  form.Complete();
}

// Nothing is read into the smoke directly, so unlike a light it is made after the walk and a
// failing chunk leaves no element to delete. It is made even when no 'SHDR' was found, from the
// records' initial values.
ObjectReadResult ReadObjectSmoke(Strm_Stream& s, std::uint32_t size, std::int32_t) {
  SmokeFileRecords r;
  ObjectCommonRecords common;
  ForEachHeaderChunk(s, size, kSHDR, [&](const FactChunk& c) {
    // The common reader gets each chunk first and keeps what it knows, such as link, rotation
    // order and scale. Of the rest, FORMs are passed over, as no map is read for a smoke.
    if (ReadCommonChunk(s, c, kGLNK, kGSTR, true, common) || c.IsForm()) return;
    const std::int32_t n = std::int32_t(c.size);
    if (c.id == kSINF) {
      r.info = SmokeSettingsRecord();
      TransferSmokeInfo(s, &r.info, n, 0);
    } else if (c.id == kSATR) {
      r.attributes = SmokeAttributeRecord();
      TransferSmokeAttributes(s, &r.attributes, n, 0);
    } else if (c.id == kSSTT) {
      r.state = SmokeParticleRecord();
      TransferSmokeState(s, &r.state, n, 0);
    }
  });
  ObjectReadResult result;
  // The smoke is made after its chunks were read.
  Element* smoke = Element_Create(kKindSmoke);
  if (!smoke) return result;
  try {
    ApplyLinkAndJoint(smoke, common, 0);
    Element_SetRotationMode(smoke, common.rotationOrder);
    if (common.scaleRead) ApplyScaleRecord(smoke, common.scale);
    // Set or cleared by whether a scale chunk was read, so a smoke written without writeScale
    // comes back with the bit off.
    Element_SetFlagBit19(smoke, common.scaleRead);
    Smokes().SmokeRecordToElement(smoke, r);
    // After the record, whose name is cut to 31 bytes: a wide name wins.
    ApplyObjectName(smoke, r.info.name, common);
  } catch (...) {
    Element_Delete(smoke);
    throw;
  }
  result.element = smoke;
  result.childCount = r.info.fileNumber1;
  result.descendantCount = r.info.fileNumber2;
  return result;
}

// The two counts have no name because they are not written. The header FORM and link chunk use the
// same ids as a smoke's; the outer FORM tells the kinds apart.
void WriteObjectForce(Strm_Stream& s, Element* force, std::int32_t, std::int32_t, bool writeScale) {
  FormScope form(s, kFORC);
  FormScope header(s, kSHDR);
  {
    // The force writes its record straight to the stream, so no record is built here. The inner
    // block closes this chunk before the name chunk starts.
    ChunkScope chunk(s, kFRNF);
    ForceObjectRecordWrite(s, force);
    chunk.Complete();
  }
  WriteNameChunkIfWide(s, force);
  WriteLinkChunks(s, kGLNK, force, false);
  WriteRotationOrderChunk(s, force);
  if (writeScale) WriteScaleChunk(s, kGSTR, force, false);
  header.Complete();
  form.Complete();
}
