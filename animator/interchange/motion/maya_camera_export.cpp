/*
 * Bakes one camera's motion into a Maya ASCII scene, written top to bottom in a single pass. The
 * camera is first sampled over the whole frame range into twelve parallel lists; the nodes, curves
 * and connections are then written from those lists and from the camera's film. Sampling moves the
 * scene's time and leaves it at the last frame, and the caller that opened the file puts it back.
 * Order matters in the output: nodes are created before they are parented or connected, and a
 * setAttr with no node name applies to the node created or selected just before it.
 */
#include "animator/interchange/motion/maya_camera_export.h"

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/interchange/motion/motion_camera_lens.h"
#include "animator/interchange/motion/motion_export.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"
#include "base/token_file.h"

namespace {

struct Curve {
  const char* kind;
  const char* suffix;
  const char* attribute;  // what it drives, on the transform or ("Shape") the shape
};
// Row order is tied to kTrackOf, which picks the sample list of each row, and to the blank line
// after the sixth connection. A new row needs an entry there and a higher bound in both loops over
// the curves.
constexpr Curve kCurves[] = {
    {"animCurveTL", "_TranslateX", ".tx"},          {"animCurveTL", "_TranslateY", ".ty"},
    {"animCurveTL", "_TranslateZ", ".tz"},          {"animCurveTA", "_RotateX", ".rx"},
    {"animCurveTA", "_RotateY", ".ry"},             {"animCurveTA", "_RotateZ", ".rz"},
    {"animCurveTU", "Shape_FocalLength", "Shape.fl"}, {"animCurveTU", "Shape_FStop", "Shape.fs"},
    {"animCurveTU", "Shape_FocusDistance", "Shape.fd"}, {"animCurveTU", "Shape_ShutterAngle", "Shape.sa"},
};

double ChannelValue(Element* e, std::int32_t id) {
  double v = 0;
  Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(e), id), ValueTypeDouble, &v);
  return v;
}

class Writer {
 public:
  Writer(TokenFile& out, const MotionExportSettings& s) : out_(out), s_(s) {}
  Writer& Text(const char* t) {
    out_.WriteCString(t);
    return *this;
  }
  Writer& Text(const std::string& t) { return Text(t.c_str()); }
  // A quote or a backslash of the text (the version the user typed) is
  // escaped, so the string ends where it should.
  Writer& Quoted(const std::string& t) {
    std::string escaped;
    for (const char c : t) {
      if (c == '"' || c == '\\') escaped += '\\';
      escaped += c;
    }
    out_.WriteQuoted(escaped.c_str(), '"');
    return *this;
  }
  Writer& Number(double v) {
    out_.WriteFloatPrecision(double(float(v)), s_.decimals);
    return *this;
  }
  Writer& Integer(std::int32_t v) {
    out_.WriteInteger(v);
    return *this;
  }
  Writer& Line() {
    out_.NewLine(MotionExportSettings_LineFeedOnly(&s_));
    return *this;
  }
  // The text in rest brings its own leading space and may bring the closing semicolon. Where it
  // does not, the caller chains the value and the semicolon.
  Writer& Attribute(const char* name, const char* rest = nullptr, bool unkeyable = false) {
    Text("\t").Text(unkeyable ? "setAttr -k off " : "setAttr ").Quoted(name);
    if (rest) Text(rest);
    return *this;
  }

 private:
  TokenFile& out_;
  const MotionExportSettings& s_;
};

const char* UnitLine(double rate) {
  struct Rate {
    double fps;
    const char* unit;
  } static constexpr kRates[] = {{15, "game"}, {24, "film"}, {25, "pal"}, {30, "ntsc"}, {48, "show"},
                                 {50, "pal field"}, {60, "ntsc field"}};
  // The comparison is exact, so a rate that is not listed, such as 29.97, falls to ntsc.
  for (const Rate& r : kRates)
    if (r.fps == rate) return r.unit;
  return "ntsc";
}

}  // namespace

