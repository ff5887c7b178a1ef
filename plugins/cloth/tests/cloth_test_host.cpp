/*
 * Plays the host to a plug-in running in the test process. CallRecord makes its TestHost current,
 * fills the call header and enters Main; requests that come back through Callback are answered
 * from that host's fields, and what they did is counted or recorded there for the test to read.
 * The TW_ file, stream and directory functions work on globals instead, so their state outlives a
 * single host. The builders at the end make small meshes whose faces use the same one-based vertex
 * numbers that Callback accepts.
 */
#include "plugins/cloth/tests/cloth_test_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "plugins/abi/host_api.h"
#include "plugins/kit/plugin_shell.h"

TestHost* TestHost::current = nullptr;

namespace {

int gResourceOpens = 0;

TestHost::Instance* InstanceOf(void* refcon) { return static_cast<TestHost::Instance*>(refcon); }

// Searches children alone, so the id in ownGroup is found only if a child carries it too. Null
// makes the vertex, face and weight map requests return -1.
const TestGroup* GroupById(TestHost& host, PlugInObjectId id) {
  for (const TestGroup& g : host.children)
    if (g.id == id) return &g;
  return nullptr;
}

// Writes a length byte and then the characters, with no terminator: "Cube" becomes 4, C, u, b, e.
// The text must be at most 255 bytes and fit the target field.
void SetCounted(std::uint8_t* counted, const std::string& text) {
  counted[0] = std::uint8_t(text.size());
  std::memcpy(counted + 1, text.data(), text.size());
}

std::int32_t Callback(std::uint32_t code, std::uint32_t, void* block) {
  TestHost& host = *TestHost::current;
  // Counted before anything can answer or refuse, so overridden and failed requests are included,
  // and refuseMmalAt below compares against a count that already holds this request.
  ++host.calls[code];
  // A test's own answer replaces the built-in one entirely; none of the bookkeeping below runs for
  // that code.
  if (const auto answer = host.answers.find(code); answer != host.answers.end()) return answer->second(block);
  switch (code) {
    case kHost_CREA:
      static_cast<HostCreatorBlock*>(block)->kind = host.kind;
      return 0;
    case kHost_MMAL: {
      auto* b = static_cast<HostMemAllocBlock*>(block);
      // refuseMmalAt is one-based and lasting: 3 lets two requests through and refuses the third
      // and all later ones, while 0 turns it off. Refused requests do not enter the allocation
      // totals.
      if (host.refuseMmal || (host.refuseMmalAt > 0 && host.calls[code] >= host.refuseMmalAt)) return -108;
      ++host.allocations;
      host.allocatedBytes += b->size;
      if (b->size > host.largestAllocation) host.largestAllocation = b->size;
      // Requests above 2 GiB fail with 1, but after the totals are updated, so a test can still
      // read the size that was asked for.
      if (b->size > (std::int64_t(1) << 31)) return 1;
      b->block = std::malloc(std::size_t(b->size));
      // Maps address to size; kHost_MFRE erases the entry, so what stays in live has not been
      // given back.
      host.live[b->block] = b->size;
      return 0;
    }
    case kHost_MFRE: {
      auto* b = static_cast<HostMemFreeBlock*>(block);
      ++host.frees;
      host.live.erase(b->block);
      std::free(b->block);
      b->block = nullptr;
      return 0;
    }
    case kHost_ALOC: {
      if (host.refuseAloc) return -108;
      auto* b = static_cast<HostAllocBlock*>(block);
      TestHost::Instance& instance = *InstanceOf(b->refcon);
      // Resizing may move the storage, so the new address goes back in the block. With hasData
      // set, CallRecord passes the same data to later calls on this instance.
      instance.data.resize(std::size_t(b->dataSize));
      instance.hasData = true;
      b->data = instance.data.data();
      return 0;
    }
    case kHost_GETG: {
      auto* b = static_cast<HostGroupBlock*>(block);
      // Selector 0 asks for the plug-in's own group and fills in just the id; 1 and up number the
      // children.
      if (b->selector == 0) {
        b->group = host.ownGroup;
        return host.ownGroup ? 0 : -1;
      }
      if (b->selector < 1 || b->selector > std::int32_t(host.children.size())) return -1;
      const TestGroup& g = host.children[std::size_t(b->selector - 1)];
      b->group = g.id;
      b->flags = g.flags;
      b->vertexCount = std::int32_t(g.vertices.size());
      b->faceCount = std::int32_t(g.faces.size());
      // Indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, so all three become the
      // identity.
      for (int i = 0; i < 16; ++i) b->placement[i] = b->normalRotation[i] = b->placementAgain[i] = i % 5 == 0;
      return 0;
    }
    case kHost_GETV: {
      auto* b = static_cast<HostVertexBlock*>(block);
      const TestGroup* g = GroupById(host, b->group);
      if (!g || b->number < 1 || b->number > std::int32_t(g->vertices.size())) return -1;
      const TestVertex& v = g->vertices[std::size_t(b->number - 1)];
      std::memcpy(b->position, v.position, sizeof v.position);
      std::memcpy(b->normal, v.normal, sizeof v.normal);
      // positionAgain carries the vertex's blur array, not a second copy of position.
      std::memcpy(b->positionAgain, v.blur, sizeof v.blur);
      std::memcpy(b->texture, v.texture, sizeof v.texture);
      std::memcpy(b->colour, v.colour, 4);
      return 0;
    }
    case kHost_GETF: {
      auto* b = static_cast<HostFaceBlock*>(block);
      const TestGroup* g = GroupById(host, b->group);
      if (!g || b->number < 1 || b->number > std::int32_t(g->faces.size())) return -1;
      const TestFace& f = g->faces[std::size_t(b->number - 1)];
      b->vertexCount = f.count;
      std::memcpy(b->index, f.index, sizeof f.index);
      std::memcpy(b->colour, f.colour, 4);
      return 0;
    }
    case kHost_GETW: {
      auto* b = static_cast<HostWeightMapBlock*>(block);
      const TestGroup* g = GroupById(host, b->group);
      if (!g || b->number < 1 || b->number > std::int32_t(g->weightMaps.size())) return -1;
      // Hands out the host's own bytes, not a copy; the pointer holds until that weight map is
      // resized or destroyed.
      b->data = g->weightMaps[std::size_t(b->number - 1)].data();
      return 0;
    }
    case kHost_UOBJ: {
      auto* b = static_cast<HostObjectBlock*>(block);
      // Selector -1 asks how many objects there are, and the count comes back in index.
      if (b->selector == -1) {
        b->object.index = std::int32_t(host.objects.size());
        return 0;
      }
      // Tested after the count query and before the range, so a listing can be made to break off
      // midway while the count still succeeds.
      if (b->selector == host.failUobjAt) return -5;
      if (b->selector < 1 || b->selector > std::int32_t(host.objects.size())) return -1;
      const TestObject& o = host.objects[std::size_t(b->selector - 1)];
      b->object.id = o.id;
      b->object.kind = o.kind;
      SetCounted(b->object.name, o.name);
      b->object.index = b->selector;
      b->object.parent = o.parent;
      b->object.flags = o.flags;
      return 0;
    }
    case kHost_ADDV: {
      auto* b = static_cast<HostAddVertexBlock*>(block);
      // The block is stored before index is written, so the record shows what the plug-in sent.
      // The index returned is one-based: the first vertex gets 1.
      host.addedVertices.push_back(*b);
      b->index = std::int32_t(host.addedVertices.size());
      return 0;
    }
    case kHost_ADDF:
      host.addedFaces.push_back(*static_cast<HostAddFaceBlock*>(block));
      return 0;
    case kHost_GLNK:
      return -1;
    case kHost_RSET:
      if (host.onReset) {
        // The function is copied out and the member cleared before the call, so a reset request
        // made from inside f does not run it again.
        const std::function<void()> f = host.onReset;
        host.onReset = nullptr;
        f();
      }
      return 0;
    case kHost_TOBJ: {
      auto* b = static_cast<HostObjectMatrixBlock*>(block);
      const auto it = host.objectTransforms.find(b->object);
      // An object without a transform returns 1 and leaves the matrix untouched.
      if (it == host.objectTransforms.end()) return 1;
      std::memcpy(b->matrix, it->second.data(), sizeof b->matrix);
      return 0;
    }
    default:
      // Codes with no case succeed and leave the block untouched; they still show in calls.
      return 0;
  }
}

}  // namespace

