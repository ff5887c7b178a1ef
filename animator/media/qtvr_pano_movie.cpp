/*
 * Turns a movie of cube-face images into a QuickTime VR movie. The face samples are first copied,
 * still compressed, into a working movie beside the output. The VR world, node and pano data are
 * then built as trees of atoms, turned into big-endian bytes and wrapped as one-sample tracks, and
 * the optional low-resolution and hot-spot images become further tracks. Flattening joins all of
 * these into the output, after which the working movie is deleted. Tracks refer to each other by
 * number, so the order in which they are added is part of the format.
 */
#include "animator/media/qtvr_pano_movie.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <utility>

#include "animator/media/vid_compressor_qtv.h"
#include "animator/media/vid_registry.h"
#include "base/byte_order.h"
#include "base/env_exception.h"
#include "base/files/fs_actions.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"
#include "base/movie/mov_append.h"
#include "base/movie/mov_flatten.h"
#include "base/movie/mov_reader.h"
#include "base/movie/mov_writer.h"

namespace VideoImage {

namespace {

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Bytes = std::vector<std::uint8_t>;

// Units per second of the working movie and of every added track. Sharing one scale lets the
// sample duration be used for all of them without conversion.
constexpr std::uint32_t kTimeScale = 3600;

// Carries a result code out of nested calls to MakeQTVRPanoMovie, which returns it after cleaning
// up.
class Failed {
 public:
  explicit Failed(std::int32_t code) : code(code) {}
  std::int32_t code;
};

// Big-endian fields appended in order.
class Record {
 public:
  // Keeps the low 16 bits of the value, so callers must bound it first. The largest accepted
  // column count, 16383, gives 4 x 16383 = 65532 in the pano sample and still fits.
  Record& U16(std::uint32_t v) {
    bytes_.resize(bytes_.size() + 2);
    Atlas::StoreBE16(&bytes_[bytes_.size() - 2], std::uint16_t(v));
    return *this;
  }
  Record& U32(std::uint32_t v) {
    bytes_.resize(bytes_.size() + 4);
    Atlas::StoreBE32(&bytes_[bytes_.size() - 4], v);
    return *this;
  }
  Record& F32(float v) {
    bytes_.resize(bytes_.size() + 4);
    Atlas::StoreBEFloat(&bytes_[bytes_.size() - 4], v);
    return *this;
  }
  Record& Zeros(std::size_t n) {
    bytes_.resize(bytes_.size() + n);
    return *this;
  }
  Record& Text(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }
  // Ends a chain by moving the bytes out, so the record is not meant to be used afterwards.
  Bytes Take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

// A QuickTime atom of an atom container: a leaf holds data, a parent its
// children.  Siblings of one type have ids of their own.
struct Atom {
  FourCC type = 0;
  std::uint32_t id = 1;
  Bytes data;
  std::vector<Atom> children;

