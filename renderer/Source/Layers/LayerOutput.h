#pragma once
// The layer output's entry points for the rest of the renderer: the frame's
// 'layr' record and the effects' whole-image layers.  The per-sample and
// per-group entries are declared with the output stage (OutputStage.h).
#include <cstdint>

// Reads the frame's optional 'layr' record; without it the frame has no
// layer output and nothing is read.
void ReadLayers();

// Lines of the effects' image layers, written only while "Layers.temp" is
// open.  The piece rectangle is left, top, right, bottom in frame pixels.
// Glow: 4-byte ARGB pixels.  Motion blur: its accumulation form, the first
// four floats (alpha, then premultiplied red, green, blue) of each 28-byte
// pixel record.
void AddGlow2Layer(const std::uint8_t* line, const std::int32_t piece[4], std::int32_t row);
void AddBlur2Layer(const float* line, const std::int32_t piece[4], std::int32_t row);
// Sky and background lines of the given kind ('FORE' or 'BACK') with a
// blend mode number, or null; false when the line could not be written.
bool AddBkgnd2Layer(const std::uint8_t* line, const std::int32_t piece[4], std::int32_t row, std::uint32_t kind,
                    const std::uint32_t* mode);