// A node name is letters, digits and underscores and starts with no digit:
// anything else (a space, a quote, a byte of another script) would end the
// quoted name or be refused by the reader.
std::string MayaNodeName(Element* camera) {
  FWDynamicString name;
  Element_GetName(camera, name);
  std::string out;
  for (std::uint32_t i = 0; i < name.Length(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name.CString()[i]);
    // The range test comes first so that no locale can let in a letter above ASCII. "Cam 1"
    // becomes "Cam1".
    if (c < 0x80 && (std::isalnum(c) || c == '_')) out += char(c);
  }
  if (out.empty()) return "camera";
  if (std::isdigit(static_cast<unsigned char>(out[0]))) out.insert(out.begin(), '_');
  return out;
}

void MayaCameraTrack::Sample(const MotionExportSettings& settings, Element* camera, double scale) {
  MotionCameraLensServices* lens = MotionCameraLens::Get();
  for (auto& list : values) list.clear();
  for (std::int32_t frame = settings.firstFrame; frame <= settings.lastFrame; ++frame) {
    MotionExport_Step();
    // Must come before the matrix and channel reads below, which take the values of the evaluated
    // frame.
    MotionExport_EvaluateAt(frame);
    Atlas::Matrix4 world;
    Element_GetWorldMatrix(camera, &world);
    double x, y, z;
    Atlas::MatrixTranslationPart(world, x, y, z);
    double rx, ry, rz;
    Atlas::MatrixDecompose(world, Atlas::kRotateXYZ, rx, ry, rz);
    // The Z axis is mirrored: Z changes sign, and so do the turns about X and Y, while a turn
    // about Z keeps its sign. With a scale of 2 the point (1, 2, 3) becomes (2, 4, -6). Channel
    // 1110, the roll, is added to the Z angle. Focus distance is a length too, so it is scaled
    // like the position.
    const double add[12] = {x * scale, y * scale, -(z * scale), -rx, -ry, rz + ChannelValue(camera, 1110), 0,
                            lens ? lens->FocalLengthOfZoom(camera, ChannelValue(camera, 2000)) : 0,
                            ChannelValue(camera, 2010), ChannelValue(camera, 2030),
                            ChannelValue(camera, 2040) * scale, ChannelValue(camera, 2050)};
    for (int k = 0; k < 12; ++k) values[k].push_back(add[k]);
    // Leaves before the increment, which would overflow if lastFrame were the largest 32-bit
    // integer.
    if (frame == settings.lastFrame) break;
  }
}

