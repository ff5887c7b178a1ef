#pragma once
// Buffered streams over file records.  Input reads through a 256 KB window
// refilled at 32-byte aligned offsets; output collects bytes in a 256 KB
// buffer.  Values are big-endian except in the operations whose names end in
// 2, which are little-endian.  Once the abort flag is set every read, write
// and move does nothing and readers return zeros, so a caller runs a sequence
// of reads and tests the flag once.  Errors carry the module tag "BFIO".
#include <cstdint>

#include "renderer/services/files/UFile.h"

constexpr std::uint32_t kStreamWindowSize = 262144;
constexpr std::uint64_t kInStreamBlockSize = 262208;   // state and window, as reported when refused
constexpr std::uint64_t kOutStreamBlockSize = 262720;  // state and buffer, as reported when refused

enum BufferedStreamKind : std::int32_t { kBufferedInput = 1, kBufferedOutput = 2 };

struct BufferedStream {
  std::int32_t kind;
};

struct BufferedInFile : BufferedStream {
  unsigned char* window;
  std::uint32_t windowPos;  // next byte inside the window
  std::uint32_t windowLen;  // valid bytes in the window
  std::int64_t position;    // file offset of the next byte to read
  std::int64_t size;        // the file's size when the stream was opened
  std::uint32_t shortTag;   // when not 0, the error a read past the end reports
  std::int32_t shortCode;
  // Run-length decoder state of the pixel readers (RunLength.h).
  std::int32_t packetCount;
  std::uint32_t heldValue;
};

constexpr std::uint32_t kMaxPacketValues = 128;

struct BufferedOutFile : BufferedStream {
  unsigned char* buffer;
  std::uint32_t pending;  // bytes in the buffer not yet written
  std::int64_t position;  // file offset after the last byte written to the stream
  char* replacement;      // the sibling a created file is written to, until it is closed
  std::int64_t appendStart;  // the file's end before an append (AppendOutFile), else -1
  // Run-length encoder state of the packet writers (RunLength.h).
  std::uint32_t literals[kMaxPacketValues];
  std::uint32_t literalCount;
  std::uint32_t runValue;
  std::uint32_t runLength;
};

// Opening and closing.
bool OpenInFile(UFFileRec* file);
void CloseInFile(UFFileRec* file);
void DeleteInFile(UFFileRec* file);
bool OpenOutFile(UFFileRec* file);
// A created file is written beside its path and replaces what lies there only
// when CloseOutFile finishes it without an abort; DeleteOutFile discards it
// and leaves the earlier file as it was.
bool CreateOutFile(UFFileRec* file, std::uint32_t creator, std::uint32_t type);
void CloseOutFile(UFFileRec* file);
void DeleteOutFile(UFFileRec* file);
// A job's output: the first time the job writes the file, a created file
// (so an older file there stays until the new one is complete); once the job
// has written it, its file opened at the end to take further frames.
bool OpenJobOutFile(UFFileRec* file, std::uint32_t creator, std::uint32_t type);
// Opens an existing file to take more data after its first `end` bytes: what
// follows them is cut off.  Until the stream is closed the append is pending:
// CutBackOutFile, or a job that cannot finish (UFRemoveJobLeftovers), cuts
// the file back to `end`.
bool AppendOutFile(UFFileRec* file, std::int64_t end);
// Ends a pending append without keeping it: pending bytes are dropped, the
// file is cut back to where the append began and closed.  Works with the
// abort flag set (it is how a failed frame is taken back).
void CutBackOutFile(UFFileRec* file);

// Position and size.
std::int64_t GetInFilePos(UFFileRec* file);
std::int64_t GetOutFilePos(UFFileRec* file);
std::int64_t GetInFileSize(UFFileRec* file);
bool EndOfInput(UFFileRec* file);
// A stream whose data is a sequence of records (the control file) reports a
// read past its end as its own error, so the job fails as damaged input.
void SetInFileShortError(UFFileRec* file, std::uint32_t tag, std::int32_t code);
void SetInFilePos(UFFileRec* file, std::int64_t offset);
void SkipBytes(UFFileRec* file, std::int64_t count);
void SetOutFilePos(UFFileRec* file, std::int64_t offset);
void SetOutFileSize(UFFileRec* file, std::int64_t size);
std::int64_t GetOutFileSize(UFFileRec* file);

