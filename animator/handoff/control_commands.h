#pragma once
// The command records of a control file, one writer each.  A record names
// files by their index in the file-name table.  A writer that needs a file
// writes nothing when its locator is empty and then answers false.  The
// renderer's reading is renderer/Source/RenderControlFile.cpp.
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"

struct ImageOutputSpec;
struct RenderPass;

namespace ControlCode {
constexpr Atlas::FourCC kInit = Atlas::MakeFourCC("INIT");
constexpr Atlas::FourCC kMain = Atlas::MakeFourCC("MAIN");
constexpr Atlas::FourCC kTemp = Atlas::MakeFourCC("TEMP");
constexpr Atlas::FourCC kBTmp = Atlas::MakeFourCC("BTMP");
constexpr Atlas::FourCC kGTmp = Atlas::MakeFourCC("GTMP");
constexpr Atlas::FourCC kBlur = Atlas::MakeFourCC("BLUR");
constexpr Atlas::FourCC kBlut = Atlas::MakeFourCC("BLUT");
constexpr Atlas::FourCC kGlow = Atlas::MakeFourCC("GLOW");
constexpr Atlas::FourCC kGlot = Atlas::MakeFourCC("GLOT");
constexpr Atlas::FourCC kQtvr = Atlas::MakeFourCC("QTVR");
constexpr Atlas::FourCC kQtob = Atlas::MakeFourCC("QTOB");
constexpr Atlas::FourCC kDelt = Atlas::MakeFourCC("DELT");
constexpr Atlas::FourCC kQuit = Atlas::MakeFourCC("QUIT");
}  // namespace ControlCode

// The start of a job: first frame and image count (each twice), frame step,
// frame duration, the job's temporary folder and output, and the renderer
// memory setting.
bool WriteControlInit(Atlas::Strm_Stream& stream, std::int32_t firstFrame, std::int32_t imageCount,
                      std::int32_t step, double frameDuration, const Atlas::FS_Locator& tempFolder,
                      const Atlas::FS_Locator& output, std::int32_t memory);
// The header of a render command ('MAIN', 'TEMP', 'BTMP' or 'GTMP') from the
// pass: its output image (slot 0), option words, size, frame option and
// level words.  `glowSource` is written for 'GTMP' only.
bool WriteRenderCommandHeader(Atlas::Strm_Stream& stream, Atlas::FourCC code, const RenderPass& pass,
                              std::int32_t glowSource = 0);
// The same with the image size given (quarters, faces, shadow images).
bool WriteRenderCommandHeaderSized(Atlas::Strm_Stream& stream, Atlas::FourCC code, const RenderPass& pass,
                                   std::int32_t glowSource, std::int32_t width, std::int32_t height);
// The end of a multi-pass motion-blur frame: 'BLUR' into the job output,
// 'BLUT' into a temporary file; the renderer takes the third word as the
// number of sub-frames in the source image.
bool WriteControlBlur(Atlas::Strm_Stream& stream, Atlas::FourCC code, const Atlas::FS_Locator& source,
                      const Atlas::FS_Locator& destination, std::int32_t subFrames);
// One glow step: the image being glowed (the base image or the previous
// step's result), the glow layer's image, the destination ('GLOW' the job
// output, 'GLOT' a temporary file; the image being glowed again when
// empty), the radius and the intensity.
bool WriteControlGlow(Atlas::Strm_Stream& stream, Atlas::FourCC code, const Atlas::FS_Locator& accumulated,
                      const Atlas::FS_Locator& glowImage, const Atlas::FS_Locator& destination, float radius,
                      float intensity);
// A QuickTime VR scene movie from the rendered movie (the source again as
// destination when none is given).
bool WriteControlQTVR(Atlas::Strm_Stream& stream, const Atlas::FS_Locator& source,
                      const Atlas::FS_Locator& destination);
// A QuickTime VR object movie from the rendered tiles.
bool WriteControlQTOB(Atlas::Strm_Stream& stream, const Atlas::FS_Locator& movie, const ImageOutputSpec& spec);
bool WriteControlDelete(Atlas::Strm_Stream& stream, const Atlas::FS_Locator& file);
void WriteControlQuit(Atlas::Strm_Stream& stream);
