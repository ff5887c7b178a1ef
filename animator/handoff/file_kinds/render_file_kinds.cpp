/*
 * Counts its users, so that the first registration acquires the file services and registers both
 * kinds, and the last release lets the services go.
 */
#include "animator/handoff/file_kinds/render_file_kinds.h"

#include "base/files/atlas_modules.h"
#include "base/files/farm_job_record.h"
#include "base/files/fs_file_types.h"

namespace {
std::int32_t gFileKindUsers = 0;
}

void RegisterRenderFileKinds() {
  if (!InitCounterAcquire(gFileKindUsers)) return;
  FS_ModuleAcquire();
  Atlas::FS_RegisterFileType(kFileTypeControl, "ccn", Atlas::MakeFourCC("TWAR"));
  Atlas::FS_RegisterFileType(kFileTypeJobRecord, "rtm", Atlas::MakeFourCC("KEST"));
}

void ReleaseRenderFileKinds() {
  // A release without a registration is ignored and cannot take the count below zero.
  if (gFileKindUsers <= 0 || !InitCounterRelease(gFileKindUsers)) return;
  FS_ModuleRelease();
}