TestHost::TestHost() { current = this; }

// References from NewInstance end here, and no host is current until another is constructed or
// makes a call.
TestHost::~TestHost() {
  for (Instance* i : instances) delete i;
  current = nullptr;
}

TestHost::Instance& TestHost::NewInstance() {
  // Instances are allocated one by one, so a reference handed out earlier stays valid as the list
  // grows.
  instances.push_back(new Instance);
  return *instances.back();
}

// The record must begin with a PlugInCallHeader. An instance that has received no data yet gets a
// null pointer and size 0.
std::int32_t TestHost::CallRecord(Instance& instance, std::uint32_t selector, void* record, std::uint32_t size) {
  current = this;
  auto* header = static_cast<PlugInCallHeader*>(record);
  header->data = instance.hasData ? instance.data.data() : nullptr;
  header->dataSize = instance.hasData ? std::int32_t(instance.data.size()) : 0;
  header->callback = Callback;
  header->refcon = &instance;
  return Main(selector, size, record);
}

std::int32_t TestHost::Call(Instance& instance, std::uint32_t selector) {
  // The record is zeroed and new for each call, so only the instance's data carries over. A test
  // that wants to set or read record fields uses CallRecord with its own.
  std::vector<std::uint8_t> record(4096);
  std::uint32_t size = sizeof(PlugInPlainRecord);
  if (selector == kPlugIn_GENM) size = sizeof(PlugInGenerateModelRecord);
  if (selector == kPlugIn_ICHN) size = sizeof(PlugInChannelsRecord);
  if (selector == kPlugIn_LCHN) size = sizeof(PlugInLoadChannelsRecord);
  return CallRecord(instance, selector, record.data(), size);
}

