#include "animator/dynamics/sessions/bullet_sessions.h"

#include <algorithm>
#include <cmath>

#include "animator/channels/curves/project_time.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/scene/element.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_setting_records.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"
#include "base/object_list.h"

namespace {

using Atlas::MakeFourCC;

constexpr Atlas::FourCC kBLST = MakeFourCC("blst"), kBREC = MakeFourCC("brec"), kBSE2 = MakeFourCC("bse2"),
                        kBSES = MakeFourCC("bses");
constexpr std::uint32_t kNameField = 256;

struct SessionList {
  std::vector<BulletSessionRecord> sessions;
  std::int32_t current = -1;
};
SessionList gList;
std::vector<BulletSessionRecord> gBackup;

Atlas::ObjectNode* PositionAsPointer(std::int32_t n) {
  return reinterpret_cast<Atlas::ObjectNode*>(static_cast<std::intptr_t>(n));
}
std::int32_t PointerAsPosition(const Atlas::ObjectNode* p) {
  return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(p));
}

Atlas::ObjectNode* SetAtPosition(std::int32_t position) {
  if (position <= 0 || position > SelectionSet_ListCount()) return nullptr;
  return Atlas::ObjectNodeAt(SelectionSet_ListHead(), position);
}

bool Valid(std::int32_t index) { return index >= 0 && index < std::int32_t(gList.sessions.size()); }

// One 'bse2' or 'bses' chunk: its size must be the body the record reads.
void ReadSessionChunk(Atlas::Strm_Stream& s, Atlas::FourCC tag, std::vector<BulletSessionRecord>& into) {
  const std::uint32_t size = Atlas::Strm_Read32(s);
  if (size != kBulletSessionSize || size > Atlas::Strm_BytesLeft(s)) throw Atlas::FS_ReadErrorX();
  const std::uint32_t start = s.GetPosition();
  BulletSessionRecord r;
  BulletSessionRead(&r, s);
  if (s.GetPosition() - start != size) throw Atlas::FS_ReadErrorX();
  if (tag == kBSES) {
    r.linearSleep = 0.2f;
    r.angularSleep = 2.0f;
    r.deactivationTime = 1.0f;
  }
  into.push_back(r);
}

void ShowMessage(int item, const FWString* lastFrame) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return;
  FWDynamicString text;
  text.SetFromStringList(kBulletMessagesList, item);
  if (lastFrame) text.SubstituteParam(*lastFrame, 0);
  feedback->ShowAlert(kAlertStop, text);
}

std::int32_t SetId(const Atlas::ObjectNode* set) { return set ? Atlas::ObjectNodeID(set) : 0; }

}  // namespace

void BulletSessionInit(BulletSessionRecord* r) { *r = BulletSessionRecord{}; }

void BulletSessionRead(BulletSessionRecord* r, Atlas::Strm_Stream& s) {
  r->selectionSet = PositionAsPointer(std::int32_t(Atlas::Strm_Read32(s)));
  Atlas::Strm_ReadPString(s, r->name, 255, kNameField);
  r->drawSessionOnly = std::int32_t(Atlas::Strm_Read32(s));
  // At least one step a frame: the step length is 1 / (steps x fps).
  r->stepsPerFrame = std::max<std::int32_t>(1, std::int32_t(Atlas::Strm_Read32(s)));
  r->subSteps = std::int32_t(Atlas::Strm_Read32(s));
  r->wholeRange = std::int32_t(Atlas::Strm_Read32(s));
  r->startFrame = std::int32_t(Atlas::Strm_Read32(s));
  r->endFrame = std::int32_t(Atlas::Strm_Read32(s));
  // A value that is no number would make every body of a run no number
  // and key that into the scene: such a field takes its default.
  const BulletSessionRecord defaults;
  auto finite = [](auto v, auto fallback) { return std::isfinite(v) ? v : fallback; };
  r->massScale = finite(Atlas::Strm_ReadDouble(s), defaults.massScale);
  r->worldScale = finite(Atlas::Strm_ReadDouble(s), defaults.worldScale);
  r->reservedDouble = Atlas::Strm_ReadDouble(s);
  r->gravity = finite(Atlas::Strm_ReadDouble(s), defaults.gravity);
  r->linearSleep = finite(Atlas::Strm_ReadFloat(s), defaults.linearSleep);
  r->angularSleep = finite(Atlas::Strm_ReadFloat(s), defaults.angularSleep);
  r->deactivationTime = finite(Atlas::Strm_ReadFloat(s), defaults.deactivationTime);
  for (float& f : r->reservedFloats) f = Atlas::Strm_ReadFloat(s);
}

