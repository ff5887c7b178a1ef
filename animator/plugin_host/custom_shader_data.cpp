/*
 * Holds one shader parameter value and moves it between memory, streams, dialog controls and the
 * shader's memory records. The kind decides which owner is filled, a block, a graph or a gradient;
 * later kinds carry only their number. Reset sets up the kind before data goes in. Copying and
 * reading build a second record and swap it in at the end, so an exception midway leaves the old
 * value in place. Equality uses the same stream form as saving.
 */
#include "animator/plugin_host/custom_shader_data.h"

#include <cstring>

#include "base/files/strm_memory_stream.h"
#include "framework/controls/gradient_control.h"
#include "framework/controls/graph_control.h"
#include "framework/controls/group.h"
#include "framework/window.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"
#include "base/fw_exception.h"
#include "base/files/fs_exceptions.h"

CustomShaderData::CustomShaderData(std::uint32_t kind) { Reset(kind); }

CustomShaderData::CustomShaderData(const CustomShaderData& other) { Assign(other); }

CustomShaderData& CustomShaderData::operator=(const CustomShaderData& other) {
  if (this != &other) Assign(other);
  return *this;
}

void CustomShaderData::Clear() {
  kind_ = kNone;
  length_ = 0;
  block_.reset();
  graph_.reset();
  gradient_.reset();
}

void CustomShaderData::Swap(CustomShaderData& other) {
  std::swap(kind_, other.kind_);
  std::swap(length_, other.length_);
  block_.swap(other.block_);
  graph_.swap(other.graph_);
  gradient_.swap(other.gradient_);
}

// From here on a graph or gradient kind owns a record, which Assign and SetFromControl rely on
// when they use the pointer without a test. Any other number is kept as the kind with no data.
void CustomShaderData::Reset(std::uint32_t kind) {
  Clear();
  kind_ = kind;
  if (kind == kGraph) graph_ = std::make_unique<GraphData>();
  if (kind == kGradient) gradient_ = std::make_unique<GradientData>();
}

void CustomShaderData::Assign(const CustomShaderData& other) {
  if (this == &other) return;
  // Built aside so that a failed allocation leaves this record whole.
  CustomShaderData copy;
  // Gives the copy the same kind first, so copy.graph_ or copy.gradient_ exists whenever the other
  // record has one.
  copy.Reset(other.kind_);
  if (other.kind_ == kMemory && other.block_ && other.length_ > 0) {
    // Rounds up to a multiple of four: 5 becomes (5 + 3) & ~3 = 8, which leaves three padding
    // bytes, and 8 stays 8. The new block starts uninitialised, so the two steps below must fill
    // all of it between them.
    const std::int32_t rounded = (other.length_ + 3) & ~3;
    copy.block_ = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(rounded));
    std::memcpy(copy.block_.get(), other.block_.get(), std::size_t(other.length_));
    // The padding is zero: a copy is written to project and variance files.
    std::memset(copy.block_.get() + other.length_, 0, std::size_t(rounded - other.length_));
    copy.length_ = rounded;
  } else if (other.graph_ && !copy.graph_->CopyFrom(*other.graph_)) {
    throw std::bad_alloc();
  } else if (other.gradient_ && !copy.gradient_->CopyFrom(*other.gradient_)) {
    throw std::bad_alloc();
  }
  Swap(copy);
}

const void* CustomShaderData::DataAndSize(std::int32_t* size) const {
  const void* data = nullptr;
  std::int32_t bytes = 0;
  if (kind_ == kMemory) {
    data = block_.get();
    bytes = length_;
  } else if (graph_) {
    // A graph or gradient is handed out as the record object itself, while the size is that of its
    // stream form.
    data = graph_.get();
    bytes = graph_->GetStreamSize();
  } else if (gradient_) {
    data = gradient_.get();
    bytes = gradient_->GetStreamSize();
  }
  if (size) *size = (bytes + 3) & ~3;
  return data;
}

void CustomShaderData::Write(Atlas::Strm_Stream& s) const {
  Atlas::Strm_Write32(s, kind_);
  // The length is written for every kind, as 0 when there is no memory block, so Read can take the
  // same two words before it looks at the kind.
  Atlas::Strm_Write32(s, std::uint32_t(kind_ == kMemory ? length_ : 0));
  if (kind_ == kMemory && block_) s.Write(block_.get(), std::uint32_t(length_));
  if (graph_) graph_->WriteStrm(s);
  if (gradient_) gradient_->WriteStrm(s);
}

