#include "animator/files/setting_transfers.h"

#include "animator/channels/curves/offset_key_settings.h"
#include "animator/files/attached_object_transfers.h"
#include "animator/files/radiosity_settings.h"
#include "animator/files/render_layer_settings.h"
#include "animator/files/shockwave_settings.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"

#include <string>
#include <vector>

#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/files/fields/field_transfer.h"
#include "animator/scene/element.h"
#include "animator/scene/element_registry.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"
#include "base/object_list.h"

void TransferTimeSettings(Atlas::Strm_Stream& s, ProjectTime* time, int mode) {
  ProjectTime scratch;
  ProjectTime* t = time ? time : &scratch;
  for (std::int32_t* f : {&t->currentFrame, &t->rangeFirst, &t->rangeLast, &t->frameCount, &t->frameStep})
    TransferInt32(s, f, mode);
  for (double* f : {&t->startTime, &t->endTime, &t->framesPerSecond, &t->timecodeRate, &t->currentTime,
                    &t->timeTolerance})
    TransferDouble(s, f, mode);
  TransferBool(s, &t->reverse, mode);
  TransferInt32(s, &t->currentKeyNumber, mode);
  TransferBool(s, &t->fields, mode);
  TransferBool(s, &t->timecodeFlag, mode);
  for (std::int16_t* f : {&t->timeDisplay, &t->rangeMode, &t->stepMode}) TransferUInt16(s, f, mode);
}

void TransferElementOrder(Atlas::Strm_Stream& s, int mode) {
  const std::int16_t m = TransferModeOf(mode);
  if (m == kTransferWrite) {
    std::int32_t count = Element_CountAll();
    TransferInt32(s, &count, mode);
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
      std::int32_t kind = Atlas::ObjectNodeKind(e);
      std::int32_t place = Element_IndexInKind(e);
      TransferInt32(s, &kind, mode);
      TransferInt32(s, &place, mode);
    }
    return;
  }
  if (m != kTransferRead && m != kTransferSkip) return;
  std::int32_t count = 0;
  TransferInt32(s, &count, kTransferRead);
  // Eight bytes a pair: a count past the data is damage, not an allocation.
  if (count < 0 || std::uint64_t(count) * 8 > s.GetSize() - s.GetPosition()) throw Atlas::FS_EndOfDataX();
  std::vector<Element*> order;
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t kind = 0, place = 0;
    TransferInt32(s, &kind, kTransferRead);
    TransferInt32(s, &place, kTransferRead);
    if (m != kTransferRead) continue;
    // All pairs are resolved before the list moves.
    if (Element* e = place > 0 ? Element_NthOfKind(kind, place) : nullptr) order.push_back(e);
  }
  if (m == kTransferRead) ElementList_Reorder(order);
}

void TransferOffsetKeySettings(Atlas::Strm_Stream& s, OffsetKeySettings* settings, int mode) {
  TransferInt32(s, &settings->enableBits, mode);
  TransferDoubles(s, settings->values, 15, mode);
}

void TransferShockwaveSettings(Atlas::Strm_Stream& s, ShockWaveSettings* settings, int mode) {
  TransferInt32(s, &settings->normalsMode, mode);
  TransferDouble(s, &settings->creaseAngle, mode);
  TransferInt32(s, &settings->textureQuality, mode);
  TransferInt32(s, &settings->quality2, mode);
  TransferInt32(s, &settings->quality1, mode);
  for (bool* flag : {&settings->exportActiveCamera, &settings->exportLights, &settings->exportAttachedGroups,
                     &settings->exportTextures, &settings->exportAnimation, &settings->writeNameList,
                     &settings->useCustomNames}) {
    std::uint8_t byte = *flag ? 1 : 0;
    TransferBool(s, &byte, mode);
    *flag = byte != 0;
  }
  TransferInt32(s, &settings->textureSizeChoice, mode);
  TransferInt32(s, &settings->customTextureSize, mode);
  for (FWString& pattern : settings->patterns) TransferFWString(s, &pattern, mode);
}

void TransferNameList(Atlas::Strm_Stream& s, NameList* list, int mode) {
  const std::int16_t m = TransferModeOf(mode);
  if (m == kTransferWrite) {
    Atlas::Strm_Write32(s, std::uint32_t(list->head));
    Atlas::Strm_Write32(s, std::uint32_t(list->names.size()));
    for (const std::string& name : list->names) {
      Atlas::Strm_Write32(s, std::uint32_t(name.size()));
      s.Write(name.data(), std::uint32_t(name.size()));
    }
    return;
  }
  if (m != kTransferRead && m != kTransferSkip) return;
  const auto head = std::int32_t(Atlas::Strm_Read32(s));
  const std::uint32_t count = Atlas::Strm_Read32(s);
  if (std::uint64_t(count) * 4 > Atlas::Strm_BytesLeft(s)) throw Atlas::FS_EndOfDataX();
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t length = Atlas::Strm_Read32(s);
    if (length > Atlas::Strm_BytesLeft(s)) throw Atlas::FS_EndOfDataX();
    std::string name(length, '\0');
    if (length) s.Read(name.data(), length);
    names.push_back(std::move(name));
  }
  if (m == kTransferRead) {
    list->head = head;
    list->names = std::move(names);
  }
}