void BulletSessionWrite(const BulletSessionRecord* r, Atlas::Strm_Stream& s) {
  const std::int32_t position = r->selectionSet ? Atlas::ObjectNodeIndexOf(SelectionSet_ListHead(), r->selectionSet) : 0;
  Atlas::Strm_Write32(s, std::uint32_t(position));
  Atlas::Strm_WritePString(s, r->name, kNameField);
  Atlas::Strm_Write32(s, std::uint32_t(r->drawSessionOnly));
  Atlas::Strm_Write32(s, std::uint32_t(r->stepsPerFrame));
  Atlas::Strm_Write32(s, std::uint32_t(r->subSteps));
  Atlas::Strm_Write32(s, std::uint32_t(r->wholeRange));
  Atlas::Strm_Write32(s, std::uint32_t(r->startFrame));
  Atlas::Strm_Write32(s, std::uint32_t(r->endFrame));
  Atlas::Strm_WriteDouble(s, r->massScale);
  Atlas::Strm_WriteDouble(s, r->worldScale);
  Atlas::Strm_WriteDouble(s, r->reservedDouble);
  Atlas::Strm_WriteDouble(s, r->gravity);
  Atlas::Strm_WriteFloat(s, r->linearSleep);
  Atlas::Strm_WriteFloat(s, r->angularSleep);
  Atlas::Strm_WriteFloat(s, r->deactivationTime);
  for (float f : r->reservedFloats) Atlas::Strm_WriteFloat(s, f);
}

Atlas::ObjectNode* BulletSessionSetSelectionSet(BulletSessionRecord* r, std::int32_t position) {
  r->selectionSet = SetAtPosition(position);
  return r->selectionSet;
}

bool BulletSessionsWrite(Atlas::Strm_Stream& s) {
  if (!ChunkBeginForm(s, kBLST)) return false;
  Atlas::Strm_Write32(s, std::uint32_t(gList.sessions.size()));
  Atlas::Strm_Write32(s, kBREC);
  Atlas::Strm_Write32(s, std::uint32_t(gList.current));
  bool complete = true;
  for (const BulletSessionRecord& r : gList.sessions) {
    if (!ChunkBegin(s, kBSE2)) {
      complete = false;
      break;
    }
    BulletSessionWrite(&r, s);
    ChunkEnd(s);
  }
  ChunkEnd(s);
  return complete;
}

std::int32_t BulletSessionsRead(Atlas::Strm_Stream& s, std::uint32_t size) {
  SessionList read;
  try {
    std::int64_t n = std::int32_t(Atlas::Strm_Read32(s));
    for (std::int64_t handled = 0; handled < n; ++handled) {
      const Atlas::FourCC tag = Atlas::Strm_Read32(s);
      if (tag == kBREC) {
        read.current = std::int32_t(Atlas::Strm_Read32(s));
        ++n;
      } else if (tag == kBSE2 || tag == kBSES) {
        ReadSessionChunk(s, tag, read.sessions);
      } else {
        throw Atlas::FS_ReadErrorX();
      }
    }
    if (n == 0 && size == 12) {
      if (Atlas::Strm_Read32(s) != kBREC) throw Atlas::FS_ReadErrorX();
      read.current = std::int32_t(Atlas::Strm_Read32(s));
    }
  } catch (const Atlas::FS_ReadErrorX&) {
    throw;
  } catch (const Atlas::Env_ExceptionX&) {
    throw Atlas::FS_ReadErrorX();  // cut inside the FORM
  }
  if (!read.sessions.empty() && read.current < 0) read.current = 0;
  gList = std::move(read);
  return std::int32_t(gList.sessions.size());
}

void BulletSessionsResolveSets() {
  for (BulletSessionRecord& r : gList.sessions) BulletSessionSetSelectionSet(&r, PointerAsPosition(r.selectionSet));
}

void BulletSessionsElementDeleted(Atlas::ObjectNode* object) {
  if (!object) return;
  UndoServices* undo = Undo::Get();
  const bool recording = undo && undo->Undo_IsRecording();
  for (std::size_t i = 0; i < gList.sessions.size(); ++i) {
    if (gList.sessions[i].selectionSet != object) continue;
    if (recording) Undo_RecordRigidBodySession(std::int32_t(i));
    gList.sessions[i].selectionSet = nullptr;
  }
}

