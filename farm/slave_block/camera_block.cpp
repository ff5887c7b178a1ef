#include "farm/slave_block/camera_block.h"

#include <sys/stat.h>

#include <cstring>

#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"

namespace {

unsigned char* Bytes(Rs_CameraBlock& block) { return block.mem.Data(); }

std::int32_t Get32(const unsigned char* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void Set32(unsigned char* p, std::int32_t v) { std::memcpy(p, &v, 4); }

std::string Counted(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }
void SetCounted(unsigned char* p, const unsigned char* text) {
  const std::uint8_t n = text ? text[0] : 0;
  p[0] = n;
  if (n) std::memcpy(p + 1, text + 1, n);
}

bool PrefsFile(Atlas::FS_Locator& out) {
  Atlas::FS_ProgramPreferencesFolder(kSlaveProgramName, out);
  if (out.IsEmpty()) return false;
  out.Append(kSlavePrefsName);
  return true;
}

}  // namespace

std::int32_t Rs_CameraBlockKey(std::uint16_t port) { return std::int32_t(port) + kCameraBlockKeyBase; }

std::uint16_t ReadSlavePort() {
  Atlas::FS_Locator file;
  if (!PrefsFile(file) || !Atlas::FS_FileExists(file)) return kDefaultSlavePort;
  // Only a plain file: opening a FIFO put there would wait for a writer.
  struct stat st{};
  if (::stat(file.PathString().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw Rs_ExceptionX();
  try {
    Atlas::Strm_FileStream in(file, Atlas::kStrmRead);
    if (Atlas::Strm_Read32(in) != 1) throw Rs_ExceptionX();
    return Atlas::Strm_Read16(in);
  } catch (const Rs_ExceptionX&) {
    throw;
  } catch (const std::exception&) {
    throw Rs_ExceptionX();
  }
}

void WriteSlavePort(std::uint16_t port) {
  Atlas::FS_Locator file;
  if (!PrefsFile(file)) throw Rs_ExceptionX();
  Atlas::FS_Locator folder = file;
  folder.RemoveLeaf();
  if (!Atlas::FS_DirectoryExists(folder)) Atlas::FS_MakeDirectories(folder);
  Atlas::FS_SafeSave save(file, Atlas::kStrmWrite, 0, Atlas::FS_NewFilePlacement::kBeside);
  Atlas::Strm_Write32(save.Stream(), 1);
  Atlas::Strm_Write16(save.Stream(), port);
  save.Commit();
}

void Rs_CameraBlock_Open(Rs_CameraBlock& block) { Rs_CameraBlock_OpenKey(block, Rs_CameraBlockKey(ReadSlavePort())); }

void Rs_CameraBlock_OpenKey(Rs_CameraBlock& block, std::int32_t key) { block.mem.Open(kCameraBlockSize, key); }

void Rs_CameraBlock_AttachSlave(Rs_CameraBlock& block) {
  Comm_SharedMem::Scoped lock(block.mem);
  unsigned char* b = Bytes(block);
  b[kCBSlaveFormat] = kCameraBlockFormat;
  b[kCBSlaveAttached] = 1;
  b[kCBAbortRequest] = 0;
  b[kCBRenderRequested] = 0;
  b[kCBRenderDone] = 0;
  if (b[kCBRendererAttached] == 1 && b[kCBRendererFormat] != kCameraBlockFormat) throw Rs_ExceptionX();
}

void Rs_CameraBlock_AttachRenderer(Rs_CameraBlock& block) {
  Comm_SharedMem::Scoped lock(block.mem);
  unsigned char* b = Bytes(block);
  b[kCBRendererFormat] = kCameraBlockFormat;
  b[kCBRendererAttached] = 1;
  b[kCBRendererAborted] = 0;
  Set32(b + kCBErrorCode, 0);
  Set32(b + kCBErrorValue1, 0);
  Set32(b + kCBErrorValue2, 0);
  b[kCBErrorText] = 0;
  b[kCBRenderDone] = 0;
  if (b[kCBSlaveAttached] == 1 && b[kCBSlaveFormat] != kCameraBlockFormat) throw Rs_ExceptionX();
}

void Rs_CameraBlock_SetSlaveAttached(Rs_CameraBlock& block, bool flag) {
  Comm_SharedMem::Scoped lock(block.mem);
  Bytes(block)[kCBSlaveAttached] = flag ? 1 : 0;
}

bool Rs_CameraBlock_IsSlaveAttached(Rs_CameraBlock& block) {
  Comm_SharedMem::Scoped lock(block.mem);
  return Bytes(block)[kCBSlaveAttached] != 0;
}

void Rs_CameraBlock_SetRendererAttached(Rs_CameraBlock& block, bool flag) {
  Comm_SharedMem::Scoped lock(block.mem);
  Bytes(block)[kCBRendererAttached] = flag ? 1 : 0;
}

void Rs_CameraBlock_RequestRender(Rs_CameraBlock& block, bool flag) {
  Comm_SharedMem::Scoped lock(block.mem);
  unsigned char* b = Bytes(block);
  b[kCBRenderRequested] = flag ? 1 : 0;
  if (flag) {
    // A new request starts with no outcome: until the front end attaches,
    // an earlier render's error or abort must not read as this one's.
    b[kCBAbortRequest] = 0;
    b[kCBRendererAborted] = 0;
    std::memset(b + kCBErrorCode, 0, kCBRenderRequested - kCBErrorCode);
    b[kCBRenderDone] = 0;
  }
}

bool Rs_CameraBlock_IsRenderRequested(Rs_CameraBlock& block) {
  Comm_SharedMem::Scoped lock(block.mem);
  return Bytes(block)[kCBRenderRequested] != 0;
}

void Rs_CameraBlock_SetRenderDone(Rs_CameraBlock& block, bool flag) {
  Comm_SharedMem::Scoped lock(block.mem);
  Bytes(block)[kCBRenderDone] = flag ? 1 : 0;
}

void Rs_CameraBlock_SetAbort(Rs_CameraBlock& block, bool flag) {
  Comm_SharedMem::Scoped lock(block.mem);
  Bytes(block)[kCBAbortRequest] = flag ? 1 : 0;
}

bool Rs_CameraBlock_IsAbortRequested(Rs_CameraBlock& block) {
  Comm_SharedMem::Scoped lock(block.mem);
  return Bytes(block)[kCBAbortRequest] != 0;
}

void Rs_CameraBlock_SetRendererAborted(Rs_CameraBlock& block) {
  Comm_SharedMem::Scoped lock(block.mem);
  Bytes(block)[kCBRendererAborted] = 1;
}

void Rs_CameraBlock_ClearOutcome(Rs_CameraBlock& block) {
  Comm_SharedMem::Scoped lock(block.mem);
  unsigned char* b = Bytes(block);
  b[kCBRendererAborted] = 0;
  Set32(b + kCBErrorCode, 0);
  Set32(b + kCBErrorValue1, 0);
  Set32(b + kCBErrorValue2, 0);
  b[kCBErrorText] = 0;
  b[kCBRenderDone] = 0;
}

void Rs_CameraBlock_SetResult(Rs_CameraBlock& block, std::int32_t code, std::int32_t value1, std::int32_t value2,
                              const unsigned char* text) {
  Comm_SharedMem::Scoped lock(block.mem);
  unsigned char* b = Bytes(block);
  Set32(b + kCBErrorCode, code);
  Set32(b + kCBErrorValue1, value1);
  Set32(b + kCBErrorValue2, value2);
  SetCounted(b + kCBErrorText, text);
}

void Rs_CameraBlock_SetProgressText(Rs_CameraBlock& block, const unsigned char* text) {
  Comm_SharedMem::Scoped lock(block.mem);
  SetCounted(Bytes(block) + kCBProgressText, text);
}

Rs_RenderState Rs_CameraBlock_ReadResult(Rs_CameraBlock& block, Rs_CameraBlockResult& out) {
  Comm_SharedMem::Scoped lock(block.mem);
  const unsigned char* b = Bytes(block);
  out.renderRequested = b[kCBRenderRequested] != 0;
  out.rendererAttached = b[kCBRendererAttached] != 0;
  out.errorCode = Get32(b + kCBErrorCode);
  out.errorValue1 = Get32(b + kCBErrorValue1);
  out.errorValue2 = Get32(b + kCBErrorValue2);
  out.errorText = Counted(b + kCBErrorText);
  out.progressText = Counted(b + kCBProgressText);
  if (out.errorCode != 0 || !out.errorText.empty()) return kRenderError;
  if (b[kCBRendererAborted]) return kRenderAborted;
  if (b[kCBRenderDone]) return kRenderDone;
  return kRenderRunning;
}
