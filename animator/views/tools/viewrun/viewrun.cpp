// viewrun: one 3-D view window over an empty scene, over a unit cube at
// the origin, or over a saved project, drawn once and written as a PNG, for
// tests of what the views draw.
//
//   viewrun [--cube | --project <file>] <window kind 1-4> <width> <height> <engine kind 1-2> <shading mode>
//           <out.png> [<X display>]
//
// A project is read through the program's own project reader; its groups
// take the shading mode as their display mode, as the cube does, and the
// camera window looks through the camera the project names (or its first).
// A project that cannot be read exits 1 with the reason on standard error.
//
// The cube is a group made through the program's own services, with a
// six-faced model and the shading mode as its own display mode, in the
// scene the program's New makes (world, light and camera), the camera and
// light placed as New places them, the camera looked through in the camera
// window.
//
// Runs on the headless window system (the OpenGL engine gives way to the
// z-buffer engine there, as on any machine without OpenGL), or with a
// display on that X server, where the picture is the window as the server
// shows it.  Prints the window's draw area as "draw <left> <top> <right>
// <bottom>" in surface pixels, the engine drawing as "engine <kind>", and
// every alert shown.  Exits 0 when the picture was written.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <memory>
#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/display/drawing/region.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/project_preferences.h"
#include "animator/files/project_refresh.h"
#include "animator/program/program_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/transform_access.h"
#include "animator/shell/app_setup.h"
#include "animator/shell/change_messages.h"
#include "animator/shell/file_menu.h"
#include "animator/shell/light_display_services.h"
#include "animator/views/TriD/GL/trid_gl_engine.h"
#include "animator/views/camera_view_sync.h"
#include "animator/views/display_settings.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_colours.h"
#include "animator/views/view_element.h"
#include "animator/views/view_engines.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_locator.h"
#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/document.h"
#include "framework/draw_context.h"
#include "framework/headless/headless_window_system.h"
#include "framework/image_codec/png_file.h"
#include "framework/x11/x11_window_system.h"

namespace {

class PrintedFeedback : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t kind, const FWString& text) override {
    std::printf("alert %d: %s\n", kind, text.CString());
    lastAlert = text.CString();
    return 1;
  }
  std::string lastAlert;
  ThreeWayAnswer AskThreeWay(const FWString&) override { return kAnswerCancel; }
  bool AskYesNo(const FWString&) override { return false; }
  void StatusStackPush(const FWString&) override {}
  void User_PopStatus() override {}
  void User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t, std::int32_t) override {}
  void User_SetProgress(std::int32_t) override {}
  void User_PopProgressPhase() override {}
};

bool Number(const char* text, long low, long high, long* out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (!end || *end || value < low || value > high) return false;
  *out = value;
  return true;
}

// The window as the X server shows it (its drawing child included), as a
// PNG.
bool WriteWindowPng(FWX11WindowSystem& system, FWNativeWindow window, const char* path, std::string& error) {
  Display* display = system.XDisplay();
  // What was drawn outside a paint (the frame, the controls, the 2-D pen
  // over the OpenGL picture) reaches the server when the queue is next
  // asked.
  FWNativeMessage pending;
  static_cast<FWWindowSystem&>(system).PeekMessage(pending, false);
  XSync(display, False);
  XWindowAttributes a{};
  const Window w = Window(system.XWindowOf(window));
  if (!XGetWindowAttributes(display, w, &a) || a.width <= 0 || a.height <= 0) {
    error = "the window has no size";
    return false;
  }
  XImage* image = XGetImage(display, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!image) {
    error = "the window could not be read";
    return false;
  }
  std::vector<std::uint8_t> bgra(std::size_t(a.width) * std::size_t(a.height) * 4);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      std::uint8_t* out = &bgra[(std::size_t(y) * std::size_t(a.width) + std::size_t(x)) * 4];
      out[0] = std::uint8_t(p), out[1] = std::uint8_t(p >> 8), out[2] = std::uint8_t(p >> 16), out[3] = 255;
    }
  XDestroyImage(image);
  return FWWritePngBGRA(path, bgra.data(), a.width, a.height, std::ptrdiff_t(a.width) * 4, error);
}