  // The reference points into the children vector, so adding another child to the same parent can
  // invalidate it. The builders below finish with one child before they add its next sibling.
  Atom& Child(FourCC t, std::uint32_t childId, Bytes bytes = {}) {
    children.push_back(Atom{t, childId, std::move(bytes), {}});
    return children.back();
  }
  // The first id no child of the type has yet.
  std::uint32_t FreeId(FourCC t) const {
    // Counts up from 1 until no child of the type has the number: with ids 1 and 2 taken it
    // returns 3. Starting at 1 leaves 0 free to mean "no string".
    std::uint32_t free = 1;
    for (bool taken = true; taken; ++free) {
      taken = false;
      for (const Atom& c : children) taken = taken || (c.type == t && c.id == free);
      if (!taken) return free;
    }
    return free;
  }
};

// The string atom of the text, at a free id of the parent; 0 for no text.
std::uint32_t AddString(Atom& parent, const std::string& text) {
  if (text.empty()) return 0;
  // The length goes into a 16-bit field ahead of the text, so longer text is cut to 65535 bytes to
  // keep the two in step.
  const std::string kept = text.substr(0, 0xFFFF);
  const std::uint32_t id = parent.FreeId(MakeFourCC("vrsg"));
  parent.Child(MakeFourCC("vrsg"), id, Record().U16(1).U16(std::uint32_t(kept.size())).Text(kept).Take());
  return id;
}

// The size is known only after the body is written, so 20 header bytes are reserved first and
// filled in last. They are addressed by index because the recursion can reallocate the buffer. The
// size counts the header and all descendants: a leaf with 4 data bytes stores 24. An atom with
// children writes those and not its own data.
void WriteAtom(const Atom& a, Bytes& out) {
  const std::size_t start = out.size();
  out.resize(start + 20);
  if (a.children.empty()) {
    out.insert(out.end(), a.data.begin(), a.data.end());
  } else {
    for (const Atom& c : a.children) WriteAtom(c, out);
  }
  Atlas::StoreBE32(&out[start], std::uint32_t(out.size() - start));
  Atlas::StoreBE32(&out[start + 4], a.type);
  Atlas::StoreBE32(&out[start + 8], a.id);
  Atlas::StoreBE16(&out[start + 12], 0);
  Atlas::StoreBE16(&out[start + 14], std::uint16_t(a.children.size()));
  Atlas::StoreBE32(&out[start + 16], 0);
}

// A container: its header (ten reserved bytes, the lock count) and the
// root atom holding the children.
Bytes ContainerBytes(const Atom& root) {
  Bytes out(12, 0);
  // The copy receives the root's type and id here, which is why the builders leave both unset on
  // the atom they return.
  Atom sean = root;
  sean.type = MakeFourCC("sean");
  sean.id = 1;
  WriteAtom(sean, out);
  return out;
}

// The name's string atom is added first because the scene header stores its id; the header is then
// inserted in front, so it is still written first. The scene header's default node is 1, which has
// to match the 'vrni' atom's id below and the node id in NodeContainer's header.
Atom WorldContainer(const QTVRPanoSettings& s) {
  Atom root;
  const std::uint32_t name = AddString(root, s.worldName);
  root.children.insert(root.children.begin(),
                       Atom{MakeFourCC("vrsc"), 1, Record().U16(2).U16(0).U32(name).U32(1).U32(0).Zeros(8).Take(), {}});
  Atom& imaging = root.Child(MakeFourCC("imgp"), 1);
  // Motion first, then static; their ids are their imaging modes.
  for (const auto& [mode, quality, direct] :
       {std::tuple{2u, s.motionQuality, 1u}, std::tuple{1u, s.staticQuality, 0u}})
    imaging.Child(MakeFourCC("impn"), mode,
                  Record().U16(2).U16(0).U32(mode).U32(7).U32(2).U32(std::uint32_t(quality)).U32(direct).Zeros(24 + 8).Take());
  Atom& nodes = root.Child(MakeFourCC("vrnp"), 1);
  nodes.Child(MakeFourCC("vrni"), 1)
      .Child(MakeFourCC("nloc"), 1, Record().U16(2).U16(0).U32(MakeFourCC("pano")).U32(0).U32(0).Zeros(8).Take());
  return root;
}

Atom NodeContainer(const QTVRPanoSettings& s) {
  Atom root;
  const std::uint32_t name = AddString(root, s.nodeName);
  root.children.insert(root.children.begin(),
                       Atom{MakeFourCC("ndhd"), 1,
                            Record().U16(2).U16(0).U32(MakeFourCC("pano")).U32(1).U32(name).U32(0).Zeros(8).Take(), {}});
  // Without hot spots the node gets no 'hspa' parent at all, rather than an empty one.
  if (s.hotSpots.empty()) return root;
  Atom& parent = root.Child(MakeFourCC("hspa"), 1);
  for (const QTVRHotSpot& h : s.hotSpots) {
    // The hot spot's own id becomes the atom id, so the ids in the list need to be distinct.
    Atom& spot = parent.Child(MakeFourCC("hots"), h.id);
    const std::uint32_t spotName = AddString(spot, h.name);
    // A hot spot with a URL is typed 'url ' and gets a matching atom with the bare text, whose
    // length follows from the atom's size. One without a URL is typed 'undf'. The info record is
    // 68 bytes: 12 of fields, then zeros.
    const FourCC type = h.url.empty() ? MakeFourCC("undf") : MakeFourCC("url ");
    spot.children.insert(spot.children.begin(),
                         Atom{MakeFourCC("hsin"), 1, Record().U16(2).U16(0).U32(type).U32(spotName).Zeros(68 - 12).Take(), {}});
    if (!h.url.empty()) spot.Child(MakeFourCC("url "), 1, Record().Text(h.url).Take());
  }
  return root;
}

struct ImageSize {
  std::int32_t width = 0, height = 0;
};

// Fills in what the settings leave to be computed from the main image.
void Complete(QTVRPanoSettings& s, ImageSize main) {
  if (s.minPan == s.maxPan) s.minPan = 0, s.maxPan = 360, s.wrap = 1;
  if (s.minTilt == s.maxTilt) s.minTilt = -90, s.maxTilt = 90;
  // The field of view may not exceed the tilt range. The full range of 180 degrees is cut to
  // 170.1, so the preset maximum of 120 stays.
  const float t = std::min(s.maxTilt - s.minTilt, 170.1f);
  if (s.maxFieldOfView <= 0)
    s.maxFieldOfView = std::min(t, 120.0f);
  else if (t < s.maxFieldOfView)
    s.maxFieldOfView = t;
  // S is half a face's height in pixels, which for a 90-degree face is also the distance from the
  // eye to the face. The default view therefore shows about one image pixel per window pixel at
  // its centre, and the minimum magnifies twice. One row of 512 pixels in a 320-pixel window gives
  // S = 255.5, a default near 64 degrees and a minimum near 34.7.
  const double S = (double(s.rows) * main.height - 1) / 2, H = s.windowHeight;
  const double degrees = 180 / std::numbers::pi;
  if (s.minFieldOfView <= 0) s.minFieldOfView = float(2 * std::atan((H - 1) / 2 / (2 * S)) * degrees);
  if (s.minFieldOfView > s.maxFieldOfView) s.minFieldOfView = s.maxFieldOfView;
  if (s.defaultFieldOfView <= 0) s.defaultFieldOfView = float(2 * std::atan((H - 1) / 2 / S) * degrees);
  s.defaultFieldOfView = std::max(std::min(s.defaultFieldOfView, s.maxFieldOfView), s.minFieldOfView);
}

struct Face {
  float x, y, z, degrees;
};
// Each face is a rotation axis and an angle about it: four turns about y for the sides, then two
// about x for top and bottom. The order must match the order of the faces in the image movie.
constexpr Face kFaces[6] = {{0, 1, 0, 0}, {0, 1, 0, -90}, {0, 1, 0, -180}, {0, 1, 0, -270}, {1, 0, 0, 90}, {1, 0, 0, -90}};

Atom PanoContainer(const QTVRPanoSettings& s, ImageSize main, ImageSize hot, bool hasHotSpots,
                   bool hasLowResolution) {
  Atom root;
  const auto columns = std::uint32_t(s.columns), rows = std::uint32_t(s.rows);
  // This record holds narrower limits than 'cuvw' below: tilt is kept within -45 to 45 degrees and
  // the field of view to at most 90. Its image size treats the four side faces as one band, so a
  // 512-pixel tile in one column gives a width of 2048. The track fields are positions in the pano
  // track's reference lists, with 0 for no hot-spot images.
  root.Child(MakeFourCC("pdat"), 1,
             Record()
                 .U16(2)
                 .U16(0)
                 .U32(1)
                 .U32(hasHotSpots ? 1 : 0)
                 .F32(s.minPan)
                 .F32(s.maxPan)
                 .F32(std::max(s.minTilt, -45.0f))
                 .F32(std::min(s.maxTilt, 45.0f))
                 .F32(s.minFieldOfView)
                 .F32(std::min(s.maxFieldOfView, 90.0f))
                 .F32(s.defaultPan)
                 .F32(s.defaultTilt)
                 .F32(s.defaultFieldOfView)
                 .U32(4 * std::uint32_t(main.width) * columns)
                 .U32(std::uint32_t(main.height) * rows)
                 .U16(4 * columns)
                 .U16(rows)
                 .U32(4 * std::uint32_t(hot.width) * columns)
                 .U32(std::uint32_t(hot.height) * rows)
                 .U16(4 * columns)
                 .U16(rows)
                 .U32(1)
                 .U32(MakeFourCC("cube"))
                 .U32(0)
                 .Take());
  // The 2 is the second entry of the pano track's 'imgt' references, so MakeQTVRPanoMovie must
  // list the low-resolution track right after the faces.
  if (hasLowResolution) root.Child(MakeFourCC("tref"), 1, Record().U32(MakeFourCC("imgt")).U16(0x8000).U32(2).Take());
  root.Child(MakeFourCC("cuvw"), 1,
             Record()
                 .F32(s.minPan)
                 .F32(s.maxPan)
                 .F32(s.minTilt)
                 .F32(s.maxTilt)
                 .F32(s.minFieldOfView)
                 .F32(s.maxFieldOfView)
                 .F32(s.defaultPan)
                 .F32(s.defaultTilt)
                 .F32(s.defaultFieldOfView)
                 .Take());
  Record faces;
  // Scaling a quaternion by the root of the row count makes its squared length equal that count: 4
  // rows give a factor of 2 and a squared length of 4. This matches the tile centres below, which
  // spread with the number of rows.
  const double scale = std::sqrt(double(rows));
  // Removes rounding residue, such as the tiny cosine left for the face turned by -180 degrees, so
  // that exact zeros are stored.
  const auto cleaned = [](double v) { return std::fabs(v) < 1e-8 ? 0.0 : v; };
  // Writes eight floats per tile, by face, then row from the top, then column from the left; the
  // image movie's frames must come in the same order. With 2 rows and 2 columns the centres lie at
  // -1 and 1 across, and at 1 and then -1 down.
  for (const Face& f : kFaces) {
    const double half = f.degrees * std::numbers::pi / 180 / 2;
    const double c = cleaned(std::cos(half)), sn = cleaned(std::sin(half));
    for (std::uint32_t i = 0; i < rows; ++i)
      for (std::uint32_t j = 0; j < columns; ++j)
        faces.F32(float(c * scale))
            .F32(float(f.x * sn * scale))
            .F32(float(f.y * sn * scale))
            .F32(float(f.z * sn * scale))
            .F32(float((2.0 * j - columns + 1) * rows / columns))
            .F32(float(double(rows) - 2.0 * i - 1))
            .F32(1)
            .F32(0);
  }
  root.Child(MakeFourCC("cufa"), 1, faces.Take());
  return root;
}

// An image movie opened for its first video track.
class ImageMovie {
 public:
  // Existence is tested first so that a missing file gets its own result code instead of the
  // general one for other exceptions.
  explicit ImageMovie(const Atlas::FS_Locator& file) {
    if (!Atlas::FS_FileExists(file)) throw Failed(kQTVRFileMissing);
    stream_ = std::make_unique<Atlas::Strm_FileStream>(file, Atlas::kStrmRead);
    reader_ = std::make_unique<Atlas::Mov_Reader>(*stream_);
    track_ = reader_->VideoTrack();
    if (!track_ || track_->ReachableSamples() == 0) throw Failed(kQTVRParameterError);
  }
  const Atlas::Mov_Track& Track() const { return *track_; }
  std::uint32_t Samples() const { return track_->ReachableSamples(); }
  ImageSize Size() const {
    // A track without a usable size of its own takes that of its first sample description.
    ImageSize size{track_->width, track_->height};
    if ((size.width <= 0 || size.height <= 0) && !track_->descriptions.empty())
      size = {track_->descriptions.front().width, track_->descriptions.front().height};
    return size;
  }
  const Atlas::Mov_SampleDescription& Description(std::uint32_t i) { return reader_->DescriptionOf(*track_, i); }
  void Read(std::uint32_t i, Bytes& out) { reader_->ReadSample(*track_, i, out); }

