#pragma once
// Stored pieces of layer planes in "Layers.temp": one band of one plane as
// an 'IMAG' record of PackBits rows, whole ARGB lines read back, and the
// edge mask of a set's group-mask layer.
#include <cstdint>

#include "renderer/Source/Layers/LayerSets.h"

// Row buffers for compressing one plane of `width` bytes a row.
struct CChunkBuffer {
  TVector<std::uint16_t> counts;
  TVector<std::uint8_t> row, packed;
  bool Allocate(std::int32_t rows, std::int32_t width);
};

// Writes plane `piece.plane` of the band's ARGB rows (4 bytes a pixel,
// piece.width a row; the layer's default byte when nothing was drawn) as an
// 'IMAG' record and fills the piece's file place.
bool Save2Temp(CLayersManager& manager, const std::uint8_t* const* rows, bool drawn, CChunkImage& piece,
               CChunkBuffer& buffer);

// Whole lines of a layer's plane-255 pieces, in order.
class CReaderARGB {
 public:
  CReaderARGB(const TVector<CChunkImage>& pieces, const std::int32_t bounds[6], std::int32_t bytesPerPixel,
              UFFileRec* input);
  bool LoadBuf();
  void Reset();
  const std::uint8_t* NextLine();

 private:
  void Fill(std::int32_t row);
  const TVector<CChunkImage>& mPieces;
  std::int32_t mBounds[6];
  std::int64_t mLineSize;
  UFFileRec* mInput;
  TVector<std::uint8_t> mWindow;
  std::int64_t mWindowLines = 0;
  std::uint32_t mPiece = 0;
  std::int32_t mPieceRow = 0;  // next row to read of the current piece
  std::int32_t mFirst = 0, mEnd = 0, mNext = 0;
};

// Keeps the alpha bytes of width x height ARGB rows as the edge mask.
bool SaveEdgeMask(CLayersManager& manager, std::uint8_t* const* rows, std::int32_t width, std::int32_t height);
// Corrects the alpha of the rows by the edge mask: a = min(255, a * 255 / m + 1) where 0 < m < 255.
void DoEdgeFilter(CLayersManager& manager, std::uint8_t* const* rows);
// Un-premultiplies an ARGB pixel as a layer with flag 0x40 is stored.
void UnpremultiplyPixel(std::uint8_t p[4]);
