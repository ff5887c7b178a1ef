#pragma once
// The scene tree below the plug-in's element, shared by every cloth tag:
// read from the host once ('UOBJ') at the first project notice and kept
// current from the notices ('PINF') after that.
#include <cstdint>

#include "plugins/abi/plugin_records.h"
#include "plugins/kit/tvector.h"

struct ProjectObjectRecord {
  std::int32_t depth = 0;        // ancestors in the table (LinkTable)
  std::int32_t parentIndex = -1; // LinkTable
  PlugInObjectId id = 0;
  std::uint32_t kind = 0;
  PlugInCountedString name = {};
  std::int32_t position = 0;
  PlugInObjectId parentId = 0;
  std::uint32_t flags = 0;
};

inline constexpr std::uint32_t kObjectFlagBranch = 0x2;
inline constexpr std::uint32_t kKindGroup = Atlas::MakeFourCC("GRUP");
inline constexpr std::uint32_t kKindPlugInGroup = Atlas::MakeFourCC("PLUG");

inline constexpr std::int32_t kNoticeUpdateSecond = 1, kNoticeAddFirst = 20001, kNoticeUpdateFirst = 20003,
                              kNoticeAddSecond = 20004, kNoticeFlagsFirst = 20006, kNoticeFlagsFirstToo = 20007;

struct ProjectTable {
  TVector<ProjectObjectRecord> records;
  bool built = false;
  std::int32_t scanners = 0;
  std::int32_t lastNoticeKind = 0;
};
ProjectTable& SharedProjectTable();

class CProjectScanner {
 public:
  CProjectScanner();
  virtual ~CProjectScanner();
  virtual void HandleNotification(const PlugInNoticeRecord& record);
  virtual void ProjectChanged(const PlugInNoticeRecord& record);
  virtual void NotificationDrag(const PlugInNoticeRecord&) {}
  virtual void NotificationTime(const PlugInNoticeRecord&) {}
  virtual void BeforeChanges() {}

  static void BuildTable();
  static void LinkTable();
  static std::int32_t FindIndex(PlugInObjectId id);
  static bool IsDescendant(PlugInObjectId id, PlugInObjectId ancestor);
  // kinds: a 0-ended list, or null for every kind.
  static void CollectDescendants(PlugInObjectId ancestor, TVector<const ProjectObjectRecord*>& out,
                                 const std::uint32_t* kinds);
  static bool HasFlaggedBranch(PlugInObjectId id);
};