// The channel's constant and current value.
void SetChannel(Element* e, std::int32_t id, std::int32_t type, const void* value) {
  Channel* c = Channel_FindById(Element_GetChannels(e), id);
  if (!c) return;
  Channel_StoreValue(c, KeyAll, type, value);
  Channel_StoreCurrent(c, type, value);
}

// A shown unit cube at the origin, unturned, of scale 1, with a model of its
// six faces turned outwards, each with its normal, as a model file read
// into a group has them.
Element* AddUnitCube(std::int32_t displayMode, std::unique_ptr<GroupDisplayMesh>& model) {
  Element* g = Element_Create(kKindGroup);
  Element_AddToScene(g);
  g->flagWord |= 1u << kFlagActive;
  // As the preferences' display mode gives a new group its own.
  Group_Record(g)->displayMode = displayMode;
  Element_SetOptionBlock(g, 0x2031);
  const double origin[3] = {0, 0, 0}, zero = 0, one = 1;
  SetChannel(g, 1010, ValueTypeThree, origin);
  for (std::int32_t id : {1120, 1130, 1140}) SetChannel(g, id, ValueTypeDouble, &zero);
  for (std::int32_t id : {1200, 1210, 1220}) SetChannel(g, id, ValueTypeDouble, &one);
  RegionInit(&Group_Record(g)->source.extent, 1);
  RegionSetBox(&Group_Record(g)->source.extent, -0.5, -0.5, -0.5, 0.5, 0.5, 0.5);
  double position[3], rotation[3], scale[3], second[3];
  Element_GetPositionAndSecondPoint(g, position, rotation, scale, second);
  Element_DragTransform(g, position, rotation, scale, second);
  Element_UpdateMatrices(g);

  model = std::make_unique<GroupDisplayMesh>();
  auto vertices = std::make_unique<CVertexListVec<Fxyz>>();
  for (int c = 0; c < 8; ++c) {
    const double v[3] = {(c & 1) - 0.5, ((c >> 1) & 1) - 0.5, ((c >> 2) & 1) - 0.5};
    vertices->PushBack(v);
  }
  auto faces = std::make_unique<PolygonSet>();
  const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& q : quads) PolygonSetAddPolygonWithNormal(faces.get(), q[3], q[2], q[1], q[0], *vertices);
  model->vertices = std::move(vertices);
  model->faceSet = std::move(faces);
  Group_SetModel(g, model.get());
  Element_RenumberHierarchy();
  ElementStack_RenumberAndOrder();
  HierarchyOrder_Invalidate();
  return g;
}

// The lights the engines shine, refreshed from their elements as the
// program's change handling does.
void RefreshLightDisplays() {
  LightDisplayServices* lights = LightDisplays::Get();
  if (!lights) return;
  for (Element* l = Element_FirstOfKind(kKindLight); l; l = Element_NextOfKind(l)) lights->Light_UpdateDisplay(l);
}

// Up and to the front of the unit cube at `distance` times its size,
// looking at its centre.
void Aim(Element* e, double distance) {
  if (!e) return;
  const double position[3] = {0.5 * distance, 0.5 * distance, distance}, centre[3] = {0, 0, 0};
  const std::uint32_t modes = Element_GetOptionBits(e);
  if ((modes & 0xF) == 1) SetChannel(e, 1010, ValueTypeThree, position);
  if ((modes >> 4 & 0xF) == 1) SetChannel(e, 1100, ValueTypeThree, centre);
  double p[3], rotation[3], scale[3], second[3];
  Element_GetPositionAndSecondPoint(e, p, rotation, scale, second);
  Element_CameraLightTransform(e, p, rotation, 0);
  Element_UpdateMatrices(e);
}