// Reading bytes.
void ReadBlock(UFFileRec* file, void* buffer, std::uint64_t count);
void ReadSmallBlockForward(UFFileRec* file, void* buffer, std::uint32_t count);
void ReadSmallBlockBackward(UFFileRec* file, void* buffer, std::uint32_t count);
// Reads at an absolute offset; the stream's position and window are unchanged.
void ExtractBlock(UFFileRec* file, void* buffer, std::uint64_t count, std::int64_t offset);
void TransferBytes(UFFileRec* input, UFFileRec* output, std::uint64_t count);

// Fixed-width reads.
std::uint8_t ReadByte(UFFileRec* file);
std::int16_t ReadInt(UFFileRec* file);
std::uint16_t ReadUnsigned(UFFileRec* file);
std::int16_t ReadInt2(UFFileRec* file);
std::int32_t ReadLong(UFFileRec* file);
std::uint32_t ReadUnsignedLong(UFFileRec* file);
std::int32_t ReadLong2(UFFileRec* file);
std::int64_t ReadLongLong2(UFFileRec* file);
// Infinities and NaNs read as 0.0.
float ReadReal(UFFileRec* file);
double ReadDouble(UFFileRec* file);
double ReadDouble2(UFFileRec* file);
// Widths 1 to 4 big-endian, -1 to -4 little-endian; other widths give 0.
std::uint32_t ReadNum(UFFileRec* file, std::int32_t width);
std::uint32_t ReadMedium(UFFileRec* file);

// Peeking; no report when the bytes are missing.
std::uint8_t NextByte(UFFileRec* file);
std::uint32_t NextLong(UFFileRec* file);

// Strings (temporaries).
unsigned char* ReadText(UFFileRec* file);
// One line ended by CR, LF, CR LF or LF CR; at most 255 characters per call.
unsigned char* ReadLine(UFFileRec* file);

// IFF blocks.
std::uint32_t SkipIFFBlock(UFFileRec* file);
void ReadFORM(UFFileRec* file, std::uint32_t* size, std::uint32_t* type);
bool ParseIFF(UFFileRec* file, std::int64_t* remaining, std::uint32_t* tag);

// Writing.
void WriteBlock(UFFileRec* file, const void* buffer, std::uint64_t count);
void WriteBlank(UFFileRec* file, std::uint64_t count);
void WriteSmallBlockForward(UFFileRec* file, const void* buffer, std::uint32_t count);
void WriteSmallBlockBackward(UFFileRec* file, const void* buffer, std::uint32_t count);
void FlushOutFile(UFFileRec* file);
void WriteByte(UFFileRec* file, std::uint32_t value);
void WriteInt(UFFileRec* file, std::int32_t value);
// The low 24 bits, most significant first, as ReadMedium reads them back.
void WriteMedium(UFFileRec* file, std::uint32_t value);
void WriteLong(UFFileRec* file, std::int32_t value);
void WriteUnsignedLong(UFFileRec* file, std::uint32_t value);
void WriteLong2(UFFileRec* file, std::int32_t value);
void WriteLongLong2(UFFileRec* file, std::int64_t value);
// Infinities and NaNs are written as 0.0.
void WriteReal(UFFileRec* file, float value);
void WriteReal2(UFFileRec* file, float value);
void WriteDouble(UFFileRec* file, double value);
void WriteDouble2(UFFileRec* file, double value);
void WriteString(UFFileRec* file, const unsigned char* text);
void WriteText(UFFileRec* file, const unsigned char* text);

// Patching at an absolute offset without moving the stream.
void InsertByte(UFFileRec* file, std::uint32_t value, std::int64_t offset);
void InsertInt(UFFileRec* file, std::int32_t value, std::int64_t offset);
void InsertLong(UFFileRec* file, std::int32_t value, std::int64_t offset);
void InsertLong2(UFFileRec* file, std::int32_t value, std::int64_t offset);
void InsertLongLong2(UFFileRec* file, std::int64_t value, std::int64_t offset);
// The float's bits as they are, non-finite values included.
void InsertReal(UFFileRec* file, float value, std::int64_t offset);
