#pragma once
// The master's end of the render-control protocol: one client per frame
// and slave.  Names and sizes the slave answers are outside input: a name
// that is not one folder entry or is listed twice, a block longer than
// asked for, a short block followed by more data, a file reaching past 4 GB
// or a Status that is neither rendering nor done raise RCP_BadResponseX.
#include <cstdint>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"
#include "farm/manager/rcp_protocol.h"
#include "farm/manager/rtp_client.h"

// The request functions: one transaction each, the result checked.
void RCP_RequestAcquire(RTP_Client& client, const RCP_Master& master);
void RCP_RequestRelease(RTP_Client& client, const RCP_Master& master);
bool RCP_RequestCheckFile(RTP_Client& client, const RCP_Master& master, const std::string& name,
                          std::uint32_t type, std::uint32_t size, const RCP_FileDate& date);
void RCP_RequestPutFileBlock(RTP_Client& client, const RCP_Master& master, const std::string& name,
                             std::uint32_t type, const RCP_FileDate& date, std::uint32_t block, const void* data,
                             std::uint32_t length);
// Copies the block into the buffer (blockSize bytes at most) and answers its length.
std::uint32_t RCP_RequestGetFileBlock(RTP_Client& client, const RCP_Master& master, const std::string& name,
                                      std::uint32_t type, std::uint32_t block, std::uint8_t* buffer,
                                      std::uint32_t blockSize);
void RCP_RequestRender(RTP_Client& client, const RCP_Master& master);
void RCP_RequestStatus(RTP_Client& client, const RCP_Master& master, bool& rendering, std::uint16_t& progress);
struct RCP_OutputFileInfo {
  std::string name;  // empty: no such file
  std::uint32_t size = 0;
  std::uint32_t type = 0;
  std::uint32_t length = 0;  // bytes copied into the buffer
};
RCP_OutputFileInfo RCP_RequestListOutputFiles(RTP_Client& client, const RCP_Master& master, std::uint32_t fileIndex,
                                              std::uint32_t block, std::uint8_t* buffer, std::uint32_t blockSize);

class RCP_RenderControl {
 public:
  // Resolves this host's address as the master id.
  explicit RCP_RenderControl(const Net_Address& slave);
  virtual ~RCP_RenderControl();
  RCP_RenderControl(const RCP_RenderControl&) = delete;
  RCP_RenderControl& operator=(const RCP_RenderControl&) = delete;

  // Called before and after every block of a transfer (total 0: unknown).
  virtual void TransferProgress(const std::string& name, bool sending, std::uint32_t done, std::uint32_t total) = 0;
  // Whether the job of the first master text renders sub-frames (its record says).
  virtual bool JobRendersSubFrames();

  void Acquire(const std::string& first, const std::string& second);
  void Release();
  // Sends the file unless the slave's copy is current; a control file sent
  // as "Camera_temp" always goes, its frame number in the type field.
  void SendFile(const Atlas::FS_Locator& local, const std::string& slaveName);
  // Fetches the output under a temporary name beside the target, renamed
  // when whole, then the extra outputs into "ExtraOut" beside the target.
  void FetchFile(const Atlas::FS_Locator& target, const std::string& slaveName);
  void Render();
  void GetStatus(bool& rendering, std::uint16_t& progress);
  // From any thread.
  void Abort() { client_.Abort(); }

  RTP_Client& Framing() { return client_; }
  const RCP_Master& Master() const { return master_; }
  void SetMasterId(std::uint32_t id) { master_.id = id; }

 private:
  void FetchExtraOutputs(const Atlas::FS_Locator& target, std::vector<std::uint8_t>& buffer);

  RTP_Client client_;
  RCP_Master master_;
};

// The frame number of a per-frame control file's local name: the decimal
// number after its first ten characters ("CameraTemp0000012" gives 12).
std::uint32_t RCP_FrameOfControlFile(const std::string& leaf);