// Runs f from within a live plug-in call, at the first reset request after INIT has returned. With
// ownGroup at 0 meanwhile, a request for the plug-in's own group returns -1; the old value is put
// back at the end.
void RunInCall(TestHost& host, const std::function<void()>& f) {
  const PlugInObjectId own = host.ownGroup;
  host.ownGroup = 0;
  TestHost::Instance& instance = host.NewInstance();
  host.Call(instance, kPlugIn_INIT);
  host.onReset = f;
  host.Call(instance, kPlugIn_INTF);
  host.Call(instance, kPlugIn_FINI);
  host.ownGroup = own;
}

int TestResourceOpens() { return gResourceOpens; }

// ---------------------------------------------------------------- host API doubles

namespace {
// Home has no path (its names stay in one folder of memory); a made
// directory names a real folder, whose files the host deletes on disk too.
struct TestDirectory {
  std::string path;
};
TestDirectory gHome;
// Handles are addresses of list elements, which stay put as the list grows. Destroying a directory
// lowers the live count but leaves its element in place.
std::list<TestDirectory> gDirectories;
int gLiveDirectories = 0;
struct TestFileRef {
  std::string name, folder;
};
std::list<TestFileRef> gFileRefs;
struct TestStream {
  // Points into the TestFiles map, whose values keep their address when other files are added;
  // erasing this file ends it.
  std::vector<std::uint8_t>* bytes;
  std::int32_t position;
  bool open;
};
// Closed streams keep their slot, so a handle is not reused and StreamOf returns null for it.
std::vector<TestStream> gStreams;  // handle n is element n - 1
int gOpenStreams = 0;
// Bytes that may still be written over all streams; a negative value means no limit.
std::int64_t gFileWriteBudget = -1;
TestStream* StreamOf(TW_Stream stream) {
  const auto n = reinterpret_cast<std::uintptr_t>(stream);
  if (n == 0 || n > gStreams.size() || !gStreams[n - 1].open) return nullptr;
  return &gStreams[n - 1];
}
}  // namespace

