#pragma once
// The frame output: the state shared by the writers of one output file, the
// writers' common band loop and the pixel conversions they share.  The entry
// points (OpenOutput, WriteImage, CloseOutput) are declared in OutputStage.h.
//
// The output settings are the frame set-up's (RenderScene::options and the
// job's header): the render kind (RenderScene::RenderKind; 1 keeps a z-buffer
// in the buffer cache), the depth image (options.highBelowLow, with
// highBelowLowAbove127 for distances), the bits of an output pixel
// (options.bitsPerPixel), the colour class (options.imageKind), the
// per-frame format flags (options.quickTimeMovie, pictOutput, pngOutput,
// tgaOutput, effectOutputFrame) and the field flags (options.fieldsRendered,
// secondField, oddFieldFirst); temporary and previewed frames are the job's
// (ControlJobState::temporaryOutput and display); "Field.temp" is
// ControlJobState::fieldFile.
#include <cstdint>

#include "base/fourcc.h"
#include "renderer/Source/LaterStage.h"
#include "renderer/Source/OutputServices.h"
#include "renderer/services/errors/UError.h"

struct LRect;
struct UFFileRec;

constexpr ModuleTag kOutputTag = Atlas::MakeFourCC("WRTI");

// Valid from the opening of an output frame to its close.
struct OutputState {
  std::uint32_t FramesInFile = 0;  // frames in the appending file, this one included
  std::int64_t PreviousEnd = 0;    // the file's length before this frame
  std::int64_t FrameStart = 0;     // where this frame's data begins
  std::int64_t DataStart = 0;      // own image: where its pixel data begins
  std::int64_t DepthRangePos = 0;  // own depth image: where its depth range lies
  float DepthMin = 0, DepthMax = 0;  // the depth range, kept by the z-buffer conversion
  std::uint32_t MonoCarry = 0;     // the one-bit error carry, from band to band
  // For the whole job: files written one per frame (PNG, TGA) and the bytes
  // of every finished frame.
  std::uint32_t filesWritten = 0;
  std::int64_t jobBytes = 0;
};
extern OutputState gOutput;

// A new job: nothing written yet.
void ResetFrameOutput();

// Whether the frame's output and third pass have every stage they need;
// reports 'CTRL' 51 when not.
bool FrameOutputReady();

// The frame's settings as the writers read them.
std::uint32_t DitherSeed();
std::uint32_t BackgroundPixel();  // the background colour word, alpha 255
std::int32_t BackgroundGrey();
bool FirstFieldPass();   // this pass writes "Field.temp", not the output
bool SecondFieldPass();  // this pass reads the other field's rows back from "Field.temp"
// Whether frame row `row` belongs to the field that is not being rendered.
bool OtherFieldRow(std::int32_t row);
// Whether the host shows the frame while it is written.
bool PreviewShown();
// The frame's description to the host: render kinds 4 to 7 of a 256-colour
// frame are described as 4 with class 3.
void StampOutput(UFFileRec* file, std::uint32_t frames);

// The bits of an output pixel: 1 for one-bit frames, 24 for 256-colour
// frames (converted later), otherwise the frame's bits per pixel; values
// other than 1, 8, 16 and 24 are written as 32.
std::int32_t OutputDepth();

// Pixel conversions (words hold the bytes alpha, red, green, blue in memory;
// flattening over the background is StripAlpha, OutputServices.h).
// The grey of a pixel over the background grey.
std::int32_t GreyOf(const unsigned char* pixel, std::int32_t backgroundGrey);
std::uint32_t GreyPixel(std::int32_t grey);
// The dithered 5-5-5 value of a flattened pixel.
std::uint32_t Pixel16(const unsigned char* pixel, std::uint32_t& state);
// Packs a row into bytes of eight pixels (bit 7 leftmost): a pixel is set when
// it is exactly opaque black; the unused bits of the last byte are set
// unless the background is white.  Returns the bytes written.
std::int32_t PackOneBitRow(const unsigned char* row, std::int32_t count, std::int32_t backgroundGrey,
                           unsigned char* out);
// A row of depth floats turned into grey pixels in place, for the preview.
void DepthRowToGrey(unsigned char* row, std::int32_t count, float depthMin, float depthMax);

// The progress display of a writer over a band, and the host poll of each row.
class BandStatus {
 public:
  BandStatus(const char* title, const LRect& band, bool show);
  ~BandStatus();
  // Before row `index` of the band: the status when the host asks, then the host's turn.
  void Row(std::int32_t index);

 private:
  bool show_;
};

// Writers built later, called by the dispatch once they exist.
// Render mode 1: the frame's depths go into a shadow cache entry keyed by
// the output file's path; no file is written.
void OpenOutputZBuffer(UFFileRec* file);
void WriteZBuffer(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress);
void CloseOutputZBuffer(UFFileRec* file);
void OpenOutputEFX(UFFileRec* file);
void WriteEFX(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent,
                          bool showProgress);
void CloseEFX(UFFileRec* file);
// One row of position values as ramp packets.
void WriteEFXPosition(UFFileRec* file, const double* values, std::int32_t count);
void OpenOutputQT(UFFileRec* file);
void WriteQT1(UFFileRec* file, unsigned char** rows, const LRect* band, bool showProgress);
void WriteQT8(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress);
void WriteQT16(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress);
void WriteQT24(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress);
void WriteQT32(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress);
void CloseOutputQT(UFFileRec* file);
void OpenOutputPict(UFFileRec* file);
void WritePict1(UFFileRec* file, unsigned char** rows, const LRect* band, bool showProgress);
void WritePict8(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent,
                            bool showProgress);
void WritePict16(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent,
                             bool showProgress);
void WritePict24(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent,
                             bool showProgress);
void WritePict32(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent,
                             bool showProgress);
void CloseOutputPict(UFFileRec* file);

// The own image format.
void OpenOutputImage(UFFileRec* file);
void WriteImage1(UFFileRec* file, unsigned char** rows, const LRect* band, bool showProgress);
void WriteImage8(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress);
void WriteImage16(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress);
void WriteImage24(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress);
void WriteImage32(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress);
void WriteImageZBuffer(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress);
void CloseOutputImage(UFFileRec* file);
