// pluginrun: drives a plug-in the way the animation program does, for tests
// and for plug-in authors.
//
//   pluginrun <folder> <plug-in file name> [--display <X display>] [--screen <width>x<height>]
//             [--element <name>] [--script <text>] [--data <file>] [--mesh [<file>.obj]]
//             [--answer ok|cancel] [--child <name> <file>.obj]... [--range <first>-<last>]
//             [--renderer] [--save-data <file>] <selector>...
//
// Scans the folder into the galleries, makes an instance of the named file on
// a new group element, optionally replaces the instance's main data block
// with the text (a "\n" in it is a line break), sends each selector through
// the standard host call and prints every alert.  The selectors of the
// instance's life (INIT, FINI, INFO, INTF, ICHN, LCHN, UCHN, SETM, GENM,
// SETF, GENF) go through the program's instance calls, and each prints its
// outcome; 'ICHN' declares the channels on the element, 'SETM' is sent as
// for transforms out of date.  A flare's light stands 10 units ahead of a
// 640 x 480 view looking along z; 'GENF' paints into a 64 x 64 image and
// prints how many of its pixels were painted.  --data takes the main data
// block from a file's bytes; with --mesh, each 'GENM' prints the group's
// vertex and face counts and writes the mesh as OBJ (default "mesh.obj").
// --screen sizes the headless screen (default 1280 x 1024).  A test plug-in
// may drive the headless host's keys and mouse through pluginrun_input.cpp.
// With --answer, every plug-in dialog is ended so once it is up, after its
// title and the text of its item 3 are printed ("dialog <title>: <text>").
// Each --child makes a group of the OBJ file's mesh a child of the element
// (printed as "child <name> <id>"); --range sets the project's frames
// (zero-based, 24 a second, default 0-0).  'PINF' sends a time notice of
// the current frame; 'PLAY' plays the range as the preview does: per frame
// a time-record notice (mode 2), 'SETM' and 'GENM', then the waiting
// window events (printed "PLAY -> ...",
// with the mesh per frame under --mesh).  --renderer answers 'CREA' as the
// renderer does.  --save-data writes the instance's main data block to the
// file after the last selector, as a saved project keeps it.
// Exits 0 when the instance was made, 1 otherwise.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/custom_channels.h"
#include "animator/channels/view_projection_services.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/drawing/display_services.h"
#include "animator/display/drawing/view_record.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/plugin_host/group_plugin_services.h"
// The program's mesh library and group code as far as a generated group
// needs them: the host tests' stand-ins serve.
#include "animator/plugin_host/tests/geometry_test_doubles.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_instance_calls.h"
#include "animator/plugin_host/plugin_libraries.h"
#include "animator/plugin_host/plugin_protocol.h"
#include "animator/plugin_host/tools/pluginrun/pluginrun_scene.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_records.h"
#include "animator/scene/display_mesh_services.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_start.h"
#include "base/counted_alloc.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "framework/draw/image_buffer.h"
#include "framework/idle.h"
#include "framework/modal_stack.h"
#include "framework/application.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"
#include "framework/x11/x11_window_system.h"

namespace {

// Alerts go to standard output, one line each with " | " for line breaks.
class PrintedFeedback : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t kind, const FWString& text) override {
    std::string line = text.CString();
    for (std::string::size_type at; (at = line.find('\r')) != std::string::npos;) line.replace(at, 1, " | ");
    std::printf("alert %d: %s\n", kind, line.c_str());
    std::fflush(stdout);
    return 1;
  }
  ThreeWayAnswer AskThreeWay(const FWString&) override { return kAnswerCancel; }
  bool AskYesNo(const FWString&) override { return false; }
  void StatusStackPush(const FWString& text) override { std::printf("status: %s\n", text.CString()); }
  void User_PopStatus() override {}
  void User_PushProgressPhase(const FWString& a, const FWString&, std::int32_t, std::int32_t, std::int32_t) override {
    std::printf("phase: %s\n", a.CString());
  }
  void User_SetProgress(std::int32_t) override {}
  void User_PopProgressPhase() override {}
};

