#include "farm/manager/rcp_render_control.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"
#include "farm/manager/farm_key.h"
#include "farm/manager/job_folders.h"
#include "farm/manager/strip_names.h"

namespace {

constexpr std::uint64_t kStreamLimit = 0x100000000ull;  // the file streams' 4 GB

// A response with its reader, left at the result's fields.
struct Answer {
  std::vector<std::uint8_t> payload;
  RCP_Reader reader{nullptr, 0, false};
};

// Answers a slave's challenge with the farm key.  A challenge met again
// (the connection was made afresh meanwhile, and its challenge lost) is
// answered again, a few times at most.
void AnswerChallenge(RTP_Client& client, const RCP_Master& master, const Farm_KeyBytes& key,
                     std::vector<std::uint8_t> nonce) {
  for (int round = 0;; ++round) {
    const Farm_KeyBytes answer = Farm_Hmac(key, nonce.data(), nonce.size());
    const RCP_Bytes command = RCP_EncodeAnswerChallenge(master, answer);
    const std::vector<std::uint8_t> payload = client.Transact(command.data(), std::uint32_t(command.size()));
    RCP_Reader reader(payload.data(), payload.size(), false);
    try {
      RCP_ParseResult(reader);
      return;
    } catch (const RCP_ChallengeX& again) {
      if (round == 2) throw;
      nonce = again.Nonce();
    } catch (const Atlas::FS_InvalidPrivilegeX&) {
      throw RCP_FarmKeyRefusedX();
    }
  }
}

// Runs one command and leaves the reader at the result's fields.  A slave
// with a farm key challenges the first command of a connection: with a key
// the challenge is answered and the command sent again; without one the
// challenge is raised (RCP_ChallengeX).
std::unique_ptr<Answer> Run(RTP_Client& client, const RCP_Master& master, const RCP_Bytes& command) {
  for (int challenges = 0;; ++challenges) {
    auto answer = std::make_unique<Answer>();
    answer->payload = client.Transact(command.data(), std::uint32_t(command.size()));
    answer->reader = RCP_Reader(answer->payload.data(), answer->payload.size(), false);
    try {
      RCP_ParseResult(answer->reader);
      return answer;
    } catch (const RCP_ChallengeX& challenge) {
      const std::optional<Farm_KeyBytes> key = Farm_MasterKey();
      if (!key || challenges == 2) throw;
      AnswerChallenge(client, master, *key, challenge.Nonce());
    }
  }
}

std::string LeafOf(const Atlas::FS_Locator& file) {
  const FWDynamicString& leaf = file.Leaf();
  return std::string(leaf.Data(), leaf.Length());
}

std::uint32_t TypeOf(const Atlas::FS_Locator& file) { return file.Kind() ? file.Kind() : file.FileType(); }

// Writes a file under a hidden temporary name in its folder and renames it
// over the target only when whole: a frame scan never sees a partial file.
class WholeFileWriter {
 public:
  explicit WholeFileWriter(const Atlas::FS_Locator& target) : target_(target), temp_(target) {
    temp_.RemoveLeaf();
    temp_.Append(("." + LeafOf(target) + ".part").c_str());
    temp_.SetKind(target.Kind());
    stream_ = std::make_unique<Atlas::Strm_FileStream>(temp_, Atlas::kStrmWrite);
  }
  ~WholeFileWriter() {
    if (stream_) {
      stream_.reset();
      Atlas::FS_DeleteFilePAC(temp_);
    }
  }
  void Write(const void* data, std::uint32_t n) { stream_->Write(data, n); }
  void Commit() {
    stream_->Sync();
    stream_.reset();
    if (std::rename(temp_.PathString().c_str(), target_.PathString().c_str()) != 0) {
      const int error = Atlas::FS_MapErrno(errno);
      Atlas::FS_DeleteFilePAC(temp_);
      Atlas::FS_ThrowError(error);
    }
  }

 private:
  Atlas::FS_Locator target_;
  Atlas::FS_Locator temp_;
  std::unique_ptr<Atlas::Strm_FileStream> stream_;
};

}  // namespace

void RCP_RequestAcquire(RTP_Client& client, const RCP_Master& master) {
  Run(client, master, RCP_EncodeSimple(master, kRcpAcquire));
}

void RCP_RequestRelease(RTP_Client& client, const RCP_Master& master) {
  Run(client, master, RCP_EncodeSimple(master, kRcpRelease));
}