void CustomShaderData::Read(Atlas::Strm_Stream& s) {
  const std::uint32_t kind = Atlas::Strm_Read32(s);
  const std::int32_t length = std::int32_t(Atlas::Strm_Read32(s));
  // Everything is read into this local record and swapped in last. A kind above kGradient is
  // accepted and takes no payload.
  CustomShaderData read(kind);
  if (kind == kMemory && length != 0) {
    if (length < 0 || std::uint32_t(length) > Atlas::Strm_BytesLeft(s)) throw Atlas::Strm_FormatErrorX();
    read.block_ = std::make_unique<std::uint8_t[]>(std::size_t(length));
    s.Read(read.block_.get(), std::uint32_t(length));
    read.length_ = length;
  }
  try {
    if (read.graph_) read.graph_->ReadStrm(s);
    if (read.gradient_) read.gradient_->ReadStrm(s);
  } catch (const FWReadFailedException&) {
    // The controls' records refuse in their own family; streams raise theirs.
    throw Atlas::Strm_FormatErrorX();
  }
  Swap(read);
}

void CustomShaderData::ReadOrWrite(Atlas::Strm_Stream& s, std::int16_t write) {
  if (write != 0)
    Write(s);
  else
    Read(s);
}

bool CustomShaderData::SetFromMemory(const CustomMemoryRecord* record) {
  if (kind_ != kMemory || !record || record->code != Atlas::MakeFourCC("MEMO")) return false;
  std::unique_ptr<std::uint8_t[]> block;
  // An empty record is valid and leaves a memory value with no block and length 0; its bytes
  // pointer may then be null. The upper limit keeps the size within the signed length_.
  if (record->size != 0) {
    if (!record->bytes || record->size > 0x7FFFFFFFu) return false;
    block = std::make_unique<std::uint8_t[]>(record->size);
    std::memcpy(block.get(), record->bytes, record->size);
  }
  // The old data goes only after the new block is complete, so a failed allocation changes
  // nothing, and the bytes may even lie in the block being replaced.
  Clear();
  kind_ = kMemory;
  length_ = std::int32_t(record->size);
  block_ = std::move(block);
  return true;
}

bool CustomShaderData::operator==(const CustomShaderData& other) const {
  Atlas::Strm_MemoryStream mine, theirs;
  // Comparing streams covers kind and length as well as the payload, and spares a separate
  // comparison for graphs and gradients.
  Write(mine);
  other.Write(theirs);
  return mine.Size() == theirs.Size() && std::memcmp(mine.Data(), theirs.Data(), mine.Size()) == 0;
}

namespace {

FWView* ControlOf(FWWindow* dialog, std::int32_t id) {
  return dialog ? dialog->ViewMngr().FindViewById(id) : nullptr;
}

}  // namespace

bool CustomShaderData::SetFromControl(FWWindow* dialog, std::int32_t controlId, const CustomMemoryRecord* memory) {
  FWView* view = ControlOf(dialog, controlId);
  // The control has to exist even for a memory value, whose data comes from the record and not
  // from the control.
  if (!view || kind_ == kNone) return false;
  if (kind_ == kMemory) return SetFromMemory(memory);
  if (kind_ == kGraph) {
    auto* control = dynamic_cast<GraphControl*>(view);
    return control && graph_->CopyFrom(control->Graph());
  }
  if (kind_ == kGradient) {
    auto* control = dynamic_cast<GradientControl*>(view);
    return control && gradient_->CopyFrom(control->Gradient());
  }
  return true;
}

bool CustomShaderData::ShowInControl(FWWindow* dialog, std::int32_t controlId) const {
  FWView* view = ControlOf(dialog, controlId);
  if (!view) return false;
  // Later kinds have nothing to show and count as done; kNone and kMemory fall through to the
  // false at the end.
  if (kind_ > kGradient) return true;
  if (kind_ == kGraph) {
    auto* control = dynamic_cast<GraphControl*>(view);
    if (!control) {
      auto* group = dynamic_cast<Group*>(view);
      if (!group) return false;
      // The control is made only while the layout still holds the group. A later call finds the
      // GraphControl under the same id and just copies the graph into it.
      control = new GraphControl(group->GetWindow(), group->GetFrame());
      ReplaceGroupWith(group, control);
    }
    return control->Graph().CopyFrom(*graph_);
  }
  if (kind_ == kGradient) {
    auto* control = dynamic_cast<GradientControl*>(view);
    if (!control) control = ReplaceGroupWithGradientControl(view);
    return control && control->Gradient().CopyFrom(*gradient_);
  }
  return false;
}