std::map<std::string, std::vector<std::uint8_t>>& TestFiles() {
  // One table for the whole process, keyed by name alone: equal names in different directories
  // share their bytes.
  static std::map<std::string, std::vector<std::uint8_t>> files;
  return files;
}
int TestOpenStreams() { return gOpenStreams; }
int TestLiveDirectories() { return gLiveDirectories; }
void SetTestFileWriteBudget(std::int64_t bytes) { gFileWriteBudget = bytes; }

extern "C" {
TW_DirectoryRef TW_GetHomeDirectory(void) { return reinterpret_cast<TW_DirectoryRef>(&gHome); }
TW_DirectoryRef TW_MakeDirectoryRef(void) {
  gDirectories.push_back(TestDirectory{});
  ++gLiveDirectories;
  return reinterpret_cast<TW_DirectoryRef>(&gDirectories.back());
}
void TW_DestroyDirectoryRef(TW_DirectoryRef directory) {
  auto* d = reinterpret_cast<TestDirectory*>(directory);
  if (d && d != &gHome) --gLiveDirectories;
}
TW_FileRef TW_MakeFileRef(TW_DirectoryRef directory, const char* name, uint32_t, const char*) {
  const auto* d = reinterpret_cast<const TestDirectory*>(directory);
  gFileRefs.push_back(TestFileRef{name ? name : "", d ? d->path : ""});
  return reinterpret_cast<TW_FileRef>(&gFileRefs.back());
}
int32_t TW_DeleteFile(TW_FileRef file) {
  const auto& f = *reinterpret_cast<const TestFileRef*>(file);
  // Both places are tried before the result is judged, so a file held in memory and on disk loses
  // both copies. Finding either one counts as success.
  const bool held = TestFiles().erase(f.name) > 0;
  const bool onDisk = !f.folder.empty() && ::unlink((f.folder + "/" + f.name).c_str()) == 0;
  return held || onDisk ? 0 : -1;
}
void TW_DestroyFileRef(TW_FileRef) {}

// Streams over the named byte vectors; mode 0 reads an existing file, 1
// writes it anew, 2 reads and writes (made when missing).
TW_Stream TW_OpenFileStream(TW_FileRef file, int32_t mode) {
  const std::string& name = reinterpret_cast<const TestFileRef*>(file)->name;
  auto& files = TestFiles();
  // Has to come before files[name] below, which would create the missing file.
  if (mode == 0 && !files.count(name)) return nullptr;
  if (mode == 1) files[name].clear();
  // Mode 2 gets here with its old bytes kept, or with an empty file just made by files[name]. The
  // position starts at 0 in all modes.
  gStreams.push_back(TestStream{&files[name], 0, true});
  ++gOpenStreams;
  return reinterpret_cast<TW_Stream>(gStreams.size());
}
void TW_CloseStream(TW_Stream stream) {
  if (TestStream* s = StreamOf(stream)) {
    s->open = false;
    --gOpenStreams;
  }
}
int32_t TW_SetStreamPosition(TW_Stream stream, int32_t position) {
  TestStream* s = StreamOf(stream);
  // A position equal to the size is allowed, since that is where appending starts.
  if (!s || position < 0 || std::size_t(position) > s->bytes->size()) return -1;
  s->position = position;
  return 0;
}
int32_t TW_GetStreamPosition(TW_Stream stream) {
  TestStream* s = StreamOf(stream);
  return s ? s->position : -1;
}
int32_t TW_GetStreamSize(TW_Stream stream) {
  TestStream* s = StreamOf(stream);
  return s ? int32_t(s->bytes->size()) : -1;
}
int32_t TW_ReadStream(TW_Stream stream, void* buffer, int32_t* count) {
  TestStream* s = StreamOf(stream);
  if (!s || *count < 0) return -1;
  // A short read succeeds: with 10 bytes, position 8 and a count of 5, it delivers 2, sets count
  // to 2 and returns 0. At the end of the file the count is 0, still without an error.
  const int32_t n = std::min<int32_t>(*count, int32_t(s->bytes->size()) - s->position);
  std::memcpy(buffer, s->bytes->data() + s->position, std::size_t(n));
  s->position += n;
  *count = n;
  return 0;
}
int32_t TW_WriteStream(TW_Stream stream, const void* buffer, int32_t* count) {
  TestStream* s = StreamOf(stream);
  if (!s || *count < 0) return -1;
  // A write over the budget is refused whole and costs nothing: from 10, a write of 6 leaves 4, a
  // write of 5 then fails, and a write of 4 still succeeds.
  if (gFileWriteBudget >= 0 && *count > gFileWriteBudget) {
    *count = 0;
    return -1;
  }
  if (gFileWriteBudget >= 0) gFileWriteBudget -= *count;
  const std::size_t end = std::size_t(s->position) + std::size_t(*count);
  // Writing inside the file overwrites in place; the file grows only when the write runs past its
  // end.
  if (s->bytes->size() < end) s->bytes->resize(end);
  std::memcpy(s->bytes->data() + s->position, buffer, std::size_t(*count));
  s->position = int32_t(end);
  return 0;
}
TW_ResourceFileRef TW_OpenResourceFile(TW_FileRef) {
  ++gResourceOpens;
  // Any non-null address will do as the handle, because nothing here reads through it.
  return reinterpret_cast<TW_ResourceFileRef>(&gHome);
}
void TW_CloseResourceFile(TW_ResourceFileRef) {}
int32_t TW_AppendDirectoryName(TW_DirectoryRef directory, const char* name) {
  auto* d = reinterpret_cast<TestDirectory*>(directory);
  if (!d || d == &gHome || !name) return -1;
  // Adds a separator only where one is needed: "/tmp" and "/tmp/" both become "/tmp/a". An empty
  // path takes the name as it is.
  if (!d->path.empty() && d->path.back() != '/') d->path += '/';
  d->path += name;
  return 0;
}
// Sizes count the terminating zero.
int32_t TW_GetDirectoryPathNameSize(TW_DirectoryRef directory) {
  const auto* d = reinterpret_cast<const TestDirectory*>(directory);
  return d && !d->path.empty() ? int32_t(d->path.size() + 1) : 0;
}
void TW_GetDirectoryPathName(TW_DirectoryRef directory, char* buffer, int32_t* length) {
  const auto* d = reinterpret_cast<const TestDirectory*>(directory);
  const int32_t n = d ? int32_t(d->path.size()) : 0;
  // Length includes the terminator both ways. A buffer that is too small gets nothing, not a
  // shortened path, and length becomes 0.
  if (n == 0 || *length < n + 1) {
    *length = 0;
    return;
  }
  std::memcpy(buffer, d->path.c_str(), std::size_t(n) + 1);
  *length = n + 1;
}
int32_t TW_CreateDirectory(TW_DirectoryRef directory) {
  const auto* d = reinterpret_cast<const TestDirectory*>(directory);
  if (!d || d->path.empty()) return -1;
  // Makes the parents first, one prefix per round: "/a/b" gives "/a" and then "/a/b". Starting at
  // 1 skips a leading slash, and prefixes that exist are passed over.
  for (std::size_t at = 1; at != std::string::npos; at = d->path.find('/', at + 1)) {
    const std::string part = d->path.substr(0, d->path.find('/', at + 1));
    struct stat st {};
    if (::stat(part.c_str(), &st) != 0 && ::mkdir(part.c_str(), 0755) != 0) return -1;
  }
  return 0;
}
}

