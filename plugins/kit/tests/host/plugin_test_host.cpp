/*
 * Plays the host for one plug-in library: it loads the library, calls its entry with filled
 * records and answers what the plug-in asks for during those calls. Call makes this object the
 * current host, the plug-in's requests arrive at a free function, and that passes them to the
 * current host's Answer. Answer checks, records and counts each request, lets refusals and then a
 * derived class step in, and only then gives the standard reply. Meshes, channel values and memory
 * blocks gathered this way stay in the object for the test to inspect.
 */
#include "plugins/kit/tests/host/plugin_test_host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace plugin_test {

namespace {

// The host that receives callbacks: the newest one built, or the one that last made a call.
PlugInTestHost* gHost = nullptr;
PlugInTestHost* gCalling = nullptr;  // the host whose call runs, innermost

// The entry takes a plain function pointer, so the host is found through gHost rather than through
// the block. With no host alive the answer is 3.
std::int32_t HostCallback(std::uint32_t code, std::uint32_t size, void* block) {
  return gHost ? gHost->Answer(code, size, block) : 3;
}

// The block sizes of the 64-bit records.
std::uint32_t ExpectedSize(std::uint32_t code) {
  // A code not listed gives 0, so Answer's size check reports it unless its block is empty.
  switch (code) {
    case kHost_ALOC: return sizeof(HostAllocBlock);
    case kHost_CREA: return sizeof(HostCreatorBlock);
    case kHost_ADDG: return sizeof(HostGeometryFlagsBlock);
    case kHost_ADDV: return sizeof(HostAddVertexBlock);
    case kHost_ADDF: return sizeof(HostAddFaceBlock);
    case kHost_MMAL: return sizeof(HostMemAllocBlock);
    case kHost_MFRE: return sizeof(HostMemFreeBlock);
    case kHost_SNAM: return sizeof(HostObjectNameBlock);
    case kHost_ACHN: return sizeof(HostAddChannelBlock);
    case kHost_GCHN:
    case kHost_SCHN: return sizeof(HostChannelValueBlock);
    case kHost_RSET: return sizeof(HostResetBlock);
    case kHost_CFIG: return sizeof(HostConfigBlock);
    case kHost_STAT: return sizeof(HostStatusBlock);
    case kHost_GETG: return sizeof(HostGroupBlock);
    case kHost_GETV: return sizeof(HostVertexBlock);
    case kHost_GETF: return sizeof(HostFaceBlock);
    case kHost_UOBJ: return sizeof(HostObjectBlock);
    case kHost_GARV: return sizeof(HostVertexArrayBlock);
    case kHost_TOBJ: return sizeof(HostObjectMatrixBlock);
    case kHost_GLNK: return sizeof(HostRecordBlock);
    case kHost_SLNK: return sizeof(HostSetLinkBlock);
    case kHost_DELG: return sizeof(HostGeneratedGroupBlock);
    case kHost_GCHI: return sizeof(HostChannelInfoBlock);
    default: return 0;
  }
}

// GETG hands this out, and GETV and GETF accept no other group.
constexpr PlugInObjectId kChildGroup = 0x5151;

// The bytes a channel value of the type takes.
std::size_t ValueBytes(std::uint32_t type) {
  if (type == kValueBOOL) return 1;
  if (type == kValueSINT || type == kValueUINT) return 4;
  if (type == kValueCORD) return 3 * sizeof(double);
  if (type == kValueCRGB || type == kValueCHSV) return 3 * sizeof(std::uint16_t);
  if (type == kValueARGB || type == kValueAHSV) return 4 * sizeof(std::uint16_t);
  return sizeof(double);
}

}  // namespace