bool RCP_RequestCheckFile(RTP_Client& client, const RCP_Master& master, const std::string& name,
                          std::uint32_t type, std::uint32_t size, const RCP_FileDate& date) {
  auto answer = Run(client, master, RCP_EncodeCheckFile(master, name, type, size, date));
  return answer->reader.U8() == 1;
}

void RCP_RequestPutFileBlock(RTP_Client& client, const RCP_Master& master, const std::string& name,
                             std::uint32_t type, const RCP_FileDate& date, std::uint32_t block, const void* data,
                             std::uint32_t length) {
  Run(client, master, RCP_EncodePutFileBlock(master, name, type, date, block, data, length));
}

std::uint32_t RCP_RequestGetFileBlock(RTP_Client& client, const RCP_Master& master, const std::string& name,
                                      std::uint32_t type, std::uint32_t block, std::uint8_t* buffer,
                                      std::uint32_t blockSize) {
  auto answer = Run(client, master, RCP_EncodeGetFileBlock(master, name, type, block, blockSize));
  const std::uint32_t n = answer->reader.U32();
  if (n > blockSize) throw RCP_BadResponseX();
  std::copy_n(answer->reader.Bytes(n), n, buffer);
  return n;
}

void RCP_RequestRender(RTP_Client& client, const RCP_Master& master) {
  Run(client, master, RCP_EncodeSimple(master, kRcpRender));
}

void RCP_RequestStatus(RTP_Client& client, const RCP_Master& master, bool& rendering, std::uint16_t& progress) {
  auto answer = Run(client, master, RCP_EncodeSimple(master, kRcpStatus));
  RCP_Reader& r = answer->reader;
  if (r.U8() != 1) throw RCP_BadResponseX();
  const std::uint8_t still = r.U8();
  if (still > 1) throw RCP_BadResponseX();
  rendering = still == 1;
  progress = r.U16();
  // A slave answers 0 only while rendering or once done: anything else
  // would keep the master polling for ever.
  if (!rendering && progress < 1000) throw RCP_BadResponseX();
}

RCP_OutputFileInfo RCP_RequestListOutputFiles(RTP_Client& client, const RCP_Master& master, std::uint32_t fileIndex,
                                              std::uint32_t block, std::uint8_t* buffer, std::uint32_t blockSize) {
  auto answer = Run(client, master, RCP_EncodeListOutputFiles(master, fileIndex, block, blockSize));
  RCP_Reader& r = answer->reader;
  RCP_OutputFileInfo info;
  info.name = r.Text();
  if (info.name.empty()) return info;
  if (!RCP_IsValidName(info.name)) throw RCP_BadResponseX();
  info.size = r.U32();
  info.type = r.U32();
  info.length = r.U32();
  if (info.length > blockSize) throw RCP_BadResponseX();
  std::copy_n(r.Bytes(info.length), info.length, buffer);
  return info;
}

std::uint32_t RCP_FrameOfControlFile(const std::string& leaf) {
  std::uint32_t n = 0;
  for (std::size_t i = 10; i < leaf.size() && leaf[i] >= '0' && leaf[i] <= '9'; ++i) n = n * 10 + (leaf[i] - '0');
  return n;
}

RCP_RenderControl::RCP_RenderControl(const Net_Address& slave) : client_(slave) {
  master_.id = Net_LocalAddress().address;
}

RCP_RenderControl::~RCP_RenderControl() = default;

bool RCP_RenderControl::JobRendersSubFrames() { return JobIsSubFrame(master_.first); }

void RCP_RenderControl::Acquire(const std::string& first, const std::string& second) {
  master_.first = first;
  master_.second = second;
  RCP_RequestAcquire(client_, master_);
}

void RCP_RenderControl::Release() {
  RCP_RequestRelease(client_, master_);
  master_.first.clear();
  master_.second.clear();
}

void RCP_RenderControl::Render() { RCP_RequestRender(client_, master_); }

void RCP_RenderControl::GetStatus(bool& rendering, std::uint16_t& progress) {
  RCP_RequestStatus(client_, master_, rendering, progress);
}

