/*
 * Builds a complete render job on disk: it opens a submission, writes its frame record, gives each
 * frame a control file with a file table, and commits. The control files are written before
 * Commit, and the folder name is taken from Published after it.
 */
#include "farm/manager/control/tests/support/job_publisher.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "animator/handoff/farm_job_files.h"
#include "base/byte_order.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"
#include "farm/manager/control_file_table.h"

namespace control_test {

namespace fs = std::filesystem;

std::string PublishTestJob(const std::string& scratch, const std::string& name, std::int32_t count, std::uint32_t outputType,
                                 const std::string& outputLeaf, bool movie, bool strips,
                                 std::int32_t missingInputFrame) {
  fs::create_directories(scratch + "out");
  Jf_OutputTarget target;
  target.locator = Atlas::FS_Locator((scratch + "out/" + outputLeaf).c_str());
  target.locator.SetKind(movie ? Atlas::MakeFourCC("MooV") : outputType);
  Jf_JobSubmission job(name, 1.0f / 24, target);
  if (strips) job.WriteStripRecord(count);
  else job.WriteRecord(count, false);
  for (std::int32_t n = 1; n <= count; ++n) {
    const std::string path = job.ControlFileLocator(n).PathString();
    // An empty table at the end of the file: length 0 at offset 16, position 24 at offset 20.
    // WriteControlFileTable accepts this, since 24 + 0 equals the file size, and puts the new
    // table at 24.
    std::uint8_t header[24] = {};
    Atlas::StoreBE32(header + 20, 24);
    // The temporary stream closes at the end of this statement, so the header is written out
    // before the file is reopened below.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(header), 24);
    ControlFileEntry main;
    main.SetFlags(1);
    char leaf[16];
    std::snprintf(leaf, sizeof leaf, "Frame%07d", n);
    main.SetSource(Atlas::FS_Locator((scratch + "out/" + leaf).c_str()));
    std::vector<ControlFileEntry> entries{main};
    // Frames start at 1, so the default of 0 adds no missing input. The added entry keeps flags 0,
    // the role of an input.
    if (n == missingInputFrame) {
      ControlFileEntry input;
      input.SetSource(Atlas::FS_Locator((scratch + "gone.prj").c_str()));
      entries.push_back(input);
    }
    Atlas::Strm_FileStream out(Atlas::FS_Locator(path.c_str()), Atlas::kStrmReadWrite);
    WriteControlFileTable(out, entries);
  }
  job.Commit();
  return fs::path(job.Published().PathString()).filename().string();
}

}  // namespace control_test
