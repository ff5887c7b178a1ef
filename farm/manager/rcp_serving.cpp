/*
 * Keeps one process-wide record of the slave's owner and of how far its frame has got, and answers
 * the masters' commands against it. RCP_ServeConnection reads request after request and gives each
 * to RCP_HandleRequest, which picks the handler and turns its failure into an answer. A master has
 * to Acquire first: the file commands pass RCP_CheckOwner, then work in the folder named after the
 * owner. One non-recursive mutex guards the record, so a function that locks it must not be called
 * while it is held.
 */
#include "farm/manager/rcp_serving.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"
#include "base/ticks.h"
#include "farm/manager/net_exceptions.h"
#include "farm/manager/rtp_framing.h"

namespace {

constexpr std::uint64_t kStreamLimit = 0x100000000ull;
const std::string kControlFileName = "Camera_temp";

// The last block of the control file, so that a repeat of it (its answer
// lost) is answered like the first time.
struct LastControlBlock {
  bool valid = false;
  std::uint32_t block = 0;
  std::uint32_t length = 0;
  std::uint32_t checksum = 0;
};

struct ServingState {
  std::mutex lock;  // RCP_OwnerLock
  RCP_OwnerInfo owner;
  std::uint64_t lastContact = 0;
  RCP_SlaveJobState jobState = kRcpJobReady;
  std::uint64_t frame = 0;  // counts closed frames
  LastControlBlock lastControl;
  std::function<void()> frameCloser;
  RCP_RenderHandler renderHandler;
  Atlas::FS_Locator workRoot;
};

ServingState& State() {
  static ServingState state;
  return state;
}

bool SameOwner(const RCP_OwnerInfo& owner, std::uint32_t id, std::uint32_t peer) {
  return owner.id == id && owner.peer == peer;
}

// Under the lock: the state goes back to ready; answers whether a frame was open.
bool CloseFrameLocked(ServingState& s) {
  const bool open = s.jobState != kRcpJobReady;
  s.jobState = kRcpJobReady;
  // Counted up even when no frame was open, so that a turn taken earlier stops matching: a handler
  // that noted frame 7 finds 8, and RCP_SetJobStateOf answers it false.
  ++s.frame;
  s.lastControl = {};
  return open;
}

// Must run after the caller has let go of the lock. The closer is copied under the lock but called
// outside it, because one that calls back into the RCP functions would lock the same mutex twice.
void RunCloser(bool open) {
  if (!open) return;
  std::function<void()> closer;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    closer = State().frameCloser;
  }
  if (closer) closer();
}

// The id's bytes from the highest down: 0x01020304 gives "1_2_3_4". The longest result,
// "255_255_255_255", has 15 characters and fits the buffer.
std::string IdFolderName(std::uint32_t id) {
  char text[32];
  std::snprintf(text, sizeof text, "%u_%u_%u_%u", id >> 24, (id >> 16) & 0xFF, (id >> 8) & 0xFF, id & 0xFF);
  return text;
}

// A folder of the work path: a file in its way is deleted, a missing one made.
void PrepareFolder(const Atlas::FS_Locator& folder) {
  if (Atlas::FS_FileExists(folder)) Atlas::FS_DeleteFile(folder);
  if (!Atlas::FS_DirectoryExists(folder)) Atlas::FS_MakeDirectories(folder);
}

// The name is checked before it is joined to the path. Each call goes through RCP_WorkFolder and
// so also prepares the owner's folders.
Atlas::FS_Locator EntryOf(const std::string& name, std::uint32_t type) {
  if (!RCP_IsValidName(name)) throw RCP_BadRequestX();
  Atlas::FS_Locator file = RCP_WorkFolder();
  file.Append(name.c_str());
  file.SetKind(type);
  return file;
}

