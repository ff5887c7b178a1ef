/*
 * Saves the palettes' places, sizes and browser arrangements as one 'pall' form with an inner form
 * per palette, and restores them on reading. Reading parses everything into ReadPalette records
 * before it touches a palette, so data that ends early changes none. Forms of known kinds whose
 * palette is not built wait in Kept(), from where PaletteRecord_Write puts them back into the
 * file. Applying a record only notes that a palette was shown; PalettesShowAfterRead must follow
 * to make it visible.
 */
#include "animator/palettes/palette_record.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "animator/feedback/user_feedback_services.h"
#include "animator/files/chunk_body.h"
#include "animator/files/project_forms.h"
#include "animator/palettes/tw_palette.h"
#include "animator/shell/startup_sequence.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"
#include "base/fw_string.h"
#include "framework/platform_utilities.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr FourCC kFormPalettes = MakeFourCC("pall");
constexpr FourCC kChunkVersion = MakeFourCC("vers");
constexpr FourCC kChunkWindow = MakeFourCC("wndw");
constexpr FourCC kChunkViewState = MakeFourCC("pitv");
constexpr std::uint32_t kViewStateSize = 8;
constexpr std::uint32_t kWindowRecordSize = 14;
constexpr std::uint32_t kPlaceRecordSize = 9;  // version 1000: no size after the place
// How the reader treats versions: 1000 has no size and places the content area, 1001 adds the
// size, and from 1002 the place is the frame's; 1003 is read like 1002. A higher number here needs
// the upper bound in ParseWindowRecord raised with it, or the sizes written are ignored on
// reading.
constexpr std::int32_t kWrittenVersion = 1003;
constexpr std::int32_t kVersionWhenAbsent = 1000;
constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kAlertNoSuchPalette = 32;
constexpr std::int32_t kTitleGrip = 16;

struct StoredKind {
  std::int32_t kind;
  FourCC type;
};
// Searched in both directions, so a kind or a type may stand here only once. A kind with no row is
// not saved, since PaletteFormType gives 0 for it.
constexpr StoredKind kStoredKinds[] = {
    {1000, MakeFourCC("spal")}, {1001, MakeFourCC("lpal")}, {1004, MakeFourCC("tpal")},
    {1006, MakeFourCC("dpal")}, {1007, MakeFourCC("vpal")}, {1008, MakeFourCC("mpal")},
    {1100, MakeFourCC("ppal")}, {1101, MakeFourCC("ipal")}, {1102, MakeFourCC("cpal")},
    {1103, MakeFourCC("epal")}, {1104, MakeFourCC("hpal")},
};

std::int32_t KindOfFormType(FourCC type) {
  for (const StoredKind& k : kStoredKinds)
    if (k.type == type) return k.kind;
  return 0;
}

// The 'wndw' record as read, before it is applied.
struct WindowRecord {
  bool shown = false;
  std::int16_t layoutState = 0;
  bool hasPosition = false;
  std::int32_t left = 0, top = 0;
  bool hasSize = false;
  std::int32_t width = 0, height = 0;
  std::int32_t version = kVersionWhenAbsent;
};

// A browser palette's arrangement and small flag.
struct ViewStateRecord {
  std::int32_t arrangement = 0;
  bool small = false;
};

struct ReadPalette {
  FourCC type = 0;
  std::optional<WindowRecord> window;
  std::optional<ViewStateRecord> view;
  std::vector<std::uint8_t> form;  // the whole FORM as read, for a kind not built
};

// Kept for palettes this program has not built, in the order read.
std::vector<ReadPalette>& Kept() {
  static std::vector<ReadPalette> kept;
  return kept;
}

// The fields must add up to the 14 bytes announced: 1 + 1 + 2 + 1 + 2 + 2 = 9 up to the place,
// then 1 + 2 + 2 for the size. Numbers keep their low 16 bits: a left of -20 goes out as 65516,
// and the int16 cast in ParseWindowRecord makes it -20 again.
void WriteWindowRecord(Strm_Stream& s, TWPalette& palette) {
  std::int32_t left = 0, top = 0;
  palette.GetPosition(left, top);
  const FWRect& client = palette.UpdateClientRect();
  ChunkWriteHeader(s, kChunkWindow, kWindowRecordSize);
  Atlas::Strm_Write8(s, palette.IsVisible() ? 1 : 0);
  Atlas::Strm_Write8(s, 0);
  Atlas::Strm_Write16(s, std::uint16_t(palette.layoutState & 0xffff));
  Atlas::Strm_Write8(s, 1);
  Atlas::Strm_Write16(s, std::uint16_t(left));
  Atlas::Strm_Write16(s, std::uint16_t(top));
  Atlas::Strm_Write8(s, 1);
  Atlas::Strm_Write16(s, std::uint16_t(client.Width()));
  Atlas::Strm_Write16(s, std::uint16_t(client.Height()));
}