BulletSessionRecord* BulletSessionAt(std::int32_t index) { return Valid(index) ? &gList.sessions[index] : nullptr; }

BulletSessionRecord* BulletSessionSelect(std::int32_t index) {
  if (!Valid(index)) return nullptr;
  gList.current = index;
  return &gList.sessions[index];
}

BulletSessionRecord* BulletCurrentSession() { return BulletSessionAt(gList.current); }
std::int32_t BulletCurrentSessionIndex() { return gList.current; }
std::int32_t BulletSessionCount() { return std::int32_t(gList.sessions.size()); }

void BulletSessionName(std::int32_t index, FWString& out) {
  if (Valid(index)) out = gList.sessions[index].name;
  else out = "Error";
}

void BulletSessionSetName(std::int32_t index, const FWString& name) {
  if (Valid(index)) gList.sessions[index].name = name;
}

std::int32_t BulletSessionAppend(const FWString& name) {
  BulletSessionRecord r;
  r.name = name;
  gList.sessions.push_back(r);
  return std::int32_t(gList.sessions.size()) - 1;
}

void BulletSessionDelete(std::int32_t index) {
  if (!Valid(index)) return;
  gList.sessions.erase(gList.sessions.begin() + index);
  if (gList.current >= index) --gList.current;
}

void BulletSessionsReorder(const std::vector<std::int32_t>& order) {
  const std::vector<BulletSessionRecord> copy = gList.sessions;
  gList.sessions.clear();
  for (std::int32_t k : order)
    if (k >= 0 && k < std::int32_t(copy.size())) gList.sessions.push_back(copy[k]);
}

bool BulletSessionCheckRange(const BulletSessionRecord* r) {
  if (r->startFrame < r->endFrame) {
    if (r->startFrame >= 0 && r->endFrame < Time_FrameCount()) return true;
    FWDynamicString last;
    last.SetNumber(Time_FrameCount() - 1);
    ShowMessage(kBulletRangeMessage, &last);
    return false;
  }
  ShowMessage(kBulletOrderMessage, nullptr);
  return false;
}

void BulletSessionsRecordUndo() {
  SceneUndoStep step;
  Undo_RecordRigidBodySessions();
}

void BulletSessionsSaveBackup() {
  gBackup = gList.sessions;
  gList.sessions.clear();
}

void BulletSessionsAfterRead() {
  std::vector<BulletSessionRecord> merged = std::move(gList.sessions);
  gList.sessions = std::move(gBackup);
  gBackup.clear();
  BulletSessionsRecordUndo();
  gList.sessions.insert(gList.sessions.end(), merged.begin(), merged.end());
}

void BulletSessionsRestoreBackup() {
  gList.sessions = std::move(gBackup);
  gBackup.clear();
}

void BulletSessionsClear() {
  gList.sessions.clear();
  gList.current = -1;  // an empty list has no current session
}

std::string TrimSessionName(const std::string& name) {
  std::string out = name;
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
  return out.empty() ? "<unnamed>" : out;
}

void BulletSessionWriteUndo(const BulletSessionRecord* r, Atlas::Strm_Stream& s) {
  BulletSessionWrite(r, s);
  Atlas::Strm_Write32(s, std::uint32_t(SetId(r->selectionSet)));
}

void BulletSessionReadUndo(BulletSessionRecord* r, Atlas::Strm_Stream& s) {
  BulletSessionRead(r, s);
  const std::int32_t id = std::int32_t(Atlas::Strm_Read32(s));
  r->selectionSet = id ? Atlas::ObjectNodeFindID(SelectionSet_ListHead(), id) : nullptr;
}

void BulletSessionsWriteUndo(Atlas::Strm_Stream& s) {
  Atlas::Strm_Write32(s, std::uint32_t(gList.sessions.size()));
  Atlas::Strm_Write32(s, std::uint32_t(gList.current));
  for (const BulletSessionRecord& r : gList.sessions) BulletSessionWriteUndo(&r, s);
}

void BulletSessionsReadUndo(Atlas::Strm_Stream& s) {
  SessionList read;
  const std::uint32_t count = Atlas::Strm_Read32(s);
  read.current = std::int32_t(Atlas::Strm_Read32(s));
  if (std::uint64_t(count) * (kBulletSessionSize + 4) > Atlas::Strm_BytesLeft(s)) throw Atlas::FS_ReadErrorX();
  read.sessions.resize(count);
  for (BulletSessionRecord& r : read.sessions) BulletSessionReadUndo(&r, s);
  gList = std::move(read);
}
