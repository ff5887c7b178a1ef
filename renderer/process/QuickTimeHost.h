#pragma once
// QuickTime services run by the host: each function fills the 'QTIM'
// service record, sends it and takes back the answer.  Decoded pixels come
// back through the temporary block (AllocateTempSharedMem).
#include <cstdint>

#include "base/fourcc.h"

struct UFFileRec;

using QuickTimeSubCode = Atlas::FourCC;

// Top, left, bottom, right, width, height.
struct QTRect {
  std::int32_t top, left, bottom, right, width, height;
};

// Sixteen bytes of the caller, sent and copied back.
struct QTExchangeRecord {
  std::uint64_t value[2];
};

// Ten 32-bit compressor-settings values, passed unchanged.
struct QTCompressorSettings {
  std::uint32_t value[10];
};

// Five words and five reals of the object-movie service.
struct QTObjectMovieSettings {
  std::int32_t words[5];
  float reals[5];
};

using QTProgressFunction = void (*)(double fraction, void* data);

std::int32_t QTFinish();
bool QTGraphicsInfo(const UFFileRec* file, QTRect* rect, std::int32_t* depth);
std::int32_t QTMovieInfo(const UFFileRec* file, QTRect* rect, std::int32_t* depth);
std::int32_t QTPictInfo(const UFFileRec* file, QTRect* rect);
void QTLoadGraphics(const UFFileRec* file, QTRect* rect, void* pixels, std::int32_t rowBytes, std::int32_t* depth,
                    QTExchangeRecord* exchange);
void QTLoadPict(const UFFileRec* file, QTRect* rect, void* pixels, std::int32_t rowBytes, std::int32_t* depth,
                QTExchangeRecord* exchange);
void QTLoadMovieFrame(const UFFileRec* file, QTRect* rect, void* pixels, std::int32_t rowBytes, double time,
                      std::int32_t* depth, QTExchangeRecord* exchange);
void QTAskCompression(const QTCompressorSettings* settings, const UFFileRec* file, QTProgressFunction progress,
                      QTExchangeRecord* exchange);
void QTImagesToMovie(const QTCompressorSettings* settings, const UFFileRec* first, const UFFileRec* second,
                     QTProgressFunction progress, QTExchangeRecord* exchange);
void QTMakePanorama(const UFFileRec* first, const UFFileRec* second);
void QTAddSound(const UFFileRec* first, const UFFileRec* second, std::int32_t flag);
void QTMakeObjectMovie(const UFFileRec* file, const QTObjectMovieSettings* settings);

// Gives an image delivered without alpha one: byte 0 of every pixel becomes
// the largest of its bytes 1 to 3.
void CalcBufferAlpha(void* buffer, std::int32_t rowBytes, const QTRect* rect, QTProgressFunction progress,
                     void* progressData);

// Offset of the second path in 'I2QT', 'QTVR' and 'SOND' records, from the
// start of the first path: its length plus its zero, padded to 4 bytes.
std::uint32_t SecondPathPlace(const char* firstPath);