// A body of other than 14 bytes, or the 9 of a record with no size, is no
// window record: it is passed over.
std::optional<WindowRecord> ParseWindowRecord(Strm_Stream& b, std::uint32_t size, std::int32_t version) {
  if (size != kWindowRecordSize && size != kPlaceRecordSize) return std::nullopt;
  WindowRecord w;
  w.version = version;
  w.shown = Atlas::Strm_Read8(b) == 1;
  Atlas::Strm_Read8(b);
  w.layoutState = std::int16_t(Atlas::Strm_Read16(b));
  w.hasPosition = Atlas::Strm_Read8(b) == 1;
  w.left = std::int16_t(Atlas::Strm_Read16(b));
  w.top = std::int16_t(Atlas::Strm_Read16(b));
  if (size == kPlaceRecordSize) return w;
  const std::uint8_t sizePresent = Atlas::Strm_Read8(b);
  const std::int32_t width = std::int16_t(Atlas::Strm_Read16(b));
  const std::int32_t height = std::int16_t(Atlas::Strm_Read16(b));
  // Records before version 1001 held no size.
  if (version >= 1001 && version <= 1003) {
    w.hasSize = sizePresent == 1;
    w.width = width, w.height = height;
  }
  return w;
}

void WriteViewState(Strm_Stream& s, const TWPalette& palette) {
  std::int32_t arrangement = 0;
  bool small = false;
  // With no view state to save there is no 'pitv' chunk, and reading then leaves the palette's
  // arrangement alone.
  if (!palette.ViewState(arrangement, small)) return;
  ChunkWriteHeader(s, kChunkViewState, kViewStateSize);
  Atlas::Strm_Write32(s, std::uint32_t(arrangement));
  Atlas::Strm_Write32(s, small ? 1 : 0);
}

std::optional<ViewStateRecord> ParseViewState(Strm_Stream& b, std::uint32_t size) {
  if (size != kViewStateSize) return std::nullopt;
  ViewStateRecord v;
  v.arrangement = std::int32_t(Atlas::Strm_Read32(b));
  v.small = Atlas::Strm_Read32(b) != 0;
  return v;
}

// A version chunk of a size other than 4 leaves the version found so far in force.
std::int32_t ReadVersion(Strm_Stream& b, std::uint32_t size, std::int32_t previous) {
  return size == 4 ? std::int32_t(Atlas::Strm_Read32(b)) : previous;
}

// One palette FORM; its bytes are copied first so that a kind not built
// keeps them whole.
ReadPalette ParsePaletteForm(Strm_Stream& b, const ProjectChunk& c) {
  ReadPalette read;
  read.type = c.formType;
  const std::uint32_t start = b.GetPosition();
  read.form.resize(12 + std::size_t(c.size));  // the walk proved the body is there
  // The stored size counts the four bytes of the form type, c.size only the body after it: a
  // 30-byte body is stored as 34 and takes 42 bytes in the copy.
  const std::uint32_t header[3] = {kChunkForm, c.size + 4, c.formType};
  // Writes the words high byte first on any machine: k = 0 shifts by 24, k = 3 by 0.
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) read.form[std::size_t(4 * i + k)] = std::uint8_t(header[i] >> (24 - 8 * k));
  if (c.size) b.Read(read.form.data() + 12, c.size);
  // The copy left the stream behind the body; the walk has to start at its first byte.
  b.SetPosition(start);
  std::int32_t version = kVersionWhenAbsent;
  WalkChunks(b, c.size, [&](const ProjectChunk& inner, Strm_Stream& ib) {
    // A version counts only for the chunks after it, as the window record is parsed at once: a
    // 'wndw' ahead of its 'vers' is read as version 1000. Of repeated chunks the last one decides.
    if (inner.id == kChunkVersion) version = ReadVersion(ib, inner.size, version);
    else if (inner.id == kChunkWindow) read.window = ParseWindowRecord(ib, inner.size, version);
    else if (inner.id == kChunkViewState) read.view = ParseViewState(ib, inner.size);
  });
  return read;
}

// The stored place and size lie on no screen, or are larger than the screen
// they start on.
bool OffEveryScreen(TWPalette& palette, const WindowRecord& w, bool applySize) {
  const FWScreen* screens = FWGetMainScreen();
  const FWScreen* screen = ScreenContainingPoint(screens, FWPoint{std::int16_t(w.top), std::int16_t(w.left)});
  if (!screen) return true;
  const FWRect& client = palette.UpdateClientRect();
  const std::int32_t width = applySize ? w.width : client.Width();
  const std::int32_t height = applySize ? w.height : client.Height();
  // The title strip's first pixels must lie on it too, for the user to
  // take hold of the palette.
  const std::int32_t grip = std::min<std::int32_t>(kTitleGrip, std::max<std::int32_t>(width, 1));
  const FWRect& s = screen->bounds;
  // On a screen whose right edge is 1024, a wide palette at left 1010 starts inside, but 1010 + 16
  // = 1026 lies past the edge, so it counts as off.
  if (w.left + grip > s.right || w.top + kTitleGrip > s.bottom) return true;
  return width > s.Width() || height > s.Height();
}

