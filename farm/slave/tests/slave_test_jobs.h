#pragma once
// Control files and render requests of the slave tests' jobs.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"
#include "farm/manager/control_file_table.h"
#include "farm/manager/rm_render_master.h"

namespace slave_test_jobs {

// Makes a fresh folder under TMPDIR named from `stem` and points HOME and the
// XDG folders into it, so the port file, the block and the settings are the
// test's own; answers the folder with a closing slash, empty on failure.
inline std::string MakeScratchHome(const std::string& stem) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + "XXXXXX";
  std::filesystem::create_directories(std::filesystem::path(pattern).parent_path());
  if (!::mkdtemp(pattern.data())) return "";
  const std::string scratch = pattern + "/";
  ::setenv("HOME", (scratch + "home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (scratch + "home/.config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (scratch + "home/.local/share").c_str(), 1);
  std::filesystem::create_directories(scratch + "home/.config");
  std::filesystem::create_directories(scratch + "home/.local/share");
  return scratch;
}

inline Atlas::FS_Locator Loc(const std::string& path, std::uint32_t kind = 0) {
  Atlas::FS_Locator l(path.c_str());
  l.SetKind(kind);
  return l;
}

struct EntrySpec {
  std::uint32_t flags;
  std::string source;
  std::string transfer;
};

// A control file of a header and a name table only.
inline void WriteControl(const std::string& path, const std::vector<EntrySpec>& specs) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  {
    std::uint8_t header[24] = {};
    Atlas::StoreBE32(header + 20, 24);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(header), 24);
  }
  std::vector<ControlFileEntry> entries;
  for (const EntrySpec& s : specs) {
    ControlFileEntry e;
    e.SetFlags(s.flags);
    e.SetSource(Loc(s.source));
    if (!s.transfer.empty()) e.SetTransfer(Loc(s.transfer));
    entries.push_back(e);
  }
  Atlas::Strm_FileStream out(Loc(path), Atlas::kStrmReadWrite);
  WriteControlFileTable(out, entries);
}

// The request to render the frame of the control file into `output`.
inline std::unique_ptr<Rm_RenderEventRender> FrameEvent(const std::string& control, const std::string& output) {
  auto render = std::make_unique<Rm_RenderEventRender>();
  render->jobName = "JobA";
  render->jobFolder = "JobA 20261218000000";
  render->controlFile = Loc(control, Atlas::MakeFourCC("TWDC"));
  render->output = Loc(output);
  return render;
}

}  // namespace slave_test_jobs