// ---------------------------------------------------------------- fixtures

TestGroup CubeGroup(PlugInObjectId id) {
  // A unit cube of 24 vertices, four per face with none shared, so that each corner can carry its
  // own face's normal and texture position.
  TestGroup g;
  g.id = id;
  g.flags = kGenerateNormals | kGenerateTexture;
  // Each face: its normal axis and sign, four corners counter-clockwise seen from outside.
  struct Face {
    double n[3];
    int c[4][3];
  } faces[6] = {{{0, 0, 1}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
                {{0, 0, -1}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
                {{1, 0, 0}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}},
                {{-1, 0, 0}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}},
                {{0, 1, 0}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
                {{0, -1, 0}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}}};
  const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const Face& f : faces) {
    TestFace face;
    face.count = 4;
    for (int k = 0; k < 4; ++k) {
      TestVertex v;
      for (int a = 0; a < 3; ++a) {
        v.position[a] = f.c[k][a];
        v.normal[a] = f.n[a];
      }
      v.texture[0] = uv[k][0];
      v.texture[1] = uv[k][1];
      g.vertices.push_back(v);
      // Taken after the push, the size is the one-based number of the new vertex: the first face
      // gets 1 to 4, the second 5 to 8.
      face.index[k] = std::int32_t(g.vertices.size());
    }
    g.faces.push_back(face);
  }
  return g;
}

