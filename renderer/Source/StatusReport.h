#pragma once
// Status reporting: the renderer writes its progress, job information and a
// preview thumbnail into the status part of the job record and marks what
// changed; the host reads it during the progress callback.
#include <cstdint>

struct UFFileRec;

// Status record offsets within the job record.
enum StatusRecordOffset : std::uint32_t {
  kSRProgressChanged = 4,
  kSRTitle1 = 8,
  kSRTitle2 = 264,
  kSRStartNumber = 520,
  kSREndNumber = 524,
  kSRCurrentNumber = 528,
  kSRSubStart = 532,
  kSRSubEnd = 536,
  kSRLevel1 = 540,
  kSRLevel2 = 544,
  kSRColours = 548,  // four colours of three 16-bit channels
  kSRFrameChanged = 572,
  kSRCurrentFrame = 576,
  kSRFirstFrame = 580,
  kSRLastFrame = 584,
  kSRFrameStep = 588,
  kSRAnyItemChanged = 592,
};
constexpr std::uint32_t StatusItemFlagOffset(int k) { return 4u * static_cast<std::uint32_t>(k); }
constexpr std::uint32_t StatusItemTextOffset(int k) { return 1084u + 256u * static_cast<std::uint32_t>(k - 150); }
constexpr std::int32_t kUnknownLastFrame = static_cast<std::int32_t>(0x80000000u);

// Progress.
void StatusEnable(std::int32_t on);
void StatusSetup(const unsigned char* title1, const unsigned char* title2, std::int32_t start, std::int32_t end,
                 std::int32_t current, std::uint32_t count, std::uint32_t done);
void StatusSetupH(const unsigned char* title1, const unsigned char* title2, std::int32_t start, std::int32_t end,
                  std::int32_t current, std::uint32_t count1, std::uint32_t count2, std::uint32_t done1,
                  std::uint32_t done2, std::uint32_t subStart, std::uint32_t subEnd, std::uint32_t colour1,
                  std::uint32_t colour2, std::uint32_t colour3, std::uint32_t colour4);
void StatusUpdate(std::uint32_t done, std::int32_t current);
void StatusUpdateH(std::uint32_t done1, std::uint32_t done2, std::int32_t current);
void StatusUpdateV(std::int32_t done);
void StatusComplete();

// Information.
void SetStatusPhase(std::int32_t phase);
void StartAnimationStatus();
void SetupAnimationStatus();
void UpdateAnimationStatus();
void SetStatusFile(UFFileRec* file);
// Refreshes the free-memory item from the memory budget.
// The memory error reporter calls it before composing its message.
void UpdateFreeMemoryInfo();

// Preview: the thumbnail of the frame being written.
void PaintPreviewFrame();
// Sends thumbnail rows of the image rows top (inclusive) to bottom
// (exclusive); rows[i] is image row top + i, 32-bit pixels alpha, red, green, blue.
void SendPreviewRows(const unsigned char* const* rows, std::int32_t top, std::int32_t bottom);

// One information item's text, marked changed; the status line (item 191).
void SetStatusItem(int k, const unsigned char* text);
void SetStatusLine();
// Phase 3: the frame's render settings; phase 6: its figures once prepared.
void HeaderStatusInfo();
void FrameStatusInfo();

// Progress checkpoint of a long loop: refresh its values when the host asks
// for status, then give the host its turn when it asks for progress.
void StatusCheckpoint(std::uint32_t done, std::int32_t current);

// The status line of the whole job while the GI buffer is rendered.
void SetStatusRenderingGI(bool on);