// Reads the block at index x size, shortened at the end of the file.
std::vector<std::uint8_t> ReadBlock(const Atlas::FS_Locator& file, std::uint32_t block, std::uint32_t blockSize) {
  Atlas::Strm_FileStream in(file, Atlas::kStrmRead);
  const std::uint64_t offset = std::uint64_t(block) * blockSize;
  const std::uint32_t size = in.GetSize();
  std::vector<std::uint8_t> data;
  // With a block size of 100 and a file of 250 bytes, block 2 starts at 200 and gives 50 bytes;
  // block 3 starts at 300 and gives none, which is an answer and not an error.
  if (offset >= size) return data;
  data.resize(std::min<std::uint64_t>(blockSize, size - offset));
  in.SetPosition(std::uint32_t(offset));
  in.Read(data.data(), std::uint32_t(data.size()));
  return data;
}

// Size 0 would put every block at offset 0. The offset test keeps the narrowing in ReadBlock
// exact: at size 4096, block 1048575 passes, while block 1048576 gives 4294967296 and is refused.
void CheckBlockSize(std::uint32_t blockSize, std::uint32_t block) {
  if (blockSize == 0 || blockSize > kRcpBlockSize) throw RCP_BadRequestX();
  if (std::uint64_t(block) * blockSize >= kStreamLimit) throw RCP_BadRequestX();
}

void RequireCode(const RCP_ParsedCommand& c, std::uint8_t code) {
  if (c.code != code || c.version != 1) throw RCP_BadRequestX();
}

// Builds an answer payload field by field. Numbers go out highest byte first: U32(0x01020304)
// appends 01 02 03 04.
class Writer {
 public:
  Writer& U32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(std::uint8_t(v >> shift));
    return *this;
  }
  Writer& Raw(const void* p, std::size_t n) {
    bytes.insert(bytes.end(), static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + n);
    return *this;
  }
  RCP_Bytes bytes;
};

// The owner check comes first, so a stranger is refused before any field is read. The answer is
// the result followed by one byte, 1 when the slave's copy is current.
void HandleCheckFile(RTP_Server& server, const RTP_IncomingRequest& request, const RCP_ParsedCommand& c,
                     RCP_Reader& r, std::uint32_t peer) {
  RCP_CheckOwner(c.master, peer);
  RequireCode(c, kRcpCheckFile);
  const std::string name = r.Text();
  std::uint32_t type = r.U32();
  const std::uint32_t size = r.U32();
  const RCP_FileDate date = r.Date();
  RCP_ResolveFileType(name, type);
  const Atlas::FS_Locator file = EntryOf(name, type);
  std::uint8_t current = 0;
  std::uint32_t actualSize = 0;
  RCP_FileDate actualDate;
  // The size and date calls answer 0 on success, and their outputs are compared only then. A
  // missing file or a failed query leaves the answer at 0, not current.
  if (Atlas::FS_FileExists(file) && Atlas::FS_GetFileSizePAC(file, actualSize) == 0 && actualSize == size &&
      Atlas::FS_GetModificationDatePAC(file, actualDate) == 0 && actualDate == date)
    current = 1;
  RCP_Bytes answer = RCP_EncodeResult(kRcpSuccess);
  answer.push_back(current);
  RCP_SendPayload(server, request, answer);
}