// Failed expectations do not stop the test: without a library or an entry main_ stays null and
// Call answers -1. RTLD_NOW makes a library with an unresolved function fail here rather than in
// the middle of a call.
PlugInTestHost::PlugInTestHost(const char* plugin) {
  library_ = dlopen(plugin, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(library_, nullptr) << dlerror();
  if (library_) main_ = reinterpret_cast<PlugInEntryProc>(dlsym(library_, "Main"));
  EXPECT_NE(main_, nullptr);
  gHost = this;
}

PlugInTestHost::~PlugInTestHost() {
  // What is left here are the blocks the plug-in never gave back.
  for (void* b : blocks_) std::free(b);
  // A newer host may have taken over; only this host's own registration is withdrawn.
  if (gHost == this) gHost = nullptr;
  // The module stays loaded: its state is per library, which the tests
  // re-initialise with 'INIT'.
}

// The record must begin with the header. Filling is repeated for each call because an ALOC may
// have resized the vectors and moved their storage.
void PlugInTestHost::FillHeader(void* record) {
  auto* h = static_cast<PlugInCallHeader*>(record);
  h->data = dataPresent ? data.data() : nullptr;
  h->dataSize = dataPresent ? std::int32_t(data.size()) : 0;
  h->dataSizeHigh = 0;
  h->secondData = secondPresent ? second.data() : nullptr;
  h->secondSize = secondPresent ? std::int32_t(second.size()) : 0;
  h->secondSizeHigh = 0;
  h->callback = HostCallback;
  h->refcon = this;
}

std::int32_t PlugInTestHost::Call(std::uint32_t selector, void* record, std::uint32_t size) {
  // A call of this host's nested in another's (a dialog of one instance
  // open over another's) answers its callbacks here until it returns; the
  // outer call's then go to its host again.
  PlugInTestHost* const outer = gCalling;
  // If A's call leads to a call on B, callbacks go to B until it returns and then to A again.
  // After an outermost call gHost stays on this host.
  gHost = gCalling = this;
  const std::int32_t answer = main_ ? main_(selector, size, record) : -1;
  gCalling = outer;
  if (outer) gHost = outer;
  return answer;
}

std::int32_t PlugInTestHost::Init() {
  PlugInPlainRecord init{};
  return Call(kPlugIn_INIT, init);
}

// Matrices, when given, must be six of 16 doubles. Frame 45 gives time 1.5.
std::int32_t PlugInTestHost::SetModel(std::int32_t frame, const double (*matrices)[16]) {
  PlugInSetModelRecord setm{};
  setm.frame = frame;
  setm.time = frame / 30.0;
  setm.frameDuration = 1 / 30.0;
  // Elements 0, 5, 10 and 15 are the diagonal, hence i % 5.
  for (int k = 0; k < 6; ++k)
    for (int i = 0; i < 16; ++i) setm.matrix[k][i] = matrices ? matrices[k][i] : i % 5 == 0 ? 1.0 : 0.0;
  return Call(kPlugIn_SETM, setm);
}

std::int32_t PlugInTestHost::Generate(std::int32_t groupCount, std::uint32_t flags) {
  vertices.clear();
  faces.clear();
  PlugInGenerateModelRecord genm{};
  genm.groupCount = groupCount;
  genm.flags = flags;
  return Call(kPlugIn_GENM, genm);
}

// Turns a vertex number back into an index. With step 3 and two vertices, 6 gives 1, 7 is no
// multiple and gives -1, and 9 would be index 2, past the end, so -1.
int PlugInTestHost::VertexOf(std::int32_t number) const {
  if (vertexStep <= 0 || number <= 0 || number % vertexStep != 0) return -1;
  const std::int32_t at = number / vertexStep - 1;
  const std::int32_t known = countGeometryOnly ? countedVertices : std::int32_t(vertices.size());
  return at < known ? at : -1;
}

// Refused calls count too, and so does geometry that is counted but not recorded.
int PlugInTestHost::Count(std::uint32_t code) const {
  const auto it = seen_.find(code);
  return it == seen_.end() ? 0 : it->second;
}

std::vector<std::uint32_t> PlugInTestHost::Codes() const {
  std::vector<std::uint32_t> codes;
  for (const RecordedCall& c : calls) codes.push_back(c.code);
  return codes;
}

// The per-code counts restart, so refusals by position and new channel ids begin again from the
// first call. Kept meshes, channel values and memory blocks remain.
void PlugInTestHost::ClearRecords() {
  calls.clear();
  seen_.clear();
  countedVertices = 0;
}

// The order matters: a request is recorded and counted before it can be refused, so tests see
// refused requests as well.
std::int32_t PlugInTestHost::Answer(std::uint32_t code, std::uint32_t size, void* block) {
  EXPECT_EQ(size, ExpectedSize(code)) << "block size of " << std::hex << code;
  void* refcon;
  // Relies on each block starting with the reference value; the bytes are copied out because the
  // block's type is not known yet.
  std::memcpy(&refcon, block, sizeof refcon);
  EXPECT_EQ(refcon, this);
  const bool geometry = code == kHost_ADDV || code == kHost_ADDF;
  // Copied before any answer is written, so the record shows what the plug-in sent, not what it
  // got back.
  if (!countGeometryOnly || !geometry)
    calls.push_back({code, std::vector<unsigned char>(static_cast<unsigned char*>(block),
                                                      static_cast<unsigned char*>(block) + size)});
  // Per code, from 1: a refusal with nth 3 hits only the third call of its code, counting refused
  // ones.
  const int nth = ++seen_[code];
  for (const Refusal& r : refusals)
    if (r.code == code && (r.nth == 0 || r.nth == nth)) return r.answer;
  if (std::int32_t answer = 0; AnswerMore(code, block, answer)) return answer;
  switch (code) {
    case kHost_ALOC: {
      // Resized as the program does: what the block held stays.
      auto* b = static_cast<HostAllocBlock*>(block);
      if (b->dataSize < 0 || b->secondSize < 0) return 3;
      // A block already of the asked size is left alone and its address in the request is not
      // rewritten. A change of size keeps the old bytes up to the smaller size and zeroes added
      // ones.
      if (!dataPresent || b->dataSize != std::int32_t(data.size())) {
        data.resize(std::size_t(b->dataSize));
        dataPresent = true;
        b->data = data.data();
      }
      if (!secondPresent || b->secondSize != std::int32_t(second.size())) {
        second.resize(std::size_t(b->secondSize));
        secondPresent = true;
        b->secondData = second.data();
      }
      return 0;
    }
    case kHost_CREA: static_cast<HostCreatorBlock*>(block)->kind = hostKind; return 0;
    case kHost_ADDG:
      ++groups;
      groupFlags = static_cast<HostGeometryFlagsBlock*>(block)->flags;
      return 0;
    case kHost_ADDV: {
      auto* b = static_cast<HostAddVertexBlock*>(block);
      if (countGeometryOnly) {
        // Numbers run as if the vertices were kept, so face checks through VertexOf still work.
        b->index = vertexStep * ++countedVertices;
        return 0;
      }
      MeshVertex v{};
      std::memcpy(v.position, b->position, sizeof v.position);
      std::memcpy(v.normal, b->normal, sizeof v.normal);
      std::memcpy(v.positionAgain, b->positionAgain, sizeof v.positionAgain);
      std::memcpy(v.texture, b->texture, sizeof v.texture);
      std::memcpy(&v.colour, b->colour, 4);
      vertices.push_back(v);
      // Taken after the push, so the first vertex gets vertexStep itself; with step 4 the third
      // gets 12.
      b->index = vertexStep * std::int32_t(vertices.size());
      vertices.back().number = b->index;
      return 0;
    }
    case kHost_ADDF: {
      auto* b = static_cast<HostAddFaceBlock*>(block);
      if (b->vertexCount < 1 || b->vertexCount > 4) return 3;
      MeshFace f{};
      f.count = b->vertexCount;
      std::memcpy(f.index, b->index, sizeof f.index);
      std::memcpy(&f.colour, b->colour, 4);
      // Only the corners in use are checked, so a triangle's fourth index may hold anything. One
      // unknown corner refuses the face before it is stored.
      for (int i = 0; i < f.count; ++i)
        if (VertexOf(f.index[i]) < 0) return 3;
      if (!countGeometryOnly) faces.push_back(f);
      return 0;
    }
    case kHost_MMAL:
    case kHost_MFRE: return AnswerMemory(code, block);
    case kHost_ACHN: {
      auto* b = static_cast<HostAddChannelBlock*>(block);
      // Folders ('LABL', 'LEND') carry no value.
      if (const auto* value = static_cast<const unsigned char*>(b->defaultValue))
        declaredValues[b->tag].assign(value, value + 8);
      // nth includes refused calls: if the second declaration is refused, the third still gets
      // 1003.
      b->newId = 1000 + nth;
      return 0;
    }
    case kHost_SCHN: {
      auto* b = static_cast<HostChannelValueBlock*>(block);
      // As many bytes as the type holds (a whole number is 4), kept in at
      // least 8 for the readers of doubles.
      const auto* value = static_cast<const unsigned char*>(b->value);
      const std::size_t size = ValueBytes(b->type);
      std::vector<unsigned char>& kept = channelValues[b->channel];
      // A BOOL is kept as its byte and seven zeros, a CORD as all 24 bytes. A null value stores
      // zeros.
      kept.assign(std::max<std::size_t>(size, 8), 0);
      if (value) std::copy(value, value + size, kept.begin());
      return 0;
    }
    case kHost_GCHN: {
      auto* b = static_cast<HostChannelValueBlock*>(block);
      auto it = channelValues.find(b->channel);
      if (it == channelValues.end()) return kHostNoSuchChannelErr;
      // The plug-in gets the address of the stored bytes, not a copy; a later SCHN on the same
      // channel changes or moves them.
      b->value = it->second.data();
      return 0;
    }
    case kHost_GETG:
    case kHost_GETV:
    case kHost_GETF: return AnswerChild(code, block);
    default: return 0;
  }
}

// The base class claims no code, so each one goes on to the shared answers.
bool PlugInTestHost::AnswerMore(std::uint32_t, void*, std::int32_t&) { return false; }

// blocks_ lists what the plug-in holds and liveBlocks counts it, so a test can see whether
// everything came back.
std::int32_t PlugInTestHost::AnswerMemory(std::uint32_t code, void* block) {
  if (code == kHost_MFRE) {
    auto* b = static_cast<HostMemFreeBlock*>(block);
    auto it = std::find(blocks_.begin(), blocks_.end(), b->block);
    // Only addresses given out here are freed; giving the same block back twice answers 3.
    if (it == blocks_.end()) return 3;
    std::free(*it);
    blocks_.erase(it);
    --liveBlocks;
    b->block = nullptr;
    return 0;
  }
  auto* b = static_cast<HostMemAllocBlock*>(block);
  if (b->size < 0) return 1;
  // A block address in the request means resize, none means a new block. A size of 0 is raised to
  // 1 so that a null result can only mean failure.
  if (b->block) {
    auto it = std::find(blocks_.begin(), blocks_.end(), b->block);
    EXPECT_NE(it, blocks_.end()) << "resize of a block the host did not give";
    if (it == blocks_.end()) return 3;
    void* fresh = std::realloc(b->block, std::size_t(std::max<std::int64_t>(b->size, 1)));
    // After a failed realloc the old block is still valid and still listed, so nothing changes for
    // the plug-in.
    if (!fresh) return 1;
    *it = fresh;
    b->block = fresh;
  } else {
    b->block = std::malloc(std::size_t(std::max<std::int64_t>(b->size, 1)));
    if (!b->block) return 1;
    blocks_.push_back(b->block);
    ++liveBlocks;
  }
  return 0;
}

// Vertices and faces are numbered from 1 here whatever vertexStep is, so number 1 reads element 0,
// and 0 is refused.
std::int32_t PlugInTestHost::AnswerChild(std::uint32_t code, void* block) {
  if (code == kHost_GETG) {
    auto* b = static_cast<HostGroupBlock*>(block);
    if (b->selector != 1 || childMissing) return 3;
    b->group = kChildGroup;
    b->vertexCount = std::int32_t(childVertices.size());
    b->faceCount = std::int32_t(childFaces.size());
    return 0;
  }
  if (code == kHost_GETV) {
    auto* b = static_cast<HostVertexBlock*>(block);
    if (b->group != kChildGroup || b->number < 1 || b->number > std::int32_t(childVertices.size())) return 3;
    const ChildVertex& v = childVertices[std::size_t(b->number - 1)];
    std::memcpy(b->position, v.position, sizeof b->position);
    std::memcpy(b->normal, v.normal, sizeof b->normal);
    std::memcpy(b->colour, v.colour, 4);
    return 0;
  }
  // Only GETF is left at this point, since Answer sends just three codes here.
  auto* b = static_cast<HostFaceBlock*>(block);
  if (b->group != kChildGroup || b->number < 1 || b->number > std::int32_t(childFaces.size())) return 3;
  const ChildFace& f = childFaces[std::size_t(b->number - 1)];
  b->vertexCount = f.count;
  std::memcpy(b->index, f.index, sizeof b->index);
  std::memcpy(b->colour, f.colour, 4);
  return 0;
}

}  // namespace plugin_test