void RCP_RenderControl::SendFile(const Atlas::FS_Locator& local, const std::string& slaveName) {
  std::uint32_t type = TypeOf(local);
  const std::uint32_t size = Atlas::FS_GetFileSize(local);
  // The size is cut to 32 bits: a file past the streams' 4 GB would go
  // short, with its date, and then count as current on the slave.
  std::error_code error;
  if (std::filesystem::file_size(local.PathString(), error) >= kStreamLimit && !error) throw Atlas::FS_ReadErrorX();
  RCP_FileDate date;
  Atlas::FS_GetModificationDate(local, date);
  const std::string leaf = LeafOf(local);
  if (type == Atlas::MakeFourCC("TWDC") && slaveName == "Camera_temp") {
    type = RCP_FrameOfControlFile(leaf);
  } else if (RCP_RequestCheckFile(client_, master_, slaveName, type, size, date)) {
    return;
  }
  Atlas::Strm_FileStream in(local, Atlas::kStrmRead);
  std::vector<std::uint8_t> buffer(kRcpBlockSize);
  const std::uint32_t blocks = size / kRcpBlockSize + 1;
  TransferProgress(leaf, true, 0, size);
  for (std::uint32_t i = 0; i + 1 < blocks; ++i) {
    in.Read(buffer.data(), kRcpBlockSize);
    RCP_RequestPutFileBlock(client_, master_, slaveName, type, date, i, buffer.data(), kRcpBlockSize);
    TransferProgress(leaf, true, (i + 1) * kRcpBlockSize, size);
  }
  // The last block is always sent, empty when the size is a whole number of
  // blocks: only a short block tells the slave that the file is complete.
  const std::uint32_t rest = size - (blocks - 1) * kRcpBlockSize;
  if (rest) in.Read(buffer.data(), rest);
  RCP_RequestPutFileBlock(client_, master_, slaveName, type, date, blocks - 1, buffer.data(), rest);
  if (rest || size == 0) TransferProgress(leaf, true, size, size);
}

void RCP_RenderControl::FetchFile(const Atlas::FS_Locator& target, const std::string& slaveName) {
  const std::string leaf = LeafOf(target);
  const std::uint32_t type = TypeOf(target);
  std::vector<std::uint8_t> buffer(kRcpBlockSize);
  {
    WholeFileWriter out(target);
    std::uint64_t written = 0;
    for (std::uint32_t index = 0;; ++index) {
      const std::uint32_t n =
          RCP_RequestGetFileBlock(client_, master_, slaveName, type, index, buffer.data(), kRcpBlockSize);
      if (written + n >= kStreamLimit) throw RCP_BadResponseX();
      out.Write(buffer.data(), n);
      written += n;
      TransferProgress(leaf, false, std::uint32_t(written), 0);
      if (n < kRcpBlockSize) break;
    }
    out.Commit();
  }
  FetchExtraOutputs(target, buffer);
}

void RCP_RenderControl::FetchExtraOutputs(const Atlas::FS_Locator& target, std::vector<std::uint8_t>& buffer) {
  Atlas::FS_Locator folder;
  std::string suffix;
  // A folder lists each name once: a name seen again would make the list endless.
  std::set<std::string> seen;
  for (std::uint32_t index = 0;; ++index) {
    const RCP_OutputFileInfo info =
        RCP_RequestListOutputFiles(client_, master_, index, 0, buffer.data(), kRcpBlockSize);
    // An empty file is an output too: only an empty name ends the list.
    if (info.name.empty()) return;
    if (!seen.insert(info.name).second) throw RCP_BadResponseX();
    if (info.length > info.size || (info.length < kRcpBlockSize && info.length != info.size)) throw RCP_BadResponseX();
    if (folder.IsEmpty()) {
      if (JobRendersSubFrames()) suffix = StripSuffixOf(LeafOf(target));
      folder = target;
      folder.RemoveLeaf();
      folder.Append("ExtraOut");
      if (!Atlas::FS_DirectoryExists(folder)) Atlas::FS_MakeDirectories(folder);
    }
    Atlas::FS_Locator file = folder;
    const std::string name = suffix.empty() ? info.name : InsertStripSuffix(info.name, suffix);
    file.Append(name.c_str());
    file.SetKind(info.type);
    WholeFileWriter out(file);
    out.Write(buffer.data(), info.length);
    std::uint32_t written = info.length;
    TransferProgress(name, false, written, info.size);
    for (std::uint32_t block = 1; written < info.size; ++block) {
      const RCP_OutputFileInfo more =
          RCP_RequestListOutputFiles(client_, master_, index, block, buffer.data(), info.length);
      const std::uint32_t n = more.length;
      if (more.name != info.name || more.size != info.size || n == 0 || n > info.size - written)
        throw RCP_BadResponseX();
      out.Write(buffer.data(), n);
      written += n;
      TransferProgress(name, false, written, info.size);
    }
    out.Commit();
  }
}
