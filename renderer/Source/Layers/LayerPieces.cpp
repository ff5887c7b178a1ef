/*
 * Writes single planes of a band to the temp file as packed rows, reads whole interleaved lines
 * back through a memory window, and adjusts alpha by a stored edge mask. For writing, a
 * CChunkBuffer must be allocated for the piece's height and width before Save2Temp uses it. For
 * reading, LoadBuf must succeed before NextLine or Reset. SaveEdgeMask likewise has to run before
 * DoEdgeFilter, which does nothing when the mask is too small.
 */
#include "renderer/Source/Layers/LayerPieces.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/Layers/PackBits.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"

bool CChunkBuffer::Allocate(std::int32_t rows, std::int32_t width) {
  if (rows < 0 || width < 1) return false;
  counts.SetCapacity(0), row.SetCapacity(0), packed.SetCapacity(0);
  if (!counts.SetCapacity(std::uint32_t(std::max(rows, 1))) || !row.SetCapacity(std::uint32_t(width)) ||
      !packed.SetCapacity(std::uint32_t(PackBitsBound(std::uint64_t(width)))))
    return false;
  return true;
}

bool Save2Temp(CLayersManager& manager, const std::uint8_t* const* rows, bool drawn, CChunkImage& piece,
               CChunkBuffer& buffer) {
  UFFileRec* out = manager.tempFile;
  WriteUnsignedLong(out, Atlas::MakeFourCC("IMAG"));
  const std::int64_t lengthPos = GetOutFilePos(out);
  WriteLong(out, 0);
  // Patches the length once the end is known, leaving out the length field itself. Each return
  // below goes through it, so the record stays well-formed even on failure.
  auto closeLength = [&] {
    const std::int64_t end = GetOutFilePos(out);
    SetOutFilePos(out, lengthPos);
    WriteLong(out, std::int32_t(end - lengthPos - 4));
    SetOutFilePos(out, end);
  };
  WriteLong(out, piece.left), WriteLong(out, piece.top), WriteLong(out, piece.right), WriteLong(out, piece.bottom);
  WriteLong(out, piece.layerId), WriteLong(out, piece.plane);
  piece.filePos = GetOutFilePos(out);
  // Reserves two bytes a row for the packed sizes, which are known only after compression and
  // filled in at the end.
  WriteBlank(out, 2 * std::uint64_t(piece.height));
  const LayerRecord* layer = ID2Layer(manager.states[0], piece.layerId);
  if (!layer) {
    SetMemError(0);
    closeLength();
    return false;
  }
  const std::uint8_t fill = LayerDefaultByte(layer->info, piece.plane, 0);
  for (std::int32_t y = 0; y < piece.height; ++y) {
    std::uint8_t* row = buffer.row.Data();
    if (drawn)
      for (std::int32_t x = 0; x < piece.width; ++x) row[x] = rows[y][4 * x + piece.plane];
    else
      std::memset(row, fill, std::size_t(piece.width));
    const std::uint32_t n = PackBitsCompress(row, std::uint32_t(piece.width), buffer.packed.Data());
    buffer.counts.Data()[y] = std::uint16_t(n);
    WriteBlock(out, buffer.packed.Data(), n);
    if (UEAborted()) {
      closeLength();
      return false;
    }
  }
  const std::int64_t end = GetOutFilePos(out);
  SetOutFilePos(out, piece.filePos);
  for (std::int32_t y = 0; y < piece.height; ++y) WriteInt(out, buffer.counts.Data()[y]);
  SetOutFilePos(out, end);
  // Covers the size table and the rows: 10 rows packed into 300 bytes give 320, while the record
  // length is 344 with the six header values.
  piece.packedSize = end - piece.filePos;
  closeLength();
  return !UEAborted();
}

CReaderARGB::CReaderARGB(const TVector<CChunkImage>& pieces, const std::int32_t bounds[6], std::int32_t bytesPerPixel,
                         UFFileRec* input)
    : mPieces(pieces), mLineSize(std::int64_t(bytesPerPixel) * bounds[4]), mInput(input) {
  std::memcpy(mBounds, bounds, sizeof mBounds);
}

bool CReaderARGB::LoadBuf() {
  if (mLineSize <= 0 || !mPieces.Count()) return false;
  // The cap keeps the window's byte size within an int. Each failed allocation cuts the lines to
  // about two thirds, 100 to 66 to 44, and fewer than 3 lines become 0, which ends the attempt.
  std::int64_t lines = std::min<std::int64_t>(mBounds[5], INT_MAX / mLineSize);
  while (lines > 0 && !mWindow.SetCapacity(std::uint32_t(lines * mLineSize))) lines = lines / 3 * 2;
  if (lines <= 0) return false;
  mWindowLines = lines;
  mPiece = 0;
  mPieceRow = mPieces[0].top;
  SetInFilePos(mInput, mPieces[0].filePos);
  Fill(mBounds[0]);
  return !UEAborted();
}