// A block shorter than kRcpBlockSize ends the file. A file of exactly two full blocks therefore
// needs a third, empty one, which writes nothing but sets the date.
void HandlePutFileBlock(RTP_Server& server, const RTP_IncomingRequest& request, const RCP_ParsedCommand& c,
                        RCP_Reader& r, std::uint32_t peer) {
  RCP_CheckOwner(c.master, peer);
  RequireCode(c, kRcpPutFileBlock);
  const std::string name = r.Text();
  std::uint32_t type = r.U32();
  const RCP_FileDate date = r.Date();
  const std::uint32_t block = r.U32();
  const std::uint32_t blockSize = r.U32();
  const std::uint32_t length = r.U32();
  const std::uint8_t* data = r.Bytes(length);  // within the payload, else 2
  if (blockSize != kRcpBlockSize || length > blockSize) throw RCP_BadRequestX();
  // The end of the block is tested, not just its start, so the 32-bit product given to SetPosition
  // cannot wrap and the file's size fits 32 bits.
  if (std::uint64_t(block) * blockSize + length >= kStreamLimit) throw RCP_BadRequestX();
  if (!RCP_IsValidName(name)) throw RCP_BadRequestX();
  const bool control = name == kControlFileName;
  const bool last = length < blockSize;
  const std::uint32_t checksum = RTP_Checksum(data, length);
  if (control) {
    ServingState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.jobState != kRcpJobReady) {
      // The master did not hear the answer to the last block: the same answer, nothing written.
      const LastControlBlock& l = s.lastControl;
      // Only the closing block is remembered. Earlier blocks leave the state ready, so a repeat of
      // one is simply written again at the same place.
      const bool repeat = s.jobState == kRcpJobControlFile && l.valid && last && l.block == block &&
                          l.length == length && l.checksum == checksum;
      if (!repeat) throw RCP_BadRequestX();
      RCP_SendResult(server, request, kRcpSuccess);
      return;
    }
    // The master sends the frame number in a control file's type field, so the kind is set here.
    // The name has no dot, so RCP_ResolveFileType leaves it alone.
    type = Atlas::MakeFourCC("TWDC");
  }
  RCP_ResolveFileType(name, type);
  // EntryOf locks the state through RCP_WorkFolder, so the guard above must have gone out of scope
  // by now.
  const Atlas::FS_Locator file = EntryOf(name, type);
  // Without this a longer earlier copy would keep its tail behind the new data.
  if (block == 0 && Atlas::FS_FileExists(file)) Atlas::FS_DeleteFile(file);
  // Block 0 opens the file even when it carries no data, so that an empty file comes into being.
  if (length > 0 || block == 0) {
    Atlas::Strm_FileStream out(file, Atlas::kStrmReadWrite);
    out.SetPosition(block * blockSize);
    if (length) out.Write(data, length);
    out.Sync();
  }
  if (last) {
    Atlas::FS_SetFileDate(file, date);
    if (control) {
      ServingState& s = State();
      std::lock_guard<std::mutex> guard(s.lock);
      // Set only when the file is complete and dated. From here on control blocks are refused,
      // apart from the repeat, until the state is ready again.
      s.jobState = kRcpJobControlFile;
      s.lastControl = {true, block, length, checksum};
    }
  }
  RCP_SendResult(server, request, kRcpSuccess);
}

void HandleGetFileBlock(RTP_Server& server, const RTP_IncomingRequest& request, const RCP_ParsedCommand& c,
                        RCP_Reader& r, std::uint32_t peer) {
  RCP_CheckOwner(c.master, peer);
  RequireCode(c, kRcpGetFileBlock);
  const std::string name = r.Text();
  std::uint32_t type = r.U32();
  const std::uint32_t block = r.U32();
  const std::uint32_t blockSize = r.U32();
  CheckBlockSize(blockSize, block);
  RCP_ResolveFileType(name, type);
  const std::vector<std::uint8_t> data = ReadBlock(EntryOf(name, type), block, blockSize);
  Writer w;
  // The temporary result lives until the end of the full expression, so its pointer stays valid
  // while Raw copies.
  w.Raw(RCP_EncodeResult(kRcpSuccess).data(), 11).U32(std::uint32_t(data.size())).Raw(data.data(), data.size());
  RCP_SendPayload(server, request, w.bytes);
}

