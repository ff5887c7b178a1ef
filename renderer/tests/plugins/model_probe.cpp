// A test model plug-in: it answers each call as its instance data says,
// builds the test cube (corners at +-1, the faces of the FACT test cube) in
// 'GENM' through the host's callbacks, and writes one line per call and
// callback answer into the log its instance data names.  Built for x86-64
// and for i386 (run in the 32-bit bridge) from this one source.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "plugins/abi/host_api.h"
#include "renderer/tests/plugins/model_probe_settings.h"
#include "renderer/tests/plugins/probe_records.h"

namespace {

// Answers a host's plug-in calls as the settings in its instance data direct, and leaves a text
// log as the record of what happened. The entry reads the settings anew on each call, since the
// block can move, and switches on the selector. 'SETM' stores the placement here and 'GENM'
// applies it to the cube's corners, so 'SETM' has to come first: with the initial zeros the
// corners would all land on the origin. Within 'GENM' the host API functions, looked up by name at
// run time, are exercised before the cube is built through the callbacks.
double gPlacement[16];  // T0 of the last 'SETM'

void Log(const ModelProbeSettings* s, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Opens, appends and closes for each line, so the lines already written are in the file even if
// the next call never returns. Null settings or an empty log name make it do nothing, so callers
// need not check first.
void Log(const ModelProbeSettings* s, const char* format, ...) {
  if (!s || !s->log[0]) return;
  std::FILE* f = std::fopen(s->log, "a");
  if (!f) return;
  // The id in front tells apart the lines of instances that share a log.
  std::fprintf(f, "%d ", s->id);
  va_list args;
  va_start(args, format);
  std::vfprintf(f, format, args);
  va_end(args);
  std::fputc('\n', f);
  std::fclose(f);
}

// Gives null when there is no instance data or too little of it, which callers take as "no log,
// answer 0". The pointer leads into the host's block and is good only until that block is resized.
const ModelProbeSettings* Settings(const PlugInCallHeader& h) {
  // The cast keeps the comparison signed: against a plain sizeof a dataSize of -1 would turn into
  // a huge unsigned number and pass.
  return h.data && h.dataSize >= static_cast<std::int32_t>(sizeof(ModelProbeSettings))
             ? static_cast<const ModelProbeSettings*>(DataOf(h))
             : nullptr;
}

// Each callback goes through here because the record must carry the header's refcon before the
// host sees it; callers fill in the remaining fields.
std::int32_t Call(const PlugInCallHeader& h, std::uint32_t code, std::uint32_t size, void* record) {
  PutRefcon(record, h);
  return CallbackOf(h)(code, size, record);
}

// Resizes the first block to the size the settings ask for. It needs non-null settings, and after
// it the caller's settings pointer may no longer be used.
void Grow(PlugInCallHeader& h, const ModelProbeSettings* s) {
  // A full copy, because the resize can free the block that s points into while the log line after
  // it still needs the file name and id.
  const ModelProbeSettings copy = *s;
  HostAllocBlock a{};
  a.data = h.data;
  a.dataSize = copy.grow;
  // One request covers both blocks, so the second goes in with its present pointer and size while
  // the first changes.
  a.secondData = h.secondData;
  a.secondSize = h.secondSize;
  const std::int32_t answer = Call(h, kHost_ALOC, sizeof a, &a);
  // The block kept the settings in front when it grew.
  Log(&copy, "ALOC %d", answer);
}

// Sends eight corners and then six faces, in that order because the faces refer to the indices the
// host returned for the corners. Callbacks that fail are logged and the building goes on, so one
// run shows each refusal. The settings must not be null.
void BuildCube(const PlugInCallHeader& h, const ModelProbeSettings* s) {
  // The copied group is requested before any vertex is added; its flags come from the settings.
  if (s->build == kProbeCopiedGroup) {
    HostNewGroupBlock c{};
    c.flags = s->vertexFlags;
    Log(s, "CPYG %d", Call(h, kHost_CPYG, sizeof c, &c));
  }
  static const double kCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                        {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  // Corner numbers count from 1. Neighbouring faces run along their common edge in opposite
  // directions, which gives the cube one consistent winding: the first face goes from 1 to 2, the
  // third from 2 to 1.
  static const std::int32_t kFaces[6][4] = {{1, 2, 3, 4}, {5, 8, 7, 6}, {1, 5, 6, 2},
                                            {2, 6, 7, 3}, {3, 7, 8, 4}, {4, 8, 5, 1}};
  // Zero stands for "no index yet", so the first index other than 0 that the host returns becomes
  // the base for the faces.
  std::int32_t first = 0;
  for (const auto& p : kCorners) {
    HostAddVertexBlock v{};
    // Row-vector convention: the corner is multiplied by the first three rows and elements 12 to
    // 14 are the translation. With an identity matrix and 10 in element 12, corner (1, -1, -1)
    // goes to (11, -1, -1).
    for (int c = 0; c < 3; ++c)
      v.position[c] = p[0] * gPlacement[c] + p[1] * gPlacement[4 + c] + p[2] * gPlacement[8 + c] + gPlacement[12 + c];
    const std::int32_t answer = Call(h, kHost_ADDV, sizeof v, &v);
    if (answer != 0) Log(s, "ADDV %d", answer);
    if (!first) first = v.index;
  }
  Log(s, "ADDV first %d", first);
  for (int k = 0; k < 6; ++k) {
    HostAddFaceBlock f{};
    std::memcpy(f.colour, s->colours[k], 4);
    f.vertexCount = 4;
    // Turns a corner number into the host's index. If the first vertex got index 9, the face 1, 5,
    // 6, 2 is sent as 9, 13, 14, 10.
    for (int i = 0; i < 4; ++i) f.index[i] = kFaces[k][i] + first - 1;
    const std::int32_t answer = Call(h, kHost_ADDF, sizeof f, &f);
    if (answer != 0) Log(s, "ADDF %d", answer);
  }
}

// Looks a function up by name in the running program and gives null when it is not there. Callers
// take the type from the header with decltype, which makes no link reference, so a host without
// the function does not keep the plug-in from loading.
template <class F>
F Find(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// A function called with a zero for each argument.
template <class R, class... A>
R CallWithZeros(R (*f)(A...)) {
  // The argument types are deduced from the function pointer, so each zero has its parameter's own
  // type: null for a pointer, 0 for a number.
  return f(A{}...);
}

// The setters of callbacks and extra data, and the getters of them and of
// what the host cannot hand to another process: each is found and called,
// and each getter answers 0.
void CallInert(const ModelProbeSettings* s) {
  int found = 0, zeros = 0;
// A macro rather than a function, because the name is needed both as a declaration for decltype
// and as text for the look-up. A function that is not found is left out of the count.
#define PROBE_SETTER(name)                                        \
  if (const auto f = Find<decltype(&TW_##name)>("TW_" #name)) { \
    ++found;                                                      \
    CallWithZeros(f);                                             \
  }
// Compares with a zero of the answer's own type, so pointers and integers go through the same
// test; a true result adds 1.
#define PROBE_GETTER(type, name)                 \
  if (const auto f = Find<type>("TW_" #name)) { \
    ++found;                                     \
    const auto answer = CallWithZeros(f);        \
    zeros += answer == decltype(answer){};       \
  }
  PROBE_SETTER(SetControlExtraData) PROBE_SETTER(SetControlHitFunction) PROBE_SETTER(SetDialogExtraData)
  PROBE_SETTER(SetDialogHitFunction) PROBE_SETTER(SetDialogKeyFilterFunction) PROBE_SETTER(SetDialogValidateFunction)
  PROBE_SETTER(SetEditTextFilter) PROBE_SETTER(SetEditTextInternational) PROBE_SETTER(SetGLClickFunction)
  PROBE_SETTER(SetGLControlMouseMoved) PROBE_SETTER(SetGLDrawFunction) PROBE_SETTER(SetListDoubleClickFunction)
  PROBE_SETTER(SetListReorderFunction) PROBE_SETTER(SetTimerExtraData) PROBE_SETTER(SetTimerFunction)
  PROBE_SETTER(SetUserControlClick) PROBE_SETTER(SetUserControlDraw) PROBE_SETTER(SetUserControlMouseMoved)
  using ControlRequest = std::int32_t (*)(TW_Control, std::int32_t, std::int32_t, void*);
  // With the 18 setters above and these 10 getters, a host that has them all and answers them with
  // zero logs "found 28 zero 10".
  PROBE_GETTER(decltype(&TW_DialogToWindowPtr), DialogToWindowPtr)
  PROBE_GETTER(decltype(&TW_FileRefToFSSpec), FileRefToFSSpec)
  PROBE_GETTER(decltype(&TW_GetBufferBaseAddress), GetBufferBaseAddress)
  PROBE_GETTER(decltype(&TW_GetControlExtraData), GetControlExtraData)
  PROBE_GETTER(decltype(&TW_GetDialogExtraData), GetDialogExtraData)
  PROBE_GETTER(decltype(&TW_GetDiskImageBuffer), GetDiskImageBuffer)
  PROBE_GETTER(decltype(&TW_GetTimerExtraData), GetTimerExtraData)
  PROBE_GETTER(ControlRequest, GradientControlRequest)
  PROBE_GETTER(ControlRequest, GraphControlRequest)
  PROBE_GETTER(decltype(&TW_ImageBufferToGWorld), ImageBufferToGWorld)
#undef PROBE_SETTER
#undef PROBE_GETTER
  Log(s, "HAPI inert found %d zero %d", found, zeros);
}

// Host-API functions as a plug-in binds them: by name in the program.
void CallHost(const ModelProbeSettings* s) {
  // The look-ups come first and their outcome is logged before any call, so a missing name shows
  // in the log even though nothing is called then.
  const auto version = Find<decltype(&TW_GetAPIVersion)>("TW_GetAPIVersion");
  const auto setTitle = Find<decltype(&TW_SetControlTitle)>("TW_SetControlTitle");
  const auto getTitle = Find<decltype(&TW_GetControlTitle)>("TW_GetControlTitle");
  const auto setRect = Find<decltype(&TW_SetRect)>("TW_SetRect");
  const auto setTimerFunction = Find<decltype(&TW_SetTimerFunction)>("TW_SetTimerFunction");
  const auto timerData = Find<decltype(&TW_GetTimerExtraData)>("TW_GetTimerExtraData");
  const auto width = Find<decltype(&TW_GetRectWidth)>("TW_GetRectWidth");
  const auto resource = Find<decltype(&TW_GetResource)>("TW_GetResource");
  const bool home = dlsym(RTLD_DEFAULT, "TW_SetHomePath") != nullptr;
  Log(s, "HAPI found %d %d %d %d %d %d home %d", !!version, !!setTitle, !!getTitle, !!setRect, !!setTimerFunction,
      !!timerData, home);
  // width and resource are not part of this test; they are checked further down, so a host without
  // them still runs the calls in between.
  if (!version || !setTitle || !getTitle || !setRect || !setTimerFunction || !timerData) return;
  Log(s, "HAPI version %x", version());
  // A fixed number in place of a handle the probe was given. The probe never follows it, and it
  // fits the 32-bit pointers of the i386 build.
  const auto control = reinterpret_cast<TW_Control>(std::uintptr_t(0x80000001u));
  setTitle(control, "from the probe");
  // The host is told of 3 bytes while the array has 4. The last one is logged on its own: if it is
  // still '#', the host kept within the length.
  char title[4];
  std::memset(title, '#', sizeof title);
  std::int32_t length = 3;
  getTitle(control, title, &length);
  Log(s, "HAPI title %s length %d after %c", title, length, title[3]);
  TW_Rect rect{};
  // The function returns the rectangle it was given, and the comparison shows whether the plug-in
  // gets back its own address and not one that belongs to the host.
  Log(s, "HAPI rect same %d", setRect(&rect, 10, 20, 50, 80) == &rect);
  setTimerFunction(nullptr, nullptr);
  // The cast makes the value match %ld in both builds, whatever type the getter returns.
  Log(s, "HAPI timer data %ld", static_cast<long>(timerData(nullptr)));
  CallInert(s);
  if (!width || !resource) return;
  // 4: the answer a renderer's abort would have in a callback.
  const TW_Rect narrow{0, 0, 4, 9};
  Log(s, "HAPI width %d", width(&narrow));
  // 77 is a marker: if it turns up in the log, the host did not write the size.
  std::int32_t size = 77;
  void* bytes = resource(reinterpret_cast<TW_ResourceFileRef>(std::uintptr_t(0x80000003u)), 0x54455354, 1, &size);
  unsigned sum = 0;
  // An order-dependent checksum, so exchanged bytes show as well as changed ones: the bytes 1, 2,
  // 3 give 1, then 33, then 1026. The sum is 32 bits wide in both builds and wraps alike. A null
  // answer leaves it at 0.
  for (std::int32_t i = 0; bytes && i < size; ++i) sum = sum * 31 + static_cast<unsigned char*>(bytes)[i];
  Log(s, "HAPI resource size %d null %d sum %u", size, bytes == nullptr, sum);
  const auto release = Find<int32_t (*)(void*)>("TW_ReleaseResource");
  // The bytes belong to the caller until released, so this comes after the checksum has read them.
  if (release && bytes) release(bytes);
}

// A file of the host written and read back through the host API's streams.
void CallStreams(const ModelProbeSettings* s) {
  // Mode 1 opens for writing and mode 0 for reading. The function goes on only with the full set
  // of nine functions, so the lines below can call them without further checks.
  const auto open = Find<decltype(&TW_OpenFileStream)>("TW_OpenFileStream");
  const auto close = Find<decltype(&TW_CloseStream)>("TW_CloseStream");
  const auto write16 = Find<decltype(&TW_WriteUInt16)>("TW_WriteUInt16");
  const auto write64 = Find<decltype(&TW_WriteFloat64)>("TW_WriteFloat64");
  const auto write8 = Find<decltype(&TW_WriteUInt8)>("TW_WriteUInt8");
  const auto read16 = Find<decltype(&TW_ReadUInt16)>("TW_ReadUInt16");
  const auto read64 = Find<decltype(&TW_ReadFloat64)>("TW_ReadFloat64");
  const auto read8 = Find<decltype(&TW_ReadUInt8)>("TW_ReadUInt8");
  const auto size = Find<decltype(&TW_GetStreamSize)>("TW_GetStreamSize");
  if (!open || !close || !write16 || !write64 || !write8 || !read16 || !read64 || !read8 || !size) {
    Log(s, "STREAM missing");
    return;
  }
  const auto file = reinterpret_cast<TW_FileRef>(std::uintptr_t(0x80000004u));
  TW_Stream out = open(file, 1);
  // Two bytes and then eight, so the size read back further down should be 10.
  const std::int32_t w16 = write16(out, 0x1234);
  const std::int32_t w64 = write64(out, 1.0);
  Log(s, "STREAM write open %d %d %d", out != nullptr, w16, w64);
  // Closed before the file is opened again, so that the reader meets the finished contents.
  close(out);
  TW_Stream in = open(file, 0);
  std::uint16_t a = 0;
  double b = 0;
  // The two reads stand in one declaration but still run from left to right, which matters because
  // they must follow the order of the writes.
  const std::int32_t ra = read16(in, &a), rb = read64(in, &b);
  const std::int32_t length = size(in);
  // Tries a write on the stream opened for reading; the answer is only logged.
  const std::int32_t w8 = write8(in, 1);
  Log(s, "STREAM read open %d %d %x %d %g size %d write %d", in != nullptr, ra, a, rb, b, length, w8);
  close(in);
  // Starts at 9 so that the log shows whether a read from a null stream touched the destination.
  std::uint8_t c = 9;
  const bool mode3 = open(file, 3) != nullptr;
  const std::int32_t r8 = read8(nullptr, &c);
  Log(s, "STREAM mode 3 %d null %d %d %u", mode3, r8, size(nullptr), c);
}

// A long write and read on a stream of the host, byte i being i * 13.
void CallBulkStream(const ModelProbeSettings* s) {
  const auto write = Find<decltype(&TW_WriteStream)>("TW_WriteStream");
  const auto read = Find<decltype(&TW_ReadStream)>("TW_ReadStream");
  if (!write || !read) return;
  // Static, because 200,000 bytes are a lot for a stack that belongs to the host's thread.
  static unsigned char out[100000], in[100000];
  // Cut to the size of the arrays: a setting of 250000 moves 100000 bytes. The caller has already
  // ruled out 0 and negative numbers, which memcmp could not take as a length.
  const std::int32_t n = s->bulkBytes < 100000 ? s->bulkBytes : 100000;
  // The values wrap at 256, so byte 20 is 260 - 256 = 4. Since 13 is odd, a run of 256 bytes holds
  // each value once, and data shifted by less than that does not match.
  for (std::int32_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(i * 13);
  const auto stream = reinterpret_cast<TW_Stream>(std::uintptr_t(0x80000005u));
  std::int32_t count = n;
  const std::int32_t wrote = write(stream, out, &count);
  // The count is passed by address and the write may have changed it, so it is set again for the
  // read.
  count = n;
  const std::int32_t got = read(stream, in, &count);
  // The comparison covers the n bytes asked for, not the count the read left; that count is logged
  // beside it.
  Log(s, "BULK %d write %d read %d same %d count %d", n, wrote, got, std::memcmp(in, out, std::size_t(n)) == 0,
      count);
}

// The probe's own resource file, beside it in its home folder, open while
// the object lives; `found` is false when the host lacks a function of it.
class OwnResources {
 public:
  // The three closing functions are members with initialisers, so they have been looked up before
  // this body runs. Nothing is opened unless all six are there; otherwise the host would be left
  // holding objects that could not be given back.
  OwnResources() {
    const auto home = Find<decltype(&TW_GetHomeDirectory)>("TW_GetHomeDirectory");
    const auto makeFile = Find<decltype(&TW_MakeFileRef)>("TW_MakeFileRef");
    const auto openResources = Find<decltype(&TW_OpenResourceFile)>("TW_OpenResourceFile");
    found = home && makeFile && openResources && closeResources_ && destroyFile_ && destroyDirectory_;
    if (!found) return;
    folder_ = home();
    file_ = makeFile(folder_, "model_probe", 0, "rsc");
    file = openResources(file_);
  }
  // Undoes the constructor in reverse order: the resource file, then its file reference, then the
  // folder that reference was made from. When found is false nothing was made, and the function
  // pointers may be null.
  ~OwnResources() {
    if (!found) return;
    closeResources_(file);
    destroyFile_(file_);
    destroyDirectory_(folder_);
  }
  // A copy would close and destroy the same handles a second time.
  OwnResources(const OwnResources&) = delete;
  OwnResources& operator=(const OwnResources&) = delete;

  bool found = false;
  // Stays null when a function is missing. It can also be null with found true, if the host could
  // not open the file.
  TW_ResourceFileRef file = nullptr;

 private:
  const decltype(&TW_CloseResourceFile) closeResources_ =
      Find<decltype(&TW_CloseResourceFile)>("TW_CloseResourceFile");
  const decltype(&TW_DestroyFileRef) destroyFile_ = Find<decltype(&TW_DestroyFileRef)>("TW_DestroyFileRef");
  const decltype(&TW_DestroyDirectoryRef) destroyDirectory_ =
      Find<decltype(&TW_DestroyDirectoryRef)>("TW_DestroyDirectoryRef");
  TW_DirectoryRef folder_ = nullptr;
  TW_FileRef file_ = nullptr;
};

// The probe's own resource file: 'TEST' 1 read back, and the dialog of
// 'WINT' 128 made, retitled and read.
void CallResources(const ModelProbeSettings* s) {
  const auto resource = Find<decltype(&TW_GetResource)>("TW_GetResource");
  const auto release = Find<decltype(&TW_ReleaseResource)>("TW_ReleaseResource");
  const auto makeDialog = Find<decltype(&TW_MakeDialog)>("TW_MakeDialog");
  const auto setTitle = Find<decltype(&TW_SetDialogTitle)>("TW_SetDialogTitle");
  const auto count = Find<decltype(&TW_CountControls)>("TW_CountControls");
  const auto find = Find<decltype(&TW_FindControlByID)>("TW_FindControlByID");
  const auto controlTitle = Find<decltype(&TW_GetControlTitle)>("TW_GetControlTitle");
  const auto destroyDialog = Find<decltype(&TW_DestroyDialog)>("TW_DestroyDialog");
  // Made before the checks and destroyed on every way out. As a local it also outlives the dialog
  // below, so the dialog is gone before its resource file closes.
  const OwnResources own;
  if (!own.found || !resource || !release || !makeDialog || !setTitle || !count || !find || !controlTitle ||
      !destroyDialog) {
    Log(s, "OBJECTS resources missing");
    return;
  }
  TW_ResourceFileRef resources = own.file;
  std::int32_t size = 0;
  void* bytes = resource(resources, 0x54455354, 1, &size);
  unsigned sum = 0;
  for (std::int32_t i = 0; bytes && i < size; ++i) sum = sum * 31 + static_cast<unsigned char*>(bytes)[i];
  Log(s, "OBJECTS resource %d size %d sum %u", resources != nullptr, size, sum);
  if (bytes) release(bytes);
  // Number 2 is asked for as the missing case, with 77 as the marker that shows whether the size
  // gets written even then.
  std::int32_t missingSize = 77;
  void* missing = resource(resources, 0x54455354, 2, &missingSize);
  Log(s, "OBJECTS missing resource size %d null %d", missingSize, missing == nullptr);
  if (missing) release(missing);
  TW_Dialog dialog = makeDialog(resources, 128);
  setTitle(dialog, "Probe");
  char title[8];
  std::memset(title, '#', sizeof title);
  // In: the room in the buffer; the log shows what the host made of it.
  std::int32_t length = sizeof title;
  controlTitle(find(dialog, 4), title, &length);
  // The precision in %.8s stops printing at the end of the buffer, in case the title fills it
  // without a closing zero.
  Log(s, "OBJECTS dialog %d controls %d title %.8s length %d", dialog != nullptr, count(dialog), title, length);
  // A control's handle is the same on every look-up; a buffer of 1 holds only the zero.
  char one[2] = {'#', '#'};
  std::int32_t oneLength = 1;
  controlTitle(find(dialog, 4), one, &oneLength);
  // The last condition is needed because two failed look-ups would also be equal, as null. The
  // guard byte after the one-byte buffer is printed as a character and should still be '#'.
  Log(s, "OBJECTS control same %d short title %d %c", find(dialog, 4) == find(dialog, 4) && find(dialog, 4),
      one[0], one[1]);
  destroyDialog(dialog);
}

// Objects the host makes and the plug-in destroys, each used in between;
// with hostObjects 2 it leaves an image buffer, a timer and a file stream
// open for writing.
void CallHostObjects(const ModelProbeSettings* s) {
  // Decides on the cleaning up throughout this function: with it set, the destroy calls are
  // skipped and CallResources is not run.
  const bool leave = s->hostObjects == 2;
  const auto makeBuffer = Find<decltype(&TW_MakeImageBuffer)>("TW_MakeImageBuffer");
  const auto rowBytes = Find<decltype(&TW_GetBufferRowBytes)>("TW_GetBufferRowBytes");
  const auto bufferBounds = Find<decltype(&TW_GetBufferBounds)>("TW_GetBufferBounds");
  const auto destroyBuffer = Find<decltype(&TW_DestroyImageBuffer)>("TW_DestroyImageBuffer");
  const TW_Rect square{0, 0, 16, 16};
  if (makeBuffer && rowBytes && bufferBounds && destroyBuffer) {
    TW_ImageBuffer buffer = makeBuffer(&square);
    // Starts from -1 on all sides, so bounds the host never wrote cannot pass for the square's 0,
    // 0, 16, 16.
    TW_Rect bounds{-1, -1, -1, -1};
    bufferBounds(buffer, &bounds);
    Log(s, "OBJECTS image %d rows %d bounds %d %d %d %d", buffer != nullptr, rowBytes(buffer), bounds.left,
        bounds.top, bounds.right, bounds.bottom);
    if (!leave) destroyBuffer(buffer);
  }
  const auto temporary = Find<decltype(&TW_GetTemporaryDirectory)>("TW_GetTemporaryDirectory");
  const auto makeFile = Find<decltype(&TW_MakeFileRef)>("TW_MakeFileRef");
  const auto destroyFile = Find<decltype(&TW_DestroyFileRef)>("TW_DestroyFileRef");
  const auto destroyDirectory = Find<decltype(&TW_DestroyDirectoryRef)>("TW_DestroyDirectoryRef");
  const auto open = Find<decltype(&TW_OpenFileStream)>("TW_OpenFileStream");
  const auto close = Find<decltype(&TW_CloseStream)>("TW_CloseStream");
  const auto write16 = Find<decltype(&TW_WriteUInt16)>("TW_WriteUInt16");
  const auto write64 = Find<decltype(&TW_WriteFloat64)>("TW_WriteFloat64");
  const auto read16 = Find<decltype(&TW_ReadUInt16)>("TW_ReadUInt16");
  const auto read64 = Find<decltype(&TW_ReadFloat64)>("TW_ReadFloat64");
  const auto size = Find<decltype(&TW_GetStreamSize)>("TW_GetStreamSize");
  const auto remove = Find<decltype(&TW_DeleteFile)>("TW_DeleteFile");
  // Each group of objects has its own check, so a host that lacks the file functions still gets
  // the image, timer and rectangle parts.
  if (temporary && makeFile && destroyFile && destroyDirectory && open && close && write16 && write64 && read16 &&
      read64 && size && remove) {
    TW_DirectoryRef folder = temporary();
    char name[32];
    // The process id in the name keeps probes running at the same time off each other's file, for
    // example probe-1234.
    std::snprintf(name, sizeof name, "probe-%d", static_cast<int>(getpid()));
    TW_FileRef file = makeFile(folder, name, 0, "dat");
    TW_Stream out = open(file, 1);
    const std::int32_t w16 = write16(out, 0x1234), w64 = write64(out, 1.0);
    if (leave) {
      // Besides the open stream, the file and folder references are left undestroyed here.
      Log(s, "OBJECTS left %d write %d %d", out != nullptr, w16, w64);
    } else {
      close(out);
      TW_Stream in = open(file, 0);
      std::uint16_t a = 0;
      double b = 0;
      const std::int32_t r16 = read16(in, &a), r64 = read64(in, &b);
      Log(s, "OBJECTS file %d %d write %d %d read %d %d %x %g size %d", folder != nullptr, file != nullptr, w16,
          w64, r16, r64, a, b, size(in));
      close(in);
      // Deletes the file on disk through the reference, so it has to come before the reference
      // itself is destroyed.
      Log(s, "OBJECTS file deleted %d", remove(file));
      destroyFile(file);
      destroyDirectory(folder);
    }
  }
  const auto makeTimer = Find<decltype(&TW_MakeTimer)>("TW_MakeTimer");
  const auto start = Find<decltype(&TW_StartOneShotTimer)>("TW_StartOneShotTimer");
  const auto stop = Find<decltype(&TW_StopTimer)>("TW_StopTimer");
  const auto destroyTimer = Find<decltype(&TW_DestroyTimer)>("TW_DestroyTimer");
  if (makeTimer && start && stop && destroyTimer) {
    TW_Timer timer = makeTimer();
    // Declarators run from left to right: the timer is started before it is stopped.
    const std::int32_t started = start(timer, 10), stopped = stop(timer);
    Log(s, "OBJECTS timer %d start %d stop %d", timer != nullptr, started, stopped);
    if (!leave) destroyTimer(timer);
  }
  if (!leave) CallResources(s);
  const auto width = Find<decltype(&TW_GetRectWidth)>("TW_GetRectWidth");
  const auto offset = Find<decltype(&TW_OffsetRect)>("TW_OffsetRect");
  if (width && offset) {
    TW_Rect r{10, 20, 50, 80};
    // Taken before the move and kept in a variable, since the order in which a call's arguments
    // are evaluated is not fixed. The width is 50 - 10 = 40; the offset then gives 15, 15, 55, 75.
    const std::int32_t w = width(&r);
    const bool same = offset(&r, 5, -5) == &r;
    Log(s, "OBJECTS rect width %d offset %d %d %d %d %d", w, same, r.left, r.top, r.right, r.bottom);
    const auto unite = Find<decltype(&TW_UnionRects)>("TW_UnionRects");
    const auto intersect = Find<decltype(&TW_IntersectRects)>("TW_IntersectRects");
    if (unite && intersect) {
      // The union of these is 0, 0, 20, 30 and the overlap 5, 5, 10, 10. The third rectangle
      // begins at 50 and touches neither, which covers the answer for no overlap.
      const TW_Rect a{0, 0, 10, 10}, b{5, 5, 20, 30};
      TW_Rect u{}, i{}, none{-1, -1, -1, -1};
      unite(&a, &b, &u);
      const std::int32_t meets = intersect(&a, &b, &i);
      const TW_Rect far{50, 50, 60, 60};
      const std::int32_t apart = intersect(&a, &far, &none);
      Log(s, "OBJECTS union %d %d %d %d intersect %d %d %d %d %d apart %d", u.left, u.top, u.right, u.bottom, meets,
          i.left, i.top, i.right, i.bottom, apart);
    }
  }
}

// The host's dialog of 'WINT' 129 (a list and a colour button), its
// context, the colour picker, rectangles and a directory's names; and file
// streams on references whose names and extensions meet in each
// way a full path can be made of them.
void CallDialogEdges(const ModelProbeSettings* s) {
  const auto destroyDirectory = Find<decltype(&TW_DestroyDirectoryRef)>("TW_DestroyDirectoryRef");
  const auto makeDialog = Find<decltype(&TW_MakeDialog)>("TW_MakeDialog");
  const auto destroyDialog = Find<decltype(&TW_DestroyDialog)>("TW_DestroyDialog");
  const auto find = Find<decltype(&TW_FindControlByID)>("TW_FindControlByID");
  const auto insert = Find<decltype(&TW_InsertListItem)>("TW_InsertListItem");
  const auto insertEx = Find<decltype(&TW_InsertListItemEx)>("TW_InsertListItemEx");
  const auto countItems = Find<decltype(&TW_CountListItems)>("TW_CountListItems");
  const auto itemId = Find<decltype(&TW_GetListItemID)>("TW_GetListItemID");
  const auto itemText = Find<decltype(&TW_GetListString)>("TW_GetListString");
  const auto buttonColour = Find<decltype(&TW_GetColorButtonColor)>("TW_GetColorButtonColor");
  const auto makeContext = Find<decltype(&TW_MakeContextForDialog)>("TW_MakeContextForDialog");
  const auto destroyContext = Find<decltype(&TW_DestroyContext)>("TW_DestroyContext");
  const auto metrics = Find<decltype(&TW_GetFontMetrics)>("TW_GetFontMetrics");
  const auto pick = Find<decltype(&TW_PickColor)>("TW_PickColor");
  // Opened before the look-ups are checked. If any is missing, the early return closes it again
  // and skips the rectangle and directory parts below as well.
  const OwnResources own;
  if (!own.found || !destroyDirectory || !makeDialog || !destroyDialog || !find || !insert || !insertEx || !countItems || !itemId || !itemText || !buttonColour ||
      !makeContext || !destroyContext || !metrics || !pick) {
    Log(s, "EDGE dialog missing");
    return;
  }
  TW_Dialog dialog = makeDialog(own.file, 129);
  TW_Control list = find(dialog, 5);
  insert(list, 0, "first");
  // Gives the second item the id 77, which the log then reads back by position 1.
  const std::int32_t ex = insertEx(list, 1, "second", 77, 0, 0, 0);
  char text[16];
  std::memset(text, '#', sizeof text);
  std::int32_t length = sizeof text;
  itemText(list, 0, text, &length);
  Log(s, "EDGE list %d count %d ex %d id %d text %s", list != nullptr, countItems(list), ex, itemId(list, 1), text);
  // Four values of -1 show which components the host filled in.
  std::int32_t rgba[4] = {-1, -1, -1, -1};
  buttonColour(find(dialog, 6), &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
  Log(s, "EDGE colour button %d %d %d %d", rgba[0], rgba[1], rgba[2], rgba[3]);
  TW_Context context = makeContext(dialog);
  std::int32_t ascent = -1, descent = -1, leading = -1;
  metrics(context, &ascent, &descent, &leading);
  // Only the sign is logged, because the ascent itself depends on the font in use.
  Log(s, "EDGE context %d ascent %d", context != nullptr, ascent > 0);
  // The context was made for the dialog, so it goes first.
  destroyContext(context);
  const TW_Color given{1, 2, 3};
  // Shares no value with the given colour, so the log tells apart an output left alone, one set to
  // the given colour and one set to something else.
  TW_Color out{9, 8, 7};
  const std::int32_t picked = pick("Tint", &given, &out);
  Log(s, "EDGE pick %d out %u %u %u", picked, out.blue, out.green, out.red);
  destroyDialog(dialog);

  const auto setRect = Find<decltype(&TW_SetRect)>("TW_SetRect");
  const auto offset = Find<decltype(&TW_OffsetRect)>("TW_OffsetRect");
  const auto makeDirectory = Find<decltype(&TW_MakeDirectoryRef)>("TW_MakeDirectoryRef");
  const auto append = Find<decltype(&TW_AppendDirectoryName)>("TW_AppendDirectoryName");
  const auto names = Find<decltype(&TW_GetNumDirectoryNames)>("TW_GetNumDirectoryNames");
  const auto directoryName = Find<decltype(&TW_GetDirectoryName)>("TW_GetDirectoryName");
  if (setRect && offset) {
    // Worked through: 1, 2, 3, 4 after setting, then 6, -3, 8, -1 once moved by 5 and -5. The -9
    // would show sides that were never set.
    TW_Rect r{-9, -9, -9, -9};
    const bool same = setRect(&r, 1, 2, 3, 4) == &r;
    Log(s, "EDGE set rect %d %d %d %d %d", same, r.left, r.top, r.right, r.bottom);
    offset(&r, 5, -5);
    Log(s, "EDGE offset rect %d %d %d %d", r.left, r.top, r.right, r.bottom);
  }
  if (makeDirectory && append && names && directoryName) {
    TW_DirectoryRef d = makeDirectory();
    // Twenty letters against the 8 bytes offered below, so the name cannot fit and has to be cut.
    append(d, "abcdefghijklmnopqrst");
    char name[10];
    std::memset(name, '#', sizeof name);
    std::int32_t size = 8;
    // The name just appended is the last, hence the count less one. The array has 10 bytes but the
    // host is told of 8, so byte 8 is the first it must leave as '#'.
    directoryName(d, names(d) - 1, name, &size);
    Log(s, "EDGE directory name %s size %d after %c", name, size, name[8]);
    destroyDirectory(d);
  }
}

// Works on real files in the temporary directory and logs how names, extensions and open modes
// behave. It needs all the functions it looks up, and says so in the log when one is missing.
void CallStreamEdges(const ModelProbeSettings* s) {
  const auto temporary = Find<decltype(&TW_GetTemporaryDirectory)>("TW_GetTemporaryDirectory");
  const auto makeFile = Find<decltype(&TW_MakeFileRef)>("TW_MakeFileRef");
  const auto destroyFile = Find<decltype(&TW_DestroyFileRef)>("TW_DestroyFileRef");
  const auto destroyDirectory = Find<decltype(&TW_DestroyDirectoryRef)>("TW_DestroyDirectoryRef");
  const auto open = Find<decltype(&TW_OpenFileStream)>("TW_OpenFileStream");
  const auto close = Find<decltype(&TW_CloseStream)>("TW_CloseStream");
  const auto write8 = Find<decltype(&TW_WriteUInt8)>("TW_WriteUInt8");
  const auto write16 = Find<decltype(&TW_WriteUInt16)>("TW_WriteUInt16");
  const auto write64 = Find<decltype(&TW_WriteFloat64)>("TW_WriteFloat64");
  const auto read8 = Find<decltype(&TW_ReadUInt8)>("TW_ReadUInt8");
  const auto size = Find<decltype(&TW_GetStreamSize)>("TW_GetStreamSize");
  const auto remove = Find<decltype(&TW_DeleteFile)>("TW_DeleteFile");
  if (!temporary || !makeFile || !destroyFile || !destroyDirectory || !open || !close || !write8 || !write16 ||
      !write64 || !read8 || !size || !remove) {
    Log(s, "EDGE streams missing");
    return;
  }
  TW_DirectoryRef folder = temporary();
  char prefix[32];
  // The process id keeps the files of probes running at the same time apart: "model" becomes, say,
  // edge-1234-model.
  std::snprintf(prefix, sizeof prefix, "edge-%d-", static_cast<int>(getpid()));
  // Makes a new reference on each call; whoever asks for it has to destroy it.
  const auto ref = [&](const char* name, const char* extension) {
    char full[64];
    std::snprintf(full, sizeof full, "%s%s", prefix, name);
    return makeFile(folder, full, 0, extension);
  };
  // Whether a file of exactly this name is there (no extension added).
  const auto there = [&](const char* name) {
    // An empty extension leaves the name as given. Looking also deletes: the file is removed after
    // the test, so a second look at the same name finds nothing and no file stays behind.
    TW_FileRef f = ref(name, "");
    TW_Stream in = open(f, 0);
    if (in) close(in);
    remove(f);
    destroyFile(f);
    return in != nullptr;
  };
  // Created by name and extension, found by the full name the path gets.
  const struct {
    // The rows cover a plain name that gets the extension, a name that has it already in capitals,
    // one whose ending merely begins like it, and an empty extension, which must not leave a dot.
    // notFull is the name a wrong rule would produce.
    const char *name, *extension, *full, *notFull;
  } paths[] = {{"model", "prf", "model.prf", "model"},
               {"MODEL.PRF", "prf", "MODEL.PRF", "MODEL.PRF.prf"},
               {"a.prfx", "prf", "a.prfx.prf", "a.prfx"},
               {"plain", "", "plain", "plain."}};
  for (const auto& p : paths) {
    TW_FileRef f = ref(p.name, p.extension);
    TW_Stream out = open(f, 1);
    if (out) close(out);
    // Kept out of the Log call, because argument order is not fixed there and each look deletes
    // what it finds.
    const bool other = there(p.notFull);
    Log(s, "EDGE path %s.%s created %d as %s %d other %d", p.name, p.extension, out != nullptr, p.full,
        there(p.full), other);
    destroyFile(f);
  }
  TW_FileRef f = ref("modes", "dat");
  // These opens must come before mode 1 creates the file: they show that neither reading nor mode
  // 2 makes a missing one.
  const bool missing0 = open(f, 0) == nullptr, missing2 = open(f, 2) == nullptr, mode3 = open(f, 3) == nullptr;
  TW_Stream out = open(f, 1);
  const std::int32_t w16 = write16(out, 0x1234), w64 = write64(out, 1.0);
  close(out);
  TW_Stream in = open(f, 0);
  // Ten bytes for the 2 + 8 written. They are read singly so that the log shows their order:
  // 0x1234 is 12 34 with the high byte first and 34 12 with the low byte first.
  std::uint8_t bytes[10] = {};
  std::int32_t reads = 0;
  // Adds up the ten answers, so a total of 0 is what ten successful reads give.
  for (std::uint8_t& b : bytes) reads += read8(in, &b);
  const std::int32_t inSize = size(in);
  // A write to a stream opened for reading fails as a file-layer error does.
  const std::int32_t readOnlyWrite = write8(in, 1);
  close(in);
  // Mode 2 on a file that now exists; the first byte read shows whether opening it this way kept
  // the contents.
  TW_Stream both = open(f, 2);
  std::uint8_t first = 0;
  const std::int32_t bothRead = read8(both, &first);
  close(both);
  Log(s, "EDGE modes missing %d %d mode 3 %d write %d %d reads %d size %d read-only write %d both %d %x",
      missing0, missing2, mode3, w16, w64, reads, inSize, readOnlyWrite, bothRead, first);
  Log(s, "EDGE bytes %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x", bytes[0], bytes[1], bytes[2], bytes[3],
      bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9]);
  std::uint8_t untouched = 9;
  Log(s, "EDGE null stream %d %d %d %u", read8(nullptr, &untouched), write8(nullptr, 1), size(nullptr), untouched);
  // The file goes before its reference, and the reference before the folder it was made from.
  remove(f);
  destroyFile(f);
  destroyDirectory(folder);
}

// Dispatches one call. It answers 3 for a record too small to hold the header, 2 for a selector it
// does not know, and otherwise the answer the settings hold for that selector, or 0 without
// settings.
std::int32_t Entry(std::uint32_t selector, std::uint32_t size, void* record) {
  if (size < sizeof(PlugInCallHeader)) return 3;
  auto& h = *static_cast<PlugInCallHeader*>(record);
  const ModelProbeSettings* s = Settings(h);
  switch (selector) {
    case kPlugIn_INIT:
    {
      Log(s, "INIT size %d", h.dataSize);
      // Read before Grow, because s points into the block that Grow resizes and must not be used
      // after it.
      const std::int32_t answer = s ? s->answers[0] : 0;
      if (s && s->grow) Grow(h, s);  // the block moves
      return answer;
    }
    case kPlugIn_SETM: {
      auto& r = *static_cast<PlugInSetModelRecord*>(record);
      // Copied, since 'GENM' arrives in a later call with a record of its own. The size is that of
      // the destination, 16 doubles.
      std::memcpy(gPlacement, r.matrix[3], sizeof gPlacement);
      Log(s, "SETM size %d frame %d", h.dataSize, r.frame);
      // Reads matrix k by row and column from its 16 numbers in a row: row 3, column 2 is element
      // 14.
      const auto m = [&r](int k, int row, int column) { return r.matrix[k][4 * row + column]; };
      // Logs single elements from both sides of the diagonal, so a matrix sent in the wrong
      // orientation shows. For a transposed pair, row 0 column 1 of matrix 4 equals row 1 column 0
      // of matrix 3.
      Log(s, "MATS record %u camera %g %g rotation %g %g %g %g placement %g %g %g transposed %g %g %g %g", size,
          m(0, 3, 0), m(0, 0, 1), m(1, 3, 0), m(1, 0, 3), m(1, 3, 3), m(1, 0, 1), m(3, 0, 1), m(3, 1, 0), m(3, 3, 2),
          m(4, 0, 1), m(4, 1, 0), m(4, 3, 2), m(4, 3, 3));
      return s ? s->answers[1] : 0;
    }
    case kPlugIn_GENM: {
      auto& r = *static_cast<PlugInGenerateModelRecord*>(record);
      Log(s, "GENM size %d count %d flags %08x", h.dataSize, r.groupCount, r.flags);
      HostGroupBlock g{};
      // Runs up to and including the count: with 2 groups it asks for 0, 1 and 2. The record is
      // not cleared in between, so after a refused request the logged counts may be those of the
      // one before.
      for (std::int32_t k = 0; k <= r.groupCount; ++k) {
        g.selector = k;
        const std::int32_t answer = Call(h, kHost_GETG, sizeof g, &g);
        Log(s, "GETG %d %d vertices %d faces %d flags %08x", k, answer, g.vertexCount, g.faceCount, g.flags);
      }
      // Host calls first: what they answer must not change the callbacks after them.
      if (s && s->hostCalls) CallHost(s);
      if (s && s->streamCalls) CallStreams(s);
      if (s && s->bulkBytes > 0) CallBulkStream(s);
      if (s && s->hostObjects) CallHostObjects(s);
      // Value 3 does the work of value 1 first and then adds the edge cases.
      if (s && s->hostObjects == 3) {
        CallDialogEdges(s);
        CallStreamEdges(s);
      }
      // Comes last, so the vertices and faces are sent after whatever the host calls did, and the
      // configured answer is returned even if the building failed.
      if (s && s->build) BuildCube(h, s);
      return s ? s->answers[2] : 0;
    }
    case kPlugIn_FINI:
      Log(s, "FINI size %d", h.dataSize);
      return s ? s->answers[3] : 0;
    case kPlugIn_DESC: {
      auto& d = *static_cast<PlugInDescRecord*>(record);
      // Knows a text for code 13 alone; for other codes the 2 tells the host that there is none.
      if (d.code != 13) return 2;
      static const char kText[] = "probe failure 13";
      // A length byte followed by the characters, without a closing zero: sizeof counts the zero
      // and gives 17, so 16 is stored and 16 bytes are copied.
      d.text[0] = sizeof kText - 1;
      std::memcpy(d.text + 1, kText, sizeof kText - 1);
      return 0;
    }
    default:
      return 2;
  }
}

}  // namespace

// The label exports the function under the symbol "main" while C++ knows it by another name, which
// avoids the language's special rules for main. Default visibility keeps the symbol findable in
// the library even when others are hidden.
extern "C" __attribute__((visibility("default"))) std::int32_t ProbeEntry(std::uint32_t s, std::uint32_t n, void* r)
    __asm__("main");
// Takes over the label and the linkage of the declaration above, which therefore has to stay in
// front of it.
std::int32_t ProbeEntry(std::uint32_t s, std::uint32_t n, void* r) { return Entry(s, n, r); }
