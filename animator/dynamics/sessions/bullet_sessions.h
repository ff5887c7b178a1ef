#pragma once
// Named rigid-body simulation sessions: the project's ordered list, its
// current index, their 340-byte stream form and the project's FORM 'blst'
// ('brec' and chunks 'bse2', the older 'bses' read only), merging, and the
// undo forms.
#include <cstdint>
#include <string>
#include <vector>

#include "base/fw_string.h"

namespace Atlas {
class Strm_Stream;
struct ObjectNode;
}  // namespace Atlas

struct BulletSessionRecord {
  // After a read, until decoded, the stored 1-based position parked here.
  Atlas::ObjectNode* selectionSet = nullptr;
  std::int32_t drawSessionOnly = 1;
  FWStr<255> name;
  std::int32_t stepsPerFrame = 1;
  std::int32_t subSteps = 10;
  std::int32_t wholeRange = 1;
  std::int32_t startFrame = 0;
  std::int32_t endFrame = 299;
  double massScale = 1.0;
  double worldScale = 1.0;
  float linearSleep = 0.2f;
  float angularSleep = 2.0f;  // degrees per second
  float deactivationTime = 1.0f;
  double reservedDouble = 0.0;
  double gravity = -9.81;
  float reservedFloats[3] = {0, 0, 0};
};

constexpr std::uint32_t kBulletSessionSize = 340;

void BulletSessionInit(BulletSessionRecord* r);
void BulletSessionRead(BulletSessionRecord* r, Atlas::Strm_Stream& s);
void BulletSessionWrite(const BulletSessionRecord* r, Atlas::Strm_Stream& s);
Atlas::ObjectNode* BulletSessionSetSelectionSet(BulletSessionRecord* r, std::int32_t position);

// False when the user cancelled.
bool BulletSessionsWrite(Atlas::Strm_Stream& s);
// The FORM body after its type (size bytes).  The list is replaced only
// when the whole body reads; on bad data FS_ReadErrorX leaves it as it was.
std::int32_t BulletSessionsRead(Atlas::Strm_Stream& s, std::uint32_t size);
void BulletSessionsResolveSets();
void BulletSessionsElementDeleted(Atlas::ObjectNode* object);

BulletSessionRecord* BulletSessionAt(std::int32_t index);
BulletSessionRecord* BulletSessionSelect(std::int32_t index);
BulletSessionRecord* BulletCurrentSession();
std::int32_t BulletCurrentSessionIndex();
std::int32_t BulletSessionCount();
// "Error" for an invalid index.
void BulletSessionName(std::int32_t index, FWString& out);
void BulletSessionSetName(std::int32_t index, const FWString& name);
std::int32_t BulletSessionAppend(const FWString& name);
void BulletSessionDelete(std::int32_t index);
void BulletSessionsReorder(const std::vector<std::int32_t>& order);
// The own range: refused with message 207 or 222 of list 25102.
bool BulletSessionCheckRange(const BulletSessionRecord* r);
void BulletSessionsRecordUndo();
void BulletSessionsSaveBackup();
void BulletSessionsAfterRead();
void BulletSessionsRestoreBackup();
// Empties the list; no session is current.
void BulletSessionsClear();

// Trailing blanks and tabs go; an empty name becomes "<unnamed>".
std::string TrimSessionName(const std::string& name);

// Undo's forms, which hold selection sets by id.
void BulletSessionWriteUndo(const BulletSessionRecord* r, Atlas::Strm_Stream& s);
void BulletSessionReadUndo(BulletSessionRecord* r, Atlas::Strm_Stream& s);
void BulletSessionsWriteUndo(Atlas::Strm_Stream& s);
void BulletSessionsReadUndo(Atlas::Strm_Stream& s);

// String lists.
constexpr int kBulletMessagesList = 25102;
constexpr int kBulletRangeMessage = 207;
constexpr int kBulletOrderMessage = 222;