void MayaCameraExport(TokenFile& out, MotionExportSettings& settings, const FWString& fileName) {
  // The list must hold an entry, since front() on an empty one is undefined.
  // MotionExport_WriteFile turns an empty list away before it gets here.
  Element* camera = settings.entries.front().element;
  MotionCameraLensServices* lens = MotionCameraLens::Get();
  const MotionCameraFilm film = lens ? lens->FilmOf(camera) : MotionCameraFilm();
  const double scale = settings.scale != 0 ? settings.scale : 1.0;
  MayaCameraTrack track;
  track.Sample(settings, camera, scale);
  // All twelve lists grow together, so the first one gives the number of frames.
  const std::int32_t count = std::int32_t(track.values[0].size());
  const std::string n = MayaNodeName(camera), version = settings.versionText.CString(), file = fileName.CString();
  Writer w(out, settings);

  w.Text("//Maya ASCII " + version + " scene").Line();
  w.Text("//Name: " + file).Line();
  w.Text("//Last modified:").Line();
  w.Text("requires maya ").Quoted(version).Text(";").Line();
  w.Text("currentUnit -l centimeter -a degree -t ").Text(UnitLine(gProjectTime.framesPerSecond)).Text(";").Line();
  w.Line();
  w.Text("createNode transform -n ").Quoted(n).Text(";").Line();
  w.Text("createNode camera -n ").Quoted(n + "Shape").Text(" -p ").Quoted(n).Text(";").Line();
  w.Attribute(".v", nullptr, true).Text(";").Line();
  w.Attribute(".rnd", " yes;").Line();
  w.Attribute(".ow", " 10.0;").Line();
  w.Attribute(".ncp", " 0.01;").Line();
  w.Attribute(".dof", film.depthOfField ? " yes;" : " no;").Line();
  w.Attribute(".s", film.motionBlur ? " yes;" : " no;").Line();
  w.Attribute(".eo", " ").Number(ChannelValue(camera, 2010)).Text(";").Line();
  w.Attribute(".ff", film.pixelAspect != 1 ? " 1;" : " 0;").Line();
  // The film size goes from millimetres to inches: 36 by 24 becomes about 1.417 by 0.945.
  w.Attribute(".cap", " -type \"double2\" ").Number(film.filmWidth / 25.4).Text(" ").Number(film.filmHeight / 25.4).Text(";").Line();
  std::uint8_t colour[4] = {255, 0, 0, 0};
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (Atlas::ObjectNodeKind(e) == kKindCamera) {
      Channel_GetColor(Channel_FindById(Element_GetChannels(e), 3070), colour);
      break;
    }
  w.Attribute(".col", " -type \"float3\"");
  // colour[0] is not written. Bytes 1 to 3 go from 0..255 to 0..1, so 51 becomes 0.2.
  for (int k = 1; k <= 3; ++k) w.Text(" ").Number(colour[k] / 255.0);
  w.Text(" ;").Line();
  w.Attribute(".imn", " -type \"string\" ").Quoted(n).Text(";").Line();
  w.Attribute(".den", " -type \"string\" ").Quoted(n + "_Depth").Text(";").Line();
  w.Attribute(".man", " -type \"string\" ").Quoted(n + "_Mask").Text(";").Line();
  w.Line();

  // Lists 6 (zeros) and 8 (channel 2010) have no curve; channel 2010 is written once, as the .eo
  // attribute above. Row 6, the focal length, therefore reads list 7.
  static constexpr int kTrackOf[10] = {0, 1, 2, 3, 4, 5, 7, 9, 10, 11};
  for (int c = 0; c < 10; ++c) {
    w.Text("createNode ").Text(kCurves[c].kind).Text(" -n ").Quoted(n + kCurves[c].suffix).Text(";").Line();
    w.Attribute(".tan", " 9;").Line();
    w.Attribute(".wgt", " no;").Line();
    w.Text("\tsetAttr -s ").Integer(count).Text(" ").Quoted(".ktv[0:" + std::to_string(count - 1) + "]");
    // Each key is a pair of time and value. With startFrame 1 the times run from 0 to count - 1.
    for (std::int32_t i = 0; i < count; ++i)
      w.Text(" ").Integer(settings.startFrame - 1 + i).Text(" ").Number(track.values[kTrackOf[c]][std::size_t(i)]);
    w.Text(";").Line();
    w.Line();
  }

  // A film of no height has no aspect: the picture's then, and 1 when that
  // has none either, since an endless aspect is read by nothing.
  double aspect = 1;
  // A film of 36 by 24 with square pixels gives 1.5. With no film height, a picture of 1920 by
  // 1080 gives about 1.778.
  if (film.filmHeight != 0) aspect = film.filmWidth / film.filmHeight * film.pixelAspect;
  else if (film.height != 0) aspect = double(film.width) / film.height * film.pixelAspect;
  w.Text("select -ne :time1;").Line();
  w.Attribute(".o", " 1;").Line();
  w.Text("select -ne :defaultResolution;").Line();
  w.Attribute(".w", " ").Integer(film.width).Text(";").Line();
  w.Attribute(".h", " ").Integer(film.height).Text(";").Line();
  w.Attribute(".pa", " ").Number(film.pixelAspect).Text(";").Line();
  w.Attribute(".al", " yes;").Line();
  w.Attribute(".dar", " ").Number(aspect).Text(";").Line();
  w.Attribute(".ldar", " yes;").Line();
  w.Line();
  for (int c = 0; c < 10; ++c) {
    if (c == 6) w.Line();
    w.Text("connectAttr ").Quoted(n + kCurves[c].suffix + ".o").Quoted(n + kCurves[c].attribute).Text(";").Line();
  }
  w.Line();
  w.Text("createNode script -n ").Quoted("sceneConfigurationScriptNode").Text(";").Line();
  w.Attribute(".b", " -type \"string\" ")
      .Quoted("playbackOptions -min 0.0 -max " + std::to_string(count) + " -ast 0.0 -aet " + std::to_string(count))
      .Text(";")
      .Line();
  w.Attribute(".st", " 6;").Line();
  w.Text("//End of " + file).Line();
}