 private:
  // The reader is built on the stream, and the track pointer comes from the reader. Declaring the
  // stream first makes it outlive the reader on destruction.
  std::unique_ptr<Atlas::Strm_FileStream> stream_;
  std::unique_ptr<Atlas::Mov_Reader> reader_;
  const Atlas::Mov_Track* track_ = nullptr;
};

// The image movie as an added video track of the VR movie, each sample
// lasting total / n.
Atlas::Mov_SoundSource ImageTrack(ImageMovie& movie, std::uint32_t total) {
  Atlas::Mov_SoundSource out;
  Atlas::Mov_SoundTrack& t = out.track;
  t.mediaType = Atlas::kMov_Video;
  const ImageSize size = movie.Size();
  t.width = size.width, t.height = size.height;
  t.timeScale = kTimeScale;
  t.volume = 0;
  const std::uint32_t n = movie.Samples();
  t.sampleCount = n;
  // Whole division drops the remainder: 3600 units over 7 samples gives 514 each, 3598 in all.
  t.durations = {{n, total / n}};
  for (std::uint32_t i = 0; i < n; ++i) {
    const Bytes description = Atlas::Mov_DescriptionBytes(movie.Description(i));
    // Equal descriptions are stored once and shared. Each sample becomes a chunk of its own that
    // names its description by a number counted from 1, and the chunk list and chunkBytes must
    // stay parallel.
    auto found = std::find(t.descriptions.begin(), t.descriptions.end(), description);
    if (found == t.descriptions.end()) found = t.descriptions.insert(t.descriptions.end(), description);
    Bytes sample;
    movie.Read(i, sample);
    t.sizes.push_back(std::uint32_t(sample.size()));
    t.chunks.push_back({0, 1, std::uint32_t(found - t.descriptions.begin() + 1)});
    out.chunkBytes.push_back(std::move(sample));
  }
  return out;
}

// A track of one sample.
Atlas::Mov_SoundSource OneSampleTrack(FourCC media, const QTVRPanoSettings& s, Bytes description, Bytes sample) {
  Atlas::Mov_SoundSource out;
  Atlas::Mov_SoundTrack& t = out.track;
  t.mediaType = media;
  t.width = s.windowWidth, t.height = s.windowHeight;
  t.timeScale = kTimeScale;
  t.volume = 0;
  t.descriptions = {std::move(description)};
  t.sampleCount = 1;
  t.sizes = {std::uint32_t(sample.size())};
  t.durations = {{1, std::uint32_t(s.sampleDuration)}};
  t.chunks = {{0, 1, 1}};
  out.chunkBytes = {std::move(sample)};
  return out;
}

// A sample description of the media's format with `after` following its
// 16 bytes.
Bytes Description(FourCC format, const Bytes& after) {
  // The size field counts itself, so a description with nothing after it, like the pano track's,
  // stores 16.
  Bytes d = Record().U32(std::uint32_t(16 + after.size())).U32(format).Zeros(8).Take();
  d.insert(d.end(), after.begin(), after.end());
  return d;
}

// The working movie beside the output, never one of the inputs: an input
// named like it would be overwritten and then deleted.
Atlas::FS_Locator WorkingFile(const Atlas::FS_Locator& output, std::initializer_list<const Atlas::FS_Locator*> inputs) {
  std::string leaf = output.Leaf().CString();
  // The name is cut to leave room for the four-character suffix and one further '~' per input
  // within 255 characters. For an output "Tour" the first try is "Tour.MV~", then "Tour.MV~~" if
  // that is an input.
  leaf = leaf.substr(0, 255 - 4 - inputs.size()) + ".MV~";
  Atlas::FS_Locator working;
  for (;; leaf += '~') {
    working = output;
    working.RemoveLeaf();
    working.Append(leaf.c_str());
    if (std::none_of(inputs.begin(), inputs.end(), [&](const Atlas::FS_Locator* input) {
          return input && Atlas::FS_SameExistingFile(*input, working);
        }))
      return working;
  }
}

}  // namespace

// A refusal before the try block has created no file, so it can return directly. From there on
// every failure becomes a result code and passes through the deletion at the end.
std::int32_t MakeQTVRPanoMovie(QTVRPanoSettings s, const Atlas::FS_Locator& mainFile,
                               const Atlas::FS_Locator* hotSpotFile, const Atlas::FS_Locator* lowFile,
                               const Atlas::FS_Locator& output) {
  // Every duration comes from the sample duration: complete it first.
  if (s.sampleDuration < 1) s.sampleDuration = 7200;
  // The pano sample holds four times the columns and the rows in 16 bits.
  if (s.columns < 1 || s.rows < 1 || s.columns > 0x3FFF || s.rows > 0xFFFF || s.windowWidth < 1 ||
      s.windowHeight < 1)
    return kQTVRParameterError;
  const Atlas::FS_Locator working = WorkingFile(output, {&mainFile, hotSpotFile, lowFile});
  std::int32_t result = kQTVRNoError;
  try {
    ImageMovie main(mainFile);
    // In 64 bits: a wrapped product could match a movie of a few frames.
    if (main.Samples() != 6ull * std::uint64_t(s.columns) * std::uint64_t(s.rows)) throw Failed(kQTVRParameterError);
    const ImageSize size = main.Size();
    const auto total = std::uint32_t(s.sampleDuration);
    {
      // The face images as the working movie's video track (track 1).
      Atlas::FS_DeleteFilePAC(working);
      // The copy is confined to this block so that it is destroyed before the working file is
      // opened again for reading. Samples keep their bytes and descriptions; with six frames and a
      // duration of 3600 each lasts 600 units.
      Atlas::Mov_MovieAppend copy(working);
      copy.StartNew(kTimeScale, size.width, size.height);
      Bytes sample;
      for (std::uint32_t i = 0; i < main.Samples(); ++i) {
        main.Read(i, sample);
        copy.AddSample(main.Description(i), sample, total / main.Samples());
      }
      copy.Commit(Atlas::Mov_Writer::Now1904());
    }
    std::unique_ptr<ImageMovie> low, hot;
    if (lowFile) low = std::make_unique<ImageMovie>(*lowFile);
    if (hotSpotFile) hot = std::make_unique<ImageMovie>(*hotSpotFile);
    // Must run before the pano container is built, because that stores the computed fields of
    // view.
    Complete(s, size);
    // Tracks: 1 the faces, 2 the VR world, 3 the pano, then the low
    // resolution and hot-spot images.
    std::vector<Atlas::Mov_SoundSource> added;
    // The world container travels inside the track's sample description, while the node container
    // is its single sample.
    added.push_back(OneSampleTrack(MakeFourCC("qtvr"), s, Description(MakeFourCC("qtvr"), ContainerBytes(WorldContainer(s))),
                                   ContainerBytes(NodeContainer(s))));
    // Track numbers follow position: the faces are 1, so added[0] is 2 and added[1], the pano
    // track pushed next, is 3.
    added.back().track.references = {{MakeFourCC("pano"), {3}}};
    added.push_back(OneSampleTrack(MakeFourCC("pano"), s, Description(MakeFourCC("pano"), {}),
                                   ContainerBytes(PanoContainer(s, size, hot ? hot->Size() : ImageSize{}, hot != nullptr,
                                                                low != nullptr))));
    Atlas::Mov_TrackReference images{MakeFourCC("imgt"), {1}};
    // The optional tracks take numbers as they are added: hot-spot images are track 5 after a
    // low-resolution track and track 4 without one.
    std::uint32_t next = 4;
    if (low) {
      added.push_back(ImageTrack(*low, total));
      images.ids.push_back(next++);
    }
    added[1].track.references.push_back(images);
    if (hot) {
      added.push_back(ImageTrack(*hot, total));
      added[1].track.references.push_back({MakeFourCC("hott"), {next++}});
    }
    Atlas::Strm_FileStream in(working, Atlas::kStrmRead);
    Atlas::Mov_Reader faces(in);
    // The controller of a VR movie.
    Atlas::Mov_Flatten(faces, added, output, false, Atlas::Mov_Writer::Now1904(),
                       {{MakeFourCC("ctyp"), Record().U32(MakeFourCC("qtvr")).Take()}});
  } catch (const Failed& f) {
    result = f.code;
  } catch (const Atlas::Mov_FormatX&) {
    result = kQTVRBadMovie;
  } catch (...) {
    result = kQTVRWriteError;
  }
  // The streams and readers opened in the try block are already destroyed here, whether it
  // finished or threw, so this function no longer holds the working file open.
  Atlas::FS_DeleteFilePAC(working);
  return result;
}

// The fields of view left at 0 here are computed later from the image and window sizes.
QTVRPanoSettings QTVRConversionSettings() {
  QTVRPanoSettings s;
  const Vid_CompressorQTV& compressor = Vid_CompressorQTV::Instance();
  s.unused[0] = compressor.codecType, s.unused[1] = 768, s.unused[2] = compressor.codecType, s.unused[3] = 768;
  return s;
}

// Whether both locators name one file is settled before the conversion, since deleting the source
// afterwards would otherwise remove the result. With these settings a face is one tile, so a movie
// without exactly six frames is refused and stays in place.
bool Vid_MakeVRMovie(const Atlas::FS_Locator& movie, Atlas::FS_Locator& target) {
  if (Vid_IdentifyFile(movie) != MakeFourCC("MooV")) return false;
  // A target that is the source itself now holds the VR movie.
  const bool inPlace = Atlas::FS_SameExistingFile(movie, target);
  if (MakeQTVRPanoMovie(QTVRConversionSettings(), movie, nullptr, nullptr, target) != kQTVRNoError) return false;
  // Only a whole VR movie takes the source's place.
  if (!inPlace) Atlas::FS_DeleteFilePAC(movie);
  target.SetKind(MakeFourCC("MooV"));
  return true;
}

}  // namespace VideoImage
