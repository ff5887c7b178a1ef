// The probe's host-API scenarios: each calls one family through the kit's
// binding and logs what the host answered, for the tests to compare with
// direct calls.
//   api <selector> version | rects | home | stream <path> | resources |
//                  dialog | image | missing | lookups | failures
#include <cstdio>
#include <string>
#include <vector>

#include "plugins/kit/api/host_api_binding.h"
#include "plugins/kit/plugin_shell.h"
#include "plugins/kit/tests/probe/probe_log.h"

namespace {

// Takes the widest integer a pointer fits, so counts, flags, comparisons and cast handles all
// reach the log through one helper; a bool prints as 1 or 0.
std::string N(std::intptr_t v) { return std::to_string(v); }

std::string Rect(const TW_Rect& r) { return N(r.left) + " " + N(r.top) + " " + N(r.right) + " " + N(r.bottom); }

void Rects() {
  TW_Rect a, b, out{};
  TW_SetRect(&a, 0, 0, 10, 10);
  TW_SetRect(&b, 5, 5, 20, 20);
  // The two rectangles share 5 5 10 10. The point tested below has 10 as a coordinate, exactly on
  // an edge of a, so the answer shows whether the host counts that edge as inside; b is 15 wide.
  const std::int32_t overlap = TW_IntersectRects(&a, &b, &out);
  ProbeLog("rects " + N(overlap) + " " + Rect(out) + " " + N(TW_IsPtInRect(&a, 10, 5)) + " " +
           N(TW_GetRectWidth(&b)));
}

void Home() {
  TW_DirectoryRef home = TW_GetHomeDirectory();
  char path[512];
  // Goes in as the buffer's size and is logged as the call leaves it.
  std::int32_t length = sizeof path;
  TW_GetDirectoryPathName(home, path, &length);
  // The buffer starts uninitialised, so it is read only when there is a home.
  ProbeLog("home " + N(length) + " " + (home ? std::string(path) : std::string("none")));
  TW_DestroyDirectoryRef(home);
}

// Writes a value of each width and reads the file back.
void Stream(const std::string& path) {
  TW_DirectoryRef directory = TW_MakeDirectoryRef();
  const std::size_t slash = path.rfind('/');
  TW_AppendDirectoryName(directory, "/");
  // Expects an absolute path: the root is already appended, so the walk starts after the leading
  // slash and stops at the last one. "/tmp/x/f" gives "tmp", then "x", and leaves "f" for the file
  // reference.
  std::size_t from = 1;
  while (from < slash) {
    const std::size_t next = path.find('/', from);
    TW_AppendDirectoryName(directory, path.substr(from, next - from).c_str());
    from = next + 1;
  }
  TW_FileRef file = TW_MakeFileRef(directory, path.substr(slash + 1).c_str(), 0, "");
  TW_Stream out = TW_OpenFileStream(file, 1);
  // 0x12345 needs more than 16 bits; its low 16 are 0x2345, 9029, and the value read back into a
  // shows what the host kept. The three results are logged as one sum.
  const std::int32_t written = TW_WriteUInt16(out, 0x12345) + TW_WriteSInt32(out, -2) + TW_WriteFloat64(out, 0.5);
  // Closed before the same file is opened again for reading.
  TW_CloseStream(out);
  TW_Stream in = TW_OpenFileStream(file, 0);
  std::uint16_t a = 0;
  std::int32_t b = 0;
  double c = 0;
  // Starts at 7 so the log shows whether a read after the last value touches the variable.
  std::uint32_t past = 7;
  const std::int32_t read = TW_ReadUInt16(in, &a) + TW_ReadSInt32(in, &b) + TW_ReadFloat64(in, &c);
  const std::int32_t end = TW_ReadUInt32(in, &past);
  ProbeLog("stream " + N(written) + " " + N(read) + " " + N(a) + " " + N(b) + " " + std::to_string(c) + " " + N(end) +
           " " + N(past) + " " + N(TW_GetStreamSize(in)));
  // Freed through another of the shared names.
  TW_DestroyContext(reinterpret_cast<TW_Context>(in));
  TW_DestroyFileRef(file);
  TW_DestroyDirectoryRef(directory);
}

void Resources() {
  const TW_ResourceFileRef file = PlugInShell_ResourceFile();
  // No real size is negative, so a logged -1 means the host left it alone.
  std::int32_t size = -1;
  void* data = TW_GetResource(file, 0x50494354 /* 'PICT' */, 128, &size);
  ProbeLog("resources " + N(reinterpret_cast<std::intptr_t>(file)) + " " + N(data != nullptr) + " " + N(size));
}

void Dialog() {
  TW_Dialog dialog = TW_MakeDialog(PlugInShell_ResourceFile(), 1000);
  std::string kinds;
  // Types are logged in the order of this list, which is the order the tests have to expect.
  for (std::int32_t id : {1, 3, 4, 5, 6, 7, 9, 10, 11, 12}) kinds += " " + N(TW_GetControlType(TW_FindControlByID(dialog, id)));
  TW_Control edit = TW_FindControlByID(dialog, 3);
  TW_SetEditTextString(edit, "0123456789");
  // Too small for the ten characters set above: with its zero it holds at most three, such as
  // "012". The log reads it as a C string, so the host's cut has to end in a zero inside these
  // four bytes.
  char text[4];
  std::int32_t length = sizeof text;
  TW_GetEditTextString(edit, text, &length);
  ProbeLog("dialog" + kinds + " max " + N(TW_GetControlMax(TW_FindControlByID(dialog, 4))) + " text " + text + " " +
           N(length) + " gl " + N(TW_SetGLDrawFunction(TW_FindControlByID(dialog, 12), nullptr) == nullptr));
  TW_DestroyDialog(dialog);
}

void Image() {
  TW_Rect bounds;
  TW_SetRect(&bounds, 0, 0, 64, 32);
  TW_ImageBuffer image = TW_MakeImageBuffer(&bounds);
  TW_Rect got{};
  TW_GetBufferBounds(image, &got);
  // 64 pixels at four bytes each make 256; a host may pad its rows, so only the lower bound is
  // logged.
  ProbeLog("image " + Rect(got) + " " + N(TW_GetBufferRowBytes(image) >= 256));
  TW_DestroyImageBuffer(image);
}

// Drawing and an OpenGL frame in a host whose framework fails: every call
// returns and the probe goes on to log.
void Failures() {
  // No handle is checked on the way: each later call gets whatever the earlier one answered, null
  // included.
  TW_Dialog dialog = TW_MakeDialog(PlugInShell_ResourceFile(), 1000);
  TW_ShowDialogModeless(dialog);
  TW_Context context = TW_MakeContextForDialog(dialog);
  TW_Rect rect;
  TW_SetRect(&rect, 1, 1, 30, 30);
  TW_FrameRect(context, &rect);
  TW_Control view = TW_FindControlByID(dialog, 11);
  const std::int32_t begun = TW_BeginGLDrawing(view);
  // Called whatever the begin call answered, so an end without a successful begin is covered too.
  TW_EndGLDrawing(view);
  ProbeLog("failures " + N(dialog != nullptr) + " " + N(context != nullptr) + " " + N(begun));
  TW_DestroyContext(context);
  TW_DestroyDialog(dialog);
}

void Missing() {
  const std::int32_t first = TW_GradientControlRequest(nullptr, 100, 0, nullptr);
  // Taken after the first call, so the difference counts only the second call's lookups: 0 means
  // the binding remembered the first outcome.
  const int before = PlugInHostApiLookups();
  const std::int32_t second = TW_GradientControlRequest(nullptr, 100, 0, nullptr);
  ProbeLog("missing " + N(first) + " " + N(second) + " " + N(PlugInHostApiLookups() - before));
}

void Lookups() {
  // Taken before both calls: a difference of 1 means the second reused the first one's lookup.
  const int before = PlugInHostApiLookups();
  const std::int32_t a = TW_GetAPIVersion(), b = TW_GetAPIVersion();
  ProbeLog("version " + N(a) + " " + N(b) + " lookups " + N(PlugInHostApiLookups() - before));
}

}  // namespace

// The scenario is the third word, after "api" and the selector. A shorter line, an unknown name or
// a "stream" without its path logs nothing.
void ProbeApi(const std::vector<std::string>& line) {
  if (line.size() < 3) return;
  const std::string& scenario = line[2];
  if (scenario == "lookups") Lookups();
  else if (scenario == "rects") Rects();
  else if (scenario == "home") Home();
  else if (scenario == "stream" && line.size() >= 4) Stream(line[3]);
  else if (scenario == "resources") Resources();
  else if (scenario == "dialog") Dialog();
  else if (scenario == "image") Image();
  else if (scenario == "missing") Missing();
  else if (scenario == "failures") Failures();
}