// One request names a file by index and a block of it, and the answer carries name, size, type and
// data together. The folder is listed anew each time, so an index means the same file only while
// the listing does not change.
void HandleListOutputFiles(RTP_Server& server, const RTP_IncomingRequest& request, const RCP_ParsedCommand& c,
                           RCP_Reader& r, std::uint32_t peer) {
  RCP_CheckOwner(c.master, peer);
  RequireCode(c, kRcpListOutputFiles);
  const std::uint32_t index = r.U32();
  const std::uint32_t block = r.U32();
  const std::uint32_t blockSize = r.U32();
  CheckBlockSize(blockSize, block);
  Atlas::FS_Locator folder = RCP_WorkFolder();
  folder.Append("ExtraOut");
  std::vector<Atlas::FS_Locator> files;
  if (Atlas::FS_DirectoryExists(folder)) {
    Atlas::ListFilesAction list(files);
    Atlas::FS_ForEachFile(folder, list);
  }
  Writer w;
  w.Raw(RCP_EncodeResult(kRcpSuccess).data(), 11);
  if (index >= files.size()) {
    // Name length, size, type and data length, all 0: the empty name says there is no such file. A
    // missing "ExtraOut" ends here at index 0 already.
    w.U32(0).U32(0).U32(0).U32(0);
  } else {
    const Atlas::FS_Locator& file = files[index];
    const std::string leaf(file.Leaf().Data(), file.Leaf().Length());
    const std::vector<std::uint8_t> data = ReadBlock(file, block, blockSize);
    w.U32(std::uint32_t(leaf.size())).Raw(leaf.data(), leaf.size());
    w.U32(Atlas::FS_GetFileSize(file)).U32(file.Kind() ? file.Kind() : file.FileType());
    w.U32(std::uint32_t(data.size())).Raw(data.data(), data.size());
  }
  RCP_SendPayload(server, request, w.bytes);
}

void HandleAcquire(RTP_Server& server, const RTP_IncomingRequest& request, const RCP_ParsedCommand& c,
                   std::uint32_t peer) {
  // Id 0 stands for "no owner": granting it would leave the slave free.
  if (c.master.id == 0 || !RCP_IsValidName(c.master.second)) throw RCP_BadRequestX();
  RCP_OwnerInfo busy;
  // On a grant the closer of the earlier frame has already run before the answer goes out.
  if (RCP_TryAcquire(c.master, peer, busy)) {
    RCP_SendResult(server, request, kRcpSuccess);
  } else {
    RCP_SendPayload(server, request, RCP_EncodeBusy(busy.id, busy.second));
  }
}

// Release and EndSession: from the owner, or while the slave is free.
bool FromOwnerOrFree(RTP_Server& server, const RTP_IncomingRequest& request, const RCP_ParsedCommand& c,
                     std::uint32_t peer) {
  // When this function answers false it has already sent the busy answer, so the caller must not
  // send another.
  const RCP_OwnerInfo owner = RCP_GetOwner();
  if (owner.id == 0 || SameOwner(owner, c.master.id, peer)) return true;
  RCP_SendPayload(server, request, RCP_EncodeBusy(owner.id, owner.second));
  return false;
}

}  // namespace

void RCP_SetWorkRoot(const Atlas::FS_Locator& root) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().workRoot = root;
}

Atlas::FS_Locator RCP_WorkRoot() {
  {
    std::lock_guard<std::mutex> guard(State().lock);
    if (!State().workRoot.IsEmpty()) return State().workRoot;
  }
  Atlas::FS_Locator root;
  Atlas::FS_UserDataFolder("Kestrova Slave", root);
  return root;
}

RCP_OwnerInfo RCP_GetOwner() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().owner;
}

std::uint32_t RCP_GetOwnerId() { return RCP_GetOwner().id; }
std::string RCP_GetOwnerSecondText() { return RCP_GetOwner().second; }

void RCP_ClearOwner() {
  bool open;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    State().owner = {};
    open = CloseFrameLocked(State());
  }
  RunCloser(open);
}