// Continues from the piece and row where the last call stopped. It seeks only on entering a new
// piece, so nothing else may move the input's position between calls. Rows are placed one after
// another, so the pieces must be in order and without gaps.
void CReaderARGB::Fill(std::int32_t row) {
  mFirst = row;
  mEnd = std::int32_t(std::min<std::int64_t>(mBounds[2], row + mWindowLines));
  std::int32_t r = row;
  while (r < mEnd && mPiece < mPieces.Count()) {
    const CChunkImage& p = mPieces[mPiece];
    if (mPieceRow >= p.bottom) {
      if (++mPiece >= mPieces.Count()) break;
      mPieceRow = mPieces[mPiece].top;
      SetInFilePos(mInput, mPieces[mPiece].filePos);
      continue;
    }
    const std::int32_t n = std::min(p.bottom - mPieceRow, mEnd - r);
    ReadBlock(mInput, mWindow.Data() + std::int64_t(r - mFirst) * mLineSize, std::uint64_t(n) * std::uint64_t(mLineSize));
    r += n, mPieceRow += n;
  }
  // Rows no piece holds stay as they were: the end shrinks to what was read.
  mEnd = r;
  mNext = row;
}

// The returned line points into the window and is valid only until a later call refills it.
const std::uint8_t* CReaderARGB::NextLine() {
  if (mNext >= mBounds[2] || UEAborted()) return nullptr;
  if (mNext >= mEnd) {
    Fill(mNext);
    if (mNext >= mEnd) return nullptr;
  }
  const std::uint8_t* line = mWindow.Data() + std::int64_t(mNext - mFirst) * mLineSize;
  ++mNext;
  return line;
}

void CReaderARGB::Reset() {
  // When the window holds the whole image, rewinding needs no file access.
  if (mFirst == mBounds[0] && mEnd == mBounds[2]) {
    mNext = mBounds[0];
    return;
  }
  mPiece = 0;
  mPieceRow = mPieces[0].top;
  SetInFilePos(mInput, mPieces[0].filePos);
  Fill(mBounds[0]);
}

bool SaveEdgeMask(CLayersManager& manager, std::uint8_t* const* rows, std::int32_t width, std::int32_t height) {
  const std::uint64_t size = std::uint64_t(std::max(width, 0)) * std::uint64_t(std::max(height, 0));
  // Dropping the old mask first means that an empty size leaves no mask behind.
  manager.edgeMask.SetCapacity(0);
  if (size && !manager.edgeMask.SetCapacity(std::uint32_t(size))) return SetMemError(std::int64_t(size)), false;
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) manager.edgeMask.Append(rows[y][4 * x]);
  return true;
}

void DoEdgeFilter(CLayersManager& manager, std::uint8_t* const* rows) {
  const LayerRecord* mask = manager.currentMask;
  if (!mask || !mask->chunks.Count()) return;
  const CChunkImage& last = mask->chunks[mask->chunks.Count() - 1];
  if (manager.edgeMask.Count() < std::uint64_t(last.width) * std::uint64_t(last.height)) return;
  for (std::int32_t y = 0; y < last.height; ++y)
    for (std::int32_t x = 0; x < last.width; ++x) {
      const std::uint32_t m = manager.edgeMask[std::uint32_t(y * last.width + x)];
      // Zero would divide by zero, and 255 needs no correction; the formula would still add 1
      // there. With m 128, alpha 64 becomes 127 + 1 = 128.
      if (m == 0 || m == 255) continue;
      std::uint8_t& a = rows[y][4 * x];
      a = std::uint8_t(std::min<std::uint32_t>(255, a * 255u / m + 1));
    }
}

// Scales the colours so that the largest becomes 255 and moves that factor into alpha. (200, 50,
// 100, 25) has maximum 100 and becomes (78, 127, 255, 63). Black has no colour to scale, so its
// alpha becomes 0; a pixel with alpha 0 keeps its colours.
void UnpremultiplyPixel(std::uint8_t p[4]) {
  if (p[0] == 0) return;
  const std::uint32_t m = std::max({p[1], p[2], p[3]});
  if (m == 0) {
    p[0] = 0;
    return;
  }
  if (m == 255) return;
  for (int i = 1; i < 4; ++i) p[i] = std::uint8_t(p[i] * 255u / m);
  p[0] = std::uint8_t(p[0] * m / 255u);
}