std::uint32_t Code(const char* text) {
  if (std::strlen(text) != 4) return 0;
  return (std::uint32_t(std::uint8_t(text[0])) << 24) | (std::uint32_t(std::uint8_t(text[1])) << 16) |
         (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void Print(std::uint32_t selector, bool good) {
  std::printf("%s -> %s\n", Atlas::FourCCText(selector).c_str(), good ? "true" : "false");
  std::fflush(stdout);
}

// The view a flare is drawn in: perspective along z at the preference's
// default minimum.
class FlareView : public DisplayRenderServices, public ViewProjectionServices {
 public:
  FlareView() {
    view.scale = 500;
    frame.Set(0, 0, 640, 480);
  }
  double GetViewMinimumValue() override { return 0.1; }
  bool View_ProjectPoint(ViewRecord* record, const double p[3], double* h, double* v) override {
    if (!(p[2] > 0)) return false;
    *h = 320 + record->scale * p[0] / p[2];
    *v = 240 - record->scale * p[1] / p[2];
    return true;
  }
  ViewRecord view;
  FWRect frame;
};

std::string gMeshFile;  // empty: no mesh output
PluginRunScene gScene;

// Ends each plug-in dialog that comes up, as a user would who reads it.
class DialogAnswer : public FWIdleTimer {
 public:
  explicit DialogAnswer(bool ok) : ok_(ok) {}
  void Fire() override {
    auto* dialog = dynamic_cast<TW_ModalDialog*>(FWGetModalStack().topmost);
    if (!dialog || dialog->IsDone()) return;
    const TW_Dialog d = dialog->Handle();
    char text[1100] = {};
    std::int32_t length = sizeof text;
    if (const TW_Control item = TW_FindControlByID(d, 3)) TW_GetControlTitle(item, text, &length);
    std::printf("dialog %s: %s\n", dialog->GetTitle().CString(), text);
    std::fflush(stdout);
    TW_StopDialog(d, ok_ ? 1 : 0);
  }

 private:
  bool ok_;
};

// The group's counts, and its mesh as OBJ (faces of 3 and 4 corners; lines
// and points as OBJ's own).
void PrintMesh(Element* group) {
  const GroupDisplayMesh* mesh = Group_GetModel(group);
  const std::int32_t vertices = mesh && mesh->vertices ? mesh->vertices->Count() : 0;
  const std::int32_t faces = mesh && mesh->faceSet ? mesh->faceSet->PolygonCount() : 0;
  std::printf("mesh %d vertices %d faces\n", vertices, faces);
  std::FILE* out = std::fopen(gMeshFile.c_str(), "w");
  if (!out) {
    std::printf("mesh: cannot write %s\n", gMeshFile.c_str());
    return;
  }
  for (std::int32_t i = 0; i < vertices; ++i) {
    double p[4];
    mesh->vertices->Get(i, p);
    std::fprintf(out, "v %.9g %.9g %.9g\n", p[0], p[1], p[2]);
  }
  for (std::int32_t f = 0; f < faces; ++f) {
    const std::int32_t n = mesh->faceSet->VertexCountOf(f);
    std::fputs(n == 1 ? "p" : n == 2 ? "l" : "f", out);
    for (std::int32_t k = 0; k < n; ++k) std::fprintf(out, " %d", mesh->faceSet->IndicesOf(f)[k] + 1);
    std::fputc('\n', out);
  }
  if (std::fclose(out) != 0) std::printf("mesh: cannot write %s\n", gMeshFile.c_str());
}

void GenerateFlare(PlugInInstance* instance) {
  ImageBuffer image(FWRect(0, 0, 64, 64), 32);
  image.Allocate();
  if (!image.HasPixels()) return Print(kPlugIn_GENF, false);
  std::memset(image.GetPixels(), 0, std::size_t(image.GetRowBytes()) * 64);
  const bool good = PlugInCallGenerateFlare(instance, image, FWRect(16, 16, 48, 48));
  int painted = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) painted += image.GetPixels()[y * image.GetRowBytes() + 4 * x] != 0;
  std::printf("GENF painted %d\n", painted);
  Print(kPlugIn_GENF, good);
}

// 'GENM' as the group code sends it: the geometry a reset ('RSET') marked
// stale is built and then current, so the next reset empties it again.
bool Generate(PlugInInstance* instance) {
  const bool good = PlugInCallGenerateModel(instance);
  instance->stateFlags &= ~(1u << kPlugInGeometryStale);
  if (!gMeshFile.empty()) PrintMesh(instance->element);
  return good;
}

constexpr std::uint32_t kPluginRunPlay = Atlas::MakeFourCC("PLAY");

void Send(PlugInInstance* instance, std::uint32_t selector) {
  switch (selector) {
    case kPlugIn_INIT: return Print(selector, PlugInCallInit(instance));
    case kPlugIn_FINI: return Print(selector, PlugInCallFinish(instance));
    case kPlugIn_INTF: return Print(selector, PlugInCallInterface(instance));
    case kPlugIn_LCHN: return Print(selector, PlugInLoadChannels(instance));
    case kPlugIn_UCHN: return Print(selector, PlugInCallUpdateChannels(instance));
    case kPlugIn_GENM: return Print(selector, Generate(instance));
    case kPlugIn_GENF: return GenerateFlare(instance);
    case kPlugIn_PINF: {
      PluginRunScene::Notice(instance, kNoticeModeTime, gProjectTime.currentFrame - 1);
      return Print(selector, true);
    }
    case kPluginRunPlay: {
      return Print(selector, gScene.Play(instance, [instance] { return Generate(instance); }));
    }
    case kPlugIn_SETF: {
      auto* view = static_cast<FlareView*>(ViewProjection::Get());
      return Print(selector, PlugInCallSetFlare(instance, instance->element, view->view, view->frame,
                                                instance->frame, instance->time));
    }
    case kPlugIn_INFO: {
      PlugInInfoRecord record;
      const bool good = PlugInCallInfo(instance, &record);
      FWStr<255> name;
      PlugInGetCountedString(record.name, name);
      std::printf("INFO %s %u \"%s\" flags 0x%x\n", Atlas::FourCCText(record.id).c_str(), record.version,
                  name.CString(), record.flags);
      return Print(selector, good);
    }
    case kPlugIn_ICHN: {
      CustomChannels_Begin(instance->element, 0, 0, 0, 0, 0, 10000);
      const bool good = PlugInCallInitChannels(instance);
      CustomChannels_End();
      return Print(selector, good);
    }
    case kPlugIn_SETM:
      instance->stateFlags |= 1u << kPlugInTransformsStale;
      return Print(selector, PlugInCallSetModel(instance, instance->frame, instance->time));
    default: {
      PlugInPlainRecord record{};
      PlugInStandardCall(instance, selector, sizeof record, &record.header);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pluginrun <folder> <file> [--display name] [--screen WxH] [--element name] [--script text] <selector>...\n");
    return 2;
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const int resources = OpenResourceFileByName(self + ".rsrc");
  if (resources == 0) std::fprintf(stderr, "pluginrun: %s.rsrc not found, alerts have no text\n", self.c_str());

  // The program's start-up registers these; pluginrun stands in for it.
  Atlas::FS_CreateFileTypeRegistry();
  Atlas::FS_RegisterFileType(Atlas::MakeFourCC("TWPM"), "plm", Atlas::MakeFourCC("TWAM"));
  Atlas::FS_RegisterFileType(Atlas::MakeFourCC("TWPF"), "plf", Atlas::MakeFourCC("TWAM"));
  Atlas::FS_RegisterFileType(Atlas::MakeFourCC("shlb"), "so", Atlas::MakeFourCC("TWAM"));
  Atlas::FS_RegisterFileType(Atlas::MakeFourCC("RSRC"), "rsc", Atlas::MakeFourCC("TWAM"));
  Atlas::FS_CreateFolderRegistry();
  Atlas::FS_RegisterStandardFolders();  // the preferences folder plug-ins read
  Atlas::FS_RegisterFolder(kPlugInFolderId,
                           Atlas::FS_Locator(std::filesystem::absolute(argv[1]).lexically_normal().c_str()));
  PrintedFeedback feedback;
  UserFeedback::Install(&feedback);

  std::string elementName = "Box";
  std::string script;
  bool haveScript = false;
  std::string dataFile;
  std::vector<std::uint32_t> selectors;
  const char* display = nullptr;
  FWScreenInfo screen = FWHeadlessScreen(1280, 1024);
  int answer = -1;  // -1: dialogs wait for the user
  std::vector<std::pair<std::string, std::string>> children;  // name, OBJ file
  bool renderer = false;
  std::string saveData;
  for (int i = 3; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--display") && i + 1 < argc) {
      display = argv[++i];
    } else if (!std::strcmp(argv[i], "--screen") && i + 1 < argc) {
      int width = 0, height = 0, end = 0;
      ++i;
      if (std::sscanf(argv[i], "%5dx%5d%n", &width, &height, &end) != 2 || argv[i][end] != 0 || width <= 0 ||
          height <= 0 || width > 32767 || height > 32767) {
        std::fprintf(stderr, "pluginrun: %s is no screen size\n", argv[i]);
        return 2;
      }
      screen = FWHeadlessScreen(width, height);
    } else if (!std::strcmp(argv[i], "--element") && i + 1 < argc) {
      elementName = argv[++i];
    } else if (!std::strcmp(argv[i], "--script") && i + 1 < argc) {
      script = Unescape(argv[++i]);
      haveScript = true;
    } else if (!std::strcmp(argv[i], "--data") && i + 1 < argc) {
      dataFile = argv[++i];
    } else if (!std::strcmp(argv[i], "--answer") && i + 1 < argc) {
      answer = std::strcmp(argv[++i], "ok") == 0 ? 1 : 0;
    } else if (!std::strcmp(argv[i], "--child") && i + 2 < argc) {
      children.push_back({argv[i + 1], argv[i + 2]});
      i += 2;
    } else if (!std::strcmp(argv[i], "--range") && i + 1 < argc) {
      if (!gScene.SetRange(argv[++i])) {
        std::fprintf(stderr, "pluginrun: %s is no frame range\n", argv[i]);
        return 2;
      }
    } else if (!std::strcmp(argv[i], "--save-data") && i + 1 < argc) {
      saveData = argv[++i];
    } else if (!std::strcmp(argv[i], "--renderer")) {
      renderer = true;
    } else if (!std::strcmp(argv[i], "--mesh")) {
      gMeshFile = "mesh.obj";
      if (i + 1 < argc && std::filesystem::path(argv[i + 1]).extension() == ".obj") gMeshFile = argv[++i];
    } else if (const std::uint32_t code = Code(argv[i])) {
      selectors.push_back(code);
    } else {
      std::fprintf(stderr, "pluginrun: %s is no selector\n", argv[i]);
      return 2;
    }
  }

  // Plug-in dialogs open on the headless backend, or on the X display named.
  // Their owner is the main frame, and a window paints only while its owner
  // shows: the program's frame is always up, so it is here too.
  if (display) {
    std::unique_ptr<FWX11WindowSystem> x11;
    try {
      x11 = std::make_unique<FWX11WindowSystem>(display);
    } catch (const FWX11Error& error) {
      std::fprintf(stderr, "pluginrun: %s\n", error.what());
      return 1;
    }
    x11->ShowWindow(x11->MainWindow(), true);
    FWSetWindowSystem(std::move(x11));
  } else
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(screen));
  new FWApp;  // the application object the dialogs run under, for the program's life

  struct Closer {
    int file;
    ~Closer() {
      UserFeedback::Install(nullptr);
      if (file != 0) CloseResourceFile(file);
    }
  } closer{resources};
  if (!CreatePlugInGalleries(nullptr)) return 1;
  const FWStr<255> name(argv[2]);
  PlugInGallery* gallery = PlugInGetGallery(PlugInGalleryId::kModel);
  HostCallbackProc callback = PluginRunScene::ModelCallback(renderer);
  if (gallery->IndexOfName(name) == 0) {
    gallery = PlugInGetGallery(PlugInGalleryId::kFlare);
    callback = PlugInHostCallbackFlare;
  }
  Scene_Start();
  // A model plug-in's element is a group, a flare's a light.
  GroupElement group;
  Element light;
  Element& element = gallery->Kind() == kPlugInKindFlare ? light : group;
  Element_InitFull(&element, gallery->Kind() == kPlugInKindFlare ? kKindLight : kKindGroup);
  CountedName_FromString(FWStr<31>(elementName.c_str()), element.name);
  FlareView flareView;
  if (gallery->Kind() == kPlugInKindFlare) {
    TransformRecord placement;
    Element_CopyMatrixCache(&element, &placement);
    placement.m[kWorldMatrixIndex].m[3][2] = 10;
    Element_SetMatrixCache(&element, placement);
  }
  PlugInInstance* instance = PlugInInstanceCreate(*gallery, gallery->IndexOfName(name), callback, &element);
  if (!instance) {
    std::fprintf(stderr, "pluginrun: no instance of %s\n", argv[2]);
    return 1;
  }
  if (!dataFile.empty()) {
    // A folder opens as a file here and fails only when read; a data block's
    // size is 32-bit.
    std::error_code error;
    std::ifstream in;
    if (std::filesystem::is_regular_file(dataFile, error) && std::filesystem::file_size(dataFile, error) <= INT32_MAX &&
        !error)
      in.open(dataFile, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in.is_open() || in.bad()) {
      std::fprintf(stderr, "pluginrun: cannot read %s\n", dataFile.c_str());
      return 1;
    }
    script = bytes.str();
    haveScript = true;
  }
  if (haveScript) {
    Atlas::FreeWithHeader(instance->data);
    instance->data = nullptr;
    instance->dataSize = 0;
    if (!script.empty()) {
      instance->data = Atlas::AllocWithHeader(script.size());
      std::memcpy(instance->data, script.data(), script.size());
      instance->dataSize = std::int32_t(script.size());
    }
  }
  DisplayRender::Install(&flareView);
  ViewProjection::Install(&flareView);
  plugin_test::MeshesDouble meshes;
  plugin_test::GroupPlugInsDouble groups;
  groups.weightMaps = 0;
  if (!DisplayMeshes::Get()) DisplayMeshes::Install(&meshes);
  if (!GroupPlugIns::Get()) GroupPlugIns::Install(&groups);
  bool sceneMade = true;
  for (const auto& [childName, file] : children) {
    std::string error;
    if (!gScene.AddChild(childName, file, error)) {
      std::fprintf(stderr, "pluginrun: %s\n", error.c_str());
      sceneMade = false;
      break;
    }
  }
  if (sceneMade) gScene.Link(&element);
  DialogAnswer answerer(answer == 1);
  if (answer >= 0) FWIdleTimer::Start(&answerer, 20);
  if (sceneMade)
    for (std::uint32_t selector : selectors) Send(instance, selector);
  FWIdleTimer::Stop(&answerer);
  gScene.Clear();
  bool saved = true;
  if (sceneMade && !saveData.empty()) {
    std::ofstream out(saveData, std::ios::binary | std::ios::trunc);
    if (instance->data && instance->dataSize > 0) out.write(static_cast<const char*>(instance->data), instance->dataSize);
    out.close();
    saved = bool(out);
    if (!saved) std::fprintf(stderr, "pluginrun: cannot write %s\n", saveData.c_str());
  }
  DisplayRender::Install(nullptr);
  ViewProjection::Install(nullptr);
  if (DisplayMeshes::Get() == &meshes) DisplayMeshes::Install(nullptr);
  if (GroupPlugIns::Get() == &groups) GroupPlugIns::Install(nullptr);
  PlugInFreeAll();
  PlugInUnloadAll();
  PlugInFreeAllMemoryBlocks();
  DestroyPlugInGalleries();
  ChannelList_Free(element.channels);
  element.channels = nullptr;
  Scene_Stop();
  return sceneMade && saved ? 0 : 1;
}