bool RCP_TryAcquire(const RCP_Master& master, std::uint32_t peer, RCP_OwnerInfo& busy) {
  bool open;
  {
    ServingState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    const std::uint64_t now = FWNowNanoseconds();
    // With the last contact at minute 3, a stranger is refused at minute 12 and granted at minute
    // 13, when the full ten minutes have passed.
    const bool expired = now - s.lastContact >= kRcpOwnerExpiryNs;
    if (s.owner.id != 0 && !SameOwner(s.owner, master.id, peer) && !expired) {
      busy = s.owner;
      return false;
    }
    s.owner = {master.id, peer, master.first, master.second};
    s.lastContact = now;
    // A second Acquire by the same owner comes here too and closes its own earlier frame.
    open = CloseFrameLocked(s);
  }
  RunCloser(open);
  return true;
}

// A free slave is refused as well, with id 0 in the exception, so file commands before an Acquire
// fail. The contact is noted after the test: a stranger's requests do not extend the owner's time.
void RCP_CheckOwner(const RCP_Master& master, std::uint32_t peer) {
  ServingState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.owner.id == 0 || !SameOwner(s.owner, master.id, peer)) throw RCP_SlaveIsBusyX(s.owner.id, s.owner.second);
  s.lastContact = FWNowNanoseconds();
}

RCP_SlaveJobState RCP_GetJobState() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().jobState;
}

// Acts on whatever frame is current; a handler that may outlive its frame uses RCP_SetJobStateOf
// instead.
void RCP_SetJobState(RCP_SlaveJobState state) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().jobState = state;
  if (state != kRcpJobControlFile) State().lastControl = {};
}

RCP_JobTurn RCP_GetJobTurn() {
  std::lock_guard<std::mutex> guard(State().lock);
  return {State().jobState, State().frame};
}

// Test and change share one lock, so the frame cannot be closed between them.
bool RCP_SetJobStateOf(std::uint64_t frame, RCP_SlaveJobState state) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (State().frame != frame) return false;
  State().jobState = state;
  if (state != kRcpJobControlFile) State().lastControl = {};
  return true;
}

void RCP_SetFrameCloser(std::function<void()> closer) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().frameCloser = std::move(closer);
}

void RCP_SetRenderHandler(RCP_RenderHandler handler) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().renderHandler = std::move(handler);
}

// Drops the closer without calling it. The frame number moves on instead of returning to 0, so a
// turn kept from before the reset does not match.
void RCP_ResetServingState() {
  ServingState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.owner = {};
  s.lastContact = 0;
  s.jobState = kRcpJobReady;
  ++s.frame;
  s.lastControl = {};
  s.frameCloser = nullptr;
  s.renderHandler = nullptr;
  s.workRoot.Clear();
}

Atlas::FS_Locator RCP_WorkFolder() {
  const RCP_OwnerInfo owner = RCP_GetOwner();
  Atlas::FS_Locator folder = RCP_WorkRoot();
  folder.Append(IdFolderName(owner.id).c_str());
  PrepareFolder(folder);
  if (!owner.second.empty()) {
    if (!RCP_IsValidName(owner.second)) throw RCP_BadRequestX();
    folder.Append(owner.second.c_str());
    PrepareFolder(folder);
    Atlas::FS_Locator temp = folder;
    temp.Append("Temp");
    if (Atlas::FS_DirectoryExists(temp)) {
      // Collected first and deleted afterwards, so the folder does not change while it is walked.
      // A file that cannot be deleted stays, and the request goes on.
      std::vector<Atlas::FS_Locator> files;
      Atlas::ListFilesAction list(files);
      Atlas::FS_ForEachFile(temp, list);
      for (const Atlas::FS_Locator& f : files) Atlas::FS_DeleteFilePAC(f);
    } else {
      PrepareFolder(temp);
    }
  }
  return folder;
}

// Only the part after the last dot counts: "a.b.img" is looked up as "img". Without a dot or a
// registered extension the caller's type stays.
void RCP_ResolveFileType(const std::string& name, std::uint32_t& type) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return;
  if (const std::uint32_t registered = Atlas::FS_TypeForExtension(name.substr(dot + 1).c_str())) type = registered;
}