void Apply(TWPalette& palette, const WindowRecord& w) {
  palette.shown = w.shown;
  palette.layoutState = w.layoutState;
  std::int32_t left = w.left, top = w.top;
  // Older records placed the content area: the frame stands its side border
  // twice and its title strip with the top border further on.
  if (w.version < 1002) {
    left += 2 * palette.GetOriginH();
    top += palette.GetOriginV();
  }
  const bool applySize = palette.sizeRestorable && w.hasSize && w.width > 0 && w.height > 0;
  WindowRecord placed = w;
  placed.left = left, placed.top = top;
  // A record off the screens loses its size as well, since ResetLayout runs instead of both steps.
  // Without a stored position the test is skipped, and a size can still be applied where the
  // palette stands.
  if (w.hasPosition && OffEveryScreen(palette, placed, applySize)) {
    palette.ResetLayout();
  } else {
    if (w.hasPosition) palette.PlaceAt(left, top);
    if (applySize) palette.SizeTo(w.width, w.height);
  }
  palette.RebuildContents();
}

void Caution(std::int16_t item) {
  if (UserFeedbackServices* feedback = UserFeedback::Get()) {
    FWDynamicString text;
    text.SetFromStringList(kAlertList, item);
    feedback->ShowAlert(kAlertCaution, text);
  }
}

}  // namespace

FourCC PaletteFormType(std::int32_t kind) {
  for (const StoredKind& k : kStoredKinds)
    if (k.kind == kind) return k.type;
  return 0;
}

void PaletteRecord_Write(Strm_Stream& s) {
  FormScope all(s, kFormPalettes);
  std::vector<FourCC> written;
  ForEachPalette([&](TWPalette& palette) {
    const FourCC type = PaletteFormType(palette.Kind());
    if (!type) return;
    FormScope form(s, type);
    ChunkWriteHeader(s, kChunkVersion, 4);
    Atlas::Strm_Write32(s, std::uint32_t(kWrittenVersion));
    WriteWindowRecord(s, palette);
    WriteViewState(s, palette);
    form.Complete();
    written.push_back(type);
  });
  // A palette built since the read has just written its own form; its kept one is left out, or the
  // file would hold that type twice.
  for (const ReadPalette& kept : Kept())
    if (std::find(written.begin(), written.end(), kept.type) == written.end())
      s.Write(kept.form.data(), std::uint32_t(kept.form.size()));
  all.Complete();
}

void PaletteRecord_Read(Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
  if (context.merge) return;
  std::vector<ReadPalette> read;
  try {
    std::int32_t version = kVersionWhenAbsent;
    WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
      if (c.IsForm()) {
        read.push_back(ParsePaletteForm(b, c));
      } else if (c.id == kChunkVersion) {
        version = ReadVersion(b, c.size, version);
      } else if (KindOfFormType(c.id) && c.id != MakeFourCC("dpal") && c.id != MakeFourCC("mpal") &&
                 c.id != MakeFourCC("vpal")) {
        // The older form: the palette's id as a plain chunk holding the
        // window record, versioned by a 'vers' before it.
        ReadPalette old;
        old.type = c.id;
        old.window = ParseWindowRecord(b, c.size, version);
        read.push_back(std::move(old));
      }
    });
  } catch (const Atlas::FS_EndOfDataX&) {
    return;  // cut or damaged: no palette changes
  }
  // Reached only after the whole walk succeeded, so a read that breaks off leaves the earlier kept
  // forms in place too.
  Kept().clear();
  for (ReadPalette& r : read) {
    const std::int32_t kind = KindOfFormType(r.type);
    TWPalette* palette = kind ? FindPaletteOfKind(kind) : nullptr;
    if (!palette) {
      // Only a form has bytes to write back: a record in the older plain form is dropped when its
      // palette is not built, and so is a form with no usable window record. The alert is for
      // unknown types alone, once for each such form.
      if (kind && !r.form.empty() && r.window) {
        Kept().push_back(std::move(r));
      } else if (!kind) {
        Caution(kAlertNoSuchPalette);
      }
      continue;
    }
    if (r.window) Apply(*palette, *r.window);
    if (r.view) palette->ReadViewState(r.view->arrangement, r.view->small);
  }
}

// Kept forms belong to the project they were read from; left in place, they would go into the next
// file written as well.
void PaletteRecord_Forget() { Kept().clear(); }

void PalettesShowAfterRead(bool screenDiffers) {
  // Comes before the loop, so that the palettes shown there appear in the reset layout and not at
  // their stored places.
  if (screenDiffers) PalettesResetLayout();
  ForEachPalette([](TWPalette& palette) {
    // Clearing the flag makes it good for one showing: a second call does not bring back a palette
    // hidden in the meantime.
    if (!std::exchange(palette.shown, false)) return;
    palette.Show();
  });
  PalettesRefreshAll();
}

void PaletteRecord_Install() {
  ProjectForms_Register(kFormPalettes, PaletteRecord_Write, PaletteRecord_Read);
  App_AddResetWork(PaletteRecord_Forget);
}