void TransferRadiositySettings(Atlas::Strm_Stream& s, RadiositySettings* settings, int mode) {
  const bool reading = TransferModeOf(mode) == kTransferRead;
  RadiosityOutputServices* output = RadiosityOutput::Get();
  if (reading && output) output->RadiosityCloseOutput();
  RadiositySettings& r = *settings;
  TransferLocator(s, &r.resultFile, mode);
  TransferLocator(s, &r.outputFolder, mode);
  TransferLocator(s, &r.projectPlace, mode);
  TransferFWString(s, &r.resultName, mode);
  TransferInt32(s, &r.reloadMode, mode);
  TransferFloat(s, &r.reloadInterval, mode);
  TransferInt32(s, &r.solutionId, mode);
  FWStr<255> title(r.solutionTitle.c_str());
  TransferFWString(s, &title, mode);
  if (reading) r.solutionTitle.assign(title.Data(), title.Length());
  TransferBool(s, &r.enabled, mode);
  TransferBool(s, &r.lightsSolved, mode);
  RadiositySolutionOptions& o = r.options;
  TransferInt32(s, &o.method, mode);
  TransferDouble(s, &o.oppositeOffset, mode);
  TransferDouble(s, &o.colourOpacity, mode);
  TransferInt32(s, &o.timeLimit, mode);
  TransferInt32(s, &o.visibility, mode);
  TransferDouble(s, &o.visibilityError, mode);
  TransferInt32(s, &o.quadLevel, mode);
  TransferDouble(s, &o.patchSubdivisions, mode);
  TransferDouble(s, &o.elementSubdivisions, mode);
  TransferDouble(s, &o.error, mode);
  TransferDouble(s, &o.formFactorError, mode);
  TransferDouble(s, &o.areaError, mode);
  TransferInt32(s, &o.scheduledIterations, mode);
  TransferInt32(s, &o.bestLevels, mode);
  const std::int32_t lights = TransferCount(s, std::int32_t(r.lights.size()), 9, mode);
  if (reading) r.lights.assign(std::size_t(lights), {});
  for (RadiosityLightEntry& e : r.lights) {
    TransferBool(s, &e.exported, mode);
    TransferElementId(s, &e.element, mode);
    TransferInt32(s, &e.elementId, mode);
  }
  TransferInt32(s, &r.nextObjectId, mode);
  const std::int32_t objects = TransferCount(s, std::int32_t(r.objects.size()), 14, mode);
  if (reading) r.objects.assign(std::size_t(objects), {});
  for (RadiosityObjectEntry& e : r.objects) {
    TransferInt32(s, &e.objectId, mode);
    TransferBool(s, &e.exported, mode);
    TransferBool(s, &e.keepOwnGeometry, mode);
    TransferElementId(s, &e.element, mode);
    TransferInt32(s, &e.elementId, mode);
  }
  if (reading && output) output->RadiosityLoadSolution();
}

void TransferRenderLayerSettings(Atlas::Strm_Stream& s, RenderLayerSettings* r, int mode) {
  TransferFWString(s, &r->name, mode);
  TransferNameList(s, &r->layers, mode);
  TransferInt32s(s, r->wordsA, 4, mode);
  for (float& f : r->floats) TransferFloat(s, &f, mode);
  TransferDoubles(s, r->doublesA, 4, mode);
  TransferInt32s(s, r->wordsB, 3, mode);
  TransferInt16s(s, r->shortsA, 5, mode);
  TransferDoubles(s, r->doublesB, 4, mode);
  TransferUInt16(s, &r->shortB, mode);
  TransferInt32s(s, r->wordsC, 2, mode);
  TransferInt16s(s, r->shortsC, 6, mode);
  TransferDoubles(s, r->doublesC, 2, mode);
  TransferInt16s(s, r->shortsD, 3, mode);
  TransferInt32(s, &r->wordD, mode);
  TransferDoubles(s, r->doublesD, 2, mode);
  TransferInt32(s, &r->wordE, mode);
  TransferDoubles(s, r->doublesE, 2, mode);
  TransferInt32(s, &r->wordF, mode);
  if (!r->rotator) throw Atlas::Strm_FormatErrorX();  // only the handle knows its bytes
  r->rotator->Transfer(s, mode);
}
