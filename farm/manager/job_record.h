#pragma once
// Reading the job record that the animation program's hand-off writes into
// every job folder (the writer and the layout: animator/handoff/
// farm_job_files.h; the record: base/files/farm_job_record.h).  The manager
// accepts versions 4 and 5; a version 4 record without the stitch flag ends
// after the flag.
#include "base/env_exception.h"
#include "base/files/farm_job_record.h"
#include "base/files/strm_stream.h"

class Jf_FormatErrorX : public Atlas::Env_ExceptionX {
 public:
  const char* what() const noexcept override { return "Jf_FormatErrorX"; }
};

constexpr std::uint32_t kJobRecordMaxComponents = 1000;

// Reads one record.  A wrong magic, another version than 4 or 5, an empty
// name or more than 1000 path components raise Jf_FormatErrorX; a record cut
// short raises the stream's own read error.  Nothing of a record that failed
// may be relied on.
void Jf_ReadJobRecord(Jf_JobRecord& record, Atlas::Strm_Stream& stream);
// The output path: a count (at most 1000) of 16-bit counted components into
// the locator's components (the kind stays), the root an empty first one.
void Jf_ReadStringList(Atlas::Strm_Stream& stream, Atlas::FS_Locator& locator);