void RCP_SendPayload(RTP_Server& server, const RTP_IncomingRequest& request, const RCP_Bytes& payload) {
  server.SendResponse(request, payload.data(), std::uint32_t(payload.size()));
}

void RCP_SendResult(RTP_Server& server, const RTP_IncomingRequest& request, std::uint16_t code) {
  RCP_SendPayload(server, request, RCP_EncodeResult(code));
}

void RCP_SendForException(RTP_Server& server, const RTP_IncomingRequest& request, std::exception_ptr error) {
  const std::uint16_t code = RCP_CodeForException(error);
  if (code == kRcpSlaveBusy) {
    try {
      // The code alone does not hold the owner, so the error is thrown again to reach its id and
      // text.
      std::rethrow_exception(error);
    } catch (const RCP_SlaveIsBusyX& busy) {
      RCP_SendPayload(server, request, RCP_EncodeBusy(busy.OwnerId(), busy.OwnerText()));
    }
    return;
  }
  RCP_SendResult(server, request, code);
}

bool RCP_HandleRequest(RTP_Server& server, const RTP_IncomingRequest& request, std::uint32_t peer) {
  RCP_Reader reader(request.payload.data(), request.payload.size(), true);
  RCP_ParsedCommand command;
  try {
    command = RCP_ParseCommand(reader);
  } catch (const RCP_BadCommandHeaderX&) {
    return false;
  }
  try {
    switch (command.code) {
      case kRcpAcquire: HandleAcquire(server, request, command, peer); return true;
      case kRcpRelease:
        if (FromOwnerOrFree(server, request, command, peer)) {
          RCP_ClearOwner();
          RCP_SendResult(server, request, kRcpSuccess);
        }
        return true;
      case kRcpCheckFile: HandleCheckFile(server, request, command, reader, peer); return true;
      case kRcpPutFileBlock: HandlePutFileBlock(server, request, command, reader, peer); return true;
      case kRcpGetFileBlock: HandleGetFileBlock(server, request, command, reader, peer); return true;
      case kRcpListOutputFiles: HandleListOutputFiles(server, request, command, reader, peer); return true;
      case kRcpEndSession:
        if (!FromOwnerOrFree(server, request, command, peer)) return true;
        // EndSession closes the connection but leaves the owner in place; it is Release that frees
        // the slave.
        RCP_SendResult(server, request, kRcpSuccess);
        return false;
      case kRcpRender:
      case kRcpStatus: {
        // Copied out so that the handler runs without the lock and may use the RCP functions. No
        // owner test is made here; the handler gets the command and the peer to make it with.
        RCP_RenderHandler handler;
        {
          std::lock_guard<std::mutex> guard(State().lock);
          handler = State().renderHandler;
        }
        if (!handler) throw RCP_BadRequestX();
        handler(server, request, command, peer);
        return true;
      }
      default: throw RCP_BadRequestX();
    }
  } catch (const RTP_ExceptionX&) {
    // Framing and socket failures pass through unanswered: RCP_ServeConnection ends the connection
    // instead.
    throw;
  } catch (const Net_ExceptionX&) {
    throw;
  } catch (...) {
    RCP_SendForException(server, request, std::current_exception());
  }
  return true;
}

// The end of a connection does not free the slave: requests of one frame come over several
// connections, and ownership lasts until a Release, another grant or a reset.
void RCP_ServeConnection(Net_Socket& connection, std::uint32_t peer) {
  RTP_Server server(connection);
  try {
    for (;;) {
      const RTP_IncomingRequest request = server.ReadRequest();
      if (!RCP_HandleRequest(server, request, peer)) break;
    }
  } catch (const RTP_ExceptionX&) {
  } catch (const Net_ExceptionX&) {
  }
  if (connection.State() == kNetAccepted || connection.State() == kNetConnected) connection.Disconnect();
}