TestGroup GridGroup(PlugInObjectId id, int n) {
  // A flat sheet of n by n points in x and z with (n - 1) squared quads. n must be at least 2,
  // because the weights divide by n - 1.
  TestGroup g;
  g.id = id;
  g.weightMaps.resize(2);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      TestVertex v;
      v.position[0] = x;
      v.position[2] = y;
      g.vertices.push_back(v);
      // Map 0 rises along x and map 1 along z, from 0 to 255 in whole numbers: for n = 3 the steps
      // are 0, 127 and 255.
      g.weightMaps[0].push_back(std::uint8_t((x * 255) / (n - 1)));
      g.weightMaps[1].push_back(std::uint8_t((y * 255) / (n - 1)));
    }
  for (int y = 0; y + 1 < n; ++y)
    for (int x = 0; x + 1 < n; ++x) {
      TestFace f;
      f.count = 4;
      // The one-based number of the quad's first corner: for n = 3, x = 1 and y = 1 it is 5, and
      // the quad is 5, 6, 9, 8.
      const std::int32_t a = y * n + x + 1;
      f.index[0] = a;
      f.index[1] = a + 1;
      f.index[2] = a + n + 1;
      f.index[3] = a + n;
      g.faces.push_back(f);
    }
  return g;
}

TestGroup MixedGroup(PlugInObjectId id) {
  TestGroup g;
  g.id = id;
  for (int i = 0; i < 8; ++i) {
    TestVertex v;
    v.position[0] = i % 4;
    v.position[1] = i / 4;
    // Lifts vertex 4 out of the plane of the other seven, so the quad 3, 4, 8, 7 below is not
    // flat.
    v.position[2] = i == 3 ? 1 : 0;
    g.vertices.push_back(v);
  }
  TestFace point, line, triangle, quad;
  point.count = 1;
  point.index[0] = 1;
  line.count = 2;
  line.index[0] = 1, line.index[1] = 2;
  triangle.count = 3;
  triangle.index[0] = 1, triangle.index[1] = 2, triangle.index[2] = 5;
  quad.count = 4;
  quad.index[0] = 3, quad.index[1] = 4, quad.index[2] = 8, quad.index[3] = 7;
  // In this order a face's one-based number equals its vertex count, from 1 for the point to 4 for
  // the quad.
  g.faces = {point, line, triangle, quad};
  return g;
}