// The world, light and camera of a new project with the cube in it, the
// camera and light placed to see the scene and the channels evaluated.
void MakeCubeScene(std::int32_t displayMode, std::unique_ptr<GroupDisplayMesh>& model) {
  Element* made[3] = {};
  const std::int32_t kinds[3] = {kKindWorld, kKindLight, kKindCamera};
  for (int i = 0; i < 3; ++i)
    if ((made[i] = Element_Create(kinds[i]))) Element_AddToScene(made[i]);
  SetViewElement(made[2]);
  AddUnitCube(displayMode, model);
  Element_SetChannelTimingAll(2);
  Element_UpdateAll();
  PlaceDefaultCamera(made[2]);
  // New places them for the scene's box, which the program does not report
  // (the camera stays at the origin): placed here as New would for the
  // cube's.
  Aim(made[2], 2.5);
  Aim(made[1], 1.5);
  Element_SetChannelTimingAll(2);
  Element_UpdateAll();
  // Without it the views light the cube from where the light was made.
  RefreshLightDisplays();
}

// The saved project read into the empty scene, its groups in the shading
// mode and its channels evaluated; false, with the reason, when the reader
// refuses it.
bool ReadSavedProject(const char* path, std::int32_t displayMode, const PrintedFeedback& feedback, std::string& why) {
  if (!std::filesystem::is_regular_file(path)) {
    why = "no file there";
    return false;
  }
  Atlas::FS_Locator file(path);
  file.SetKind(kFileTypeProject);
  if (!App_OpenAsProject(file)) {
    why = feedback.lastAlert.empty() ? "not a project the program can read" : feedback.lastAlert;
    return false;
  }
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
    Group_Record(g)->displayMode = displayMode;
  if (!GetViewElement()) SetViewElement(Element_FirstOfKind(kKindCamera));
  HierarchyOrder_Invalidate();
  // The changes the open posted, handled as the program's idle time handles
  // them: the scene evaluated at the project's time among them.
  App_ProcessAllChangeMessages();
  RefreshLightDisplays();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool cubeOnly = argc > 1 && std::string(argv[1]) == "--cube";
  if (cubeOnly) --argc, ++argv;
  const char* project = nullptr;
  if (!cubeOnly && argc > 2 && std::string(argv[1]) == "--project") project = argv[2], argc -= 2, argv += 2;
  // The scene comes through the program's services.
  const bool cube = cubeOnly || project;
  long kind = 0, width = 0, height = 0, engine = 0, shade = 0;
  if ((argc != 7 && argc != 8) || !Number(argv[1], 1, 4, &kind) || !Number(argv[2], 16, 4000, &width) ||
      !Number(argv[3], 16, 4000, &height) || !Number(argv[4], 1, 2, &engine) || !Number(argv[5], 0, 15, &shade)) {
    std::fprintf(stderr,
                 "usage: viewrun [--cube | --project <file>] <kind 1-4> <width> <height> <engine 1-2> <shading mode> <out.png> [<X display>]\n");
    return 2;
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const int resources = OpenResourceFileByName(self + ".rsrc");
  if (resources == 0) std::fprintf(stderr, "viewrun: %s.rsrc not found\n", self.c_str());

  FWHeadlessWindowSystem* ws = nullptr;
  if (argc == 8) {
    try {
      FWSetWindowSystem(std::make_unique<FWX11WindowSystem>(argv[7]));
    } catch (const FWX11Error&) {
      std::fprintf(stderr, "viewrun: no display %s\n", argv[7]);
      return 2;
    }
    // The view windows are children of the main frame, seen only while it is.
    FWWindowSystem& x11 = FWGetWindowSystem();
    x11.SetBounds(x11.MainWindow(), {0, 0, int(width) + 40, int(height) + 40});
    x11.ShowWindow(x11.MainWindow(), true);
  } else {
    auto system = std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 1024));
    ws = system.get();
    FWSetWindowSystem(std::move(system));
  }
  auto* app = new FWApp();
  // The views draw only while a project is open.
  auto* document = new FWDocument();
  app->AddDocument(document);
  app->SetCurrentDocument(document);
  PrintedFeedback feedback;
  std::unique_ptr<GroupDisplayMesh> model;
  if (cube) {
    InstallProgramServices();
    Element_ResetRegistry();
    for (ElementKind k : {kKindMaterial, kKindWorld, kKindSound, kKindCamera, kKindLight, kKindLightingStage,
                          kKindGroup, kKindEffector, kKindIKHandle, kKindSmoke, kKindForce, kKindModelFile})
      Element_RegisterKind(k);
    Atlas::FS_RegisterStandardFolders();
    App_SetUpFolders();
    App_RegisterFileTypes();
  }
  // After the program's services, whose own feedback would wait for a
  // click on each alert.
  UserFeedback::Install(&feedback);
  DisplaySettings_Init();
  InitViewColors();
  bool read = true;
  if (project) {
    std::string why;
    if (!(read = ReadSavedProject(project, std::int32_t(shade), feedback, why)))
      std::fprintf(stderr, "viewrun: %s: %s\n", project, why.c_str());
  } else if (cube) {
    MakeCubeScene(std::int32_t(shade), model);
  }
  // The pictures show the scene alone in the program's own colours,
  // whatever grid and colours a project keeps.
  ProjectPreferences_Current().gridA.enabled = false;
  InitViewColors();

  bool written = false;
  if (read) {
    auto* view = new TWWindowView(std::int32_t(kind));
    view->MoveTo(10, 10);
    view->SetSize(int(width), int(height));
    view->Resized();
    // The display settings' option bits, as the program's windows take
    // them from the preferences (culling is off by default).
    view->ResetFromPreferences();
    view->SetEngineKind(std::int32_t(engine));
    view->SetShadingMode(std::int32_t(shade));
    view->Show();
    if (cube) {
      if (kind == kCameraView) {
        SyncCameraWindowToViewElement();
        // What the camera shows behind the scene, as the program's change
        // queue has the window take it once a project is open.
        view->RefreshRotoscope(true);
      } else {
        // The cube a quarter of the window high, at its centre.
        const double lo[3] = {-1000, -1000, -1000}, hi[3] = {1000, 1000, 1000};
        view->SetViewLimits(lo, hi);
        // The record's origin is the draw area's lower left corner.
        const FWRect area = view->GetDrawArea();
        const float scale = float(height) / 4;
        view->GetViewSet().Record(view->GetCurrentViewIndex())
            .SetOriginAndScale(-float(area.right - area.left) / 2 / scale, -float(area.bottom - area.top) / 2 / scale, scale);
      }
    }
    {
      FWDrawContext context(view);
      view->Draw(nullptr, &context);
    }
    // The content starts inside the window's frame and title.
    FWRect draw = view->GetDrawArea();
    draw.Offset(view->GetOriginH(), view->GetOriginV());
    std::printf("draw %d %d %d %d\n", draw.left, draw.top, draw.right, draw.bottom);
    const bool gl = dynamic_cast<Engine3D::TriD_GLEngine*>(view->GetShadeRec().GetEngine()) != nullptr;
    std::printf("engine %d\n", gl ? 2 : 1);
    std::string error;
    written =
        ws ? ws->WriteSurfacePng(view->GetNativeWindow(), argv[6], error)
           : WriteWindowPng(static_cast<FWX11WindowSystem&>(FWGetWindowSystem()), view->GetNativeWindow(), argv[6], error);
    if (!written) std::fprintf(stderr, "viewrun: %s\n", error.c_str());

    delete view;
  }
  if (cube) {
    ViewElement_Reset();
    ElementList_DeleteAll();
    MeshListFreeAll();
    Element_ResetRegistry();
  }
  app->SetCurrentDocument(nullptr);
  app->RemoveDocument(document);
  delete document;
  LiveEngines_Clear();
  FWDeleteApp();
  UserFeedback::Install(nullptr);
  FWSetWindowSystem(nullptr);
  if (resources) CloseResourceFile(resources);
  return written ? 0 : 1;
}
