/*
 * Starts and stops the slave without its window and keeps the three status lines it shows.
 * Construction runs in a fixed order: front end not running, port and block, settings, listener
 * created on the port, block attached, listener started; a failure caught at a step becomes
 * Sg_StartFailure. Status events only store text and mark lines as changed, and whoever shows them
 * collects the marked ones later.
 */
#include "farm/slave/sg_slave_core.h"

#include <cstdio>
#include <cstdlib>

#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/process_info.h"
#include "base/fourcc.h"
#include "farm/manager/farm_file_types.h"
#include "farm/manager/net_exceptions.h"
#include "farm/slave_block/radeda_names.h"

// An event may carry only some lines; the others keep their text and mark.
void Sg_StatusLines::HandleStatus(Rs_SlaveEventStatus& event) {
  if (event.master) master_ = {*event.master, true};
  if (event.job) job_ = {*event.job, true};
  if (event.status) status_ = {*event.status, true};
}

void Sg_StatusLines::Set(const std::string& master, const std::string& job, const std::string& status) {
  master_ = {master, true};
  job_ = {job, true};
  status_ = {status, true};
}

std::vector<std::string> Sg_StatusLines::TakeChangedLines() {
  std::vector<std::string> lines;
  // Pointers, so that clearing a mark reaches the members.
  const std::pair<Line*, const char*> all[] = {{&master_, "Master:  "}, {&job_, "Job:  "}, {&status_, "Status:  "}};
  for (const auto& [line, label] : all) {
    if (!line->changed) continue;
    lines.push_back(label + line->text);
    line->changed = false;
  }
  return lines;
}

bool Sg_ParsePort(const std::string& text, std::uint16_t& port) {
  // Nine digits fit a long even where it has 32 bits.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value < 1024 || value > 65535) return false;
  port = std::uint16_t(value);
  return true;
}

void Sg_RegisterFileTypes() { Farm_RegisterFileTypes(); }

Sg_SlaveCore::Sg_SlaveCore(const Atlas::FS_Locator& programFolder) {
  Rs_SlaveSetup setup;
  setup.programFolder = programFolder;
  Atlas::FS_RendererFolder(setup.rendererFolder);
  if (FindRunningAppByName(Rs_FrontEndProgram(setup).PathString().c_str()) != 0)
    throw Sg_StartFailure{"Please quit Radeda before start Slave"};
  try {
    port_ = ReadSlavePort();
    Rs_CameraBlock_Open(block_);
  } catch (const std::exception&) {
    throw Sg_StartFailure{"The slave's preferences or its block shared with Radeda could not be read."};
  }
  setup.block = &block_;
  Rs_ServeLimits limits;
  try {
    limits = Rs_ReadSlaveSettings();
  } catch (const Rs_SettingsX& e) {
    throw Sg_StartFailure{e.message};
  }
  // Both are read before limits is moved into the listener.
  const bool keyed = limits.key.has_value();
  const bool listed = !limits.managers.empty();
  try {
    listener_ = std::make_unique<Rs_Listener>(queue_, setup, port_, std::move(limits));
  } catch (const Net_BindAddressUnavailableX&) {
    throw Sg_StartFailure{"The port number is already in use, please enter another one"};
  }
  try {
    Rs_CameraBlock_AttachSlave(block_);
  } catch (const Rs_ExceptionX&) {
    throw Sg_StartFailure{"The Radeda application attached to the block is of another version."};
  }
  // Started after the attach, since the listener's setup points at this block.
  listener_->Start();
  if (!keyed) {
    std::fprintf(stderr, "%s\n", Farm_TrustedNetworkNotice(kSlaveProgramName, listed).c_str());
    std::fflush(stderr);
  }
}

Sg_SlaveCore::~Sg_SlaveCore() {
  // The listener goes first: its setup points at block_, which must not be in use when the mark is
  // cleared.
  listener_.reset();
  if (block_.mem.IsOpen()) Rs_CameraBlock_SetSlaveAttached(block_, false);
}

std::string Sg_SlaveCore::SlaveLine() const {
  return "Slave:  " + Net_AddressToText(Net_LocalAddress()) + ":" + std::to_string(port_);
}
