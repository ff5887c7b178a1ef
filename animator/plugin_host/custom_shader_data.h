#pragma once
// The value of a custom shader parameter: a memory block the shader fills
// in itself, a graph or a gradient.  Its stream form travels inside
// parameter sets, clipboard records, variance files and project files.
#include <cstdint>
#include <memory>

#include "base/gradient_data.h"

class FWWindow;
namespace Atlas {
class Strm_Stream;
}

// A memory record as a shader hands it in through the dialog callback to
// fill a memory-block value.
struct CustomMemoryRecord {
  std::uint32_t size = 0;
  const void* bytes = nullptr;
  std::uint32_t code = 0;  // 'MEMO'
};

class CustomShaderData {
 public:
  static constexpr std::uint32_t kNone = 0, kMemory = 1, kGraph = 2, kGradient = 3;

  explicit CustomShaderData(std::uint32_t kind = kNone);
  CustomShaderData(const CustomShaderData& other);
  CustomShaderData& operator=(const CustomShaderData& other);
  ~CustomShaderData() = default;

  // Drops the data; a graph or gradient kind gets a new empty record.
  void Reset(std::uint32_t kind);
  void Clear();
  // A memory block's copy is rounded up to whole words, the added bytes 0.
  void Assign(const CustomShaderData& other);

  std::uint32_t Kind() const { return kind_; }
  std::int32_t Length() const { return length_; }
  const std::uint8_t* Block() const { return block_.get(); }
  GraphData* Graph() const { return graph_.get(); }
  GradientData* Gradient() const { return gradient_.get(); }
  // The data's address and, when asked, its byte size rounded up to whole
  // words.
  const void* DataAndSize(std::int32_t* size) const;

  // Big-endian: kind, length, then the payload of the kind.
  void Write(Atlas::Strm_Stream& stream) const;
  // A block longer than the bytes left in the stream is a read error, raised
  // before anything is allocated; the record is then as it was.
  void Read(Atlas::Strm_Stream& stream);
  void ReadOrWrite(Atlas::Strm_Stream& stream, std::int16_t write);
  // Takes a memory block from a shader's memory record; false (nothing
  // changed) unless the record ends in 'MEMO' and this is a memory value.
  bool SetFromMemory(const CustomMemoryRecord* record);
  // The value of the dialog's control of this id: a memory value from the
  // shader's record, a graph or gradient from its control; false (nothing
  // changed) for no such control or one of another kind.  Later kinds take
  // nothing and answer true.
  bool SetFromControl(FWWindow* dialog, std::int32_t controlId, const CustomMemoryRecord* memory);
  // Shows a graph or gradient in the dialog's control of this id; a group
  // placeholder of the layout becomes the control, with its frame and id.
  // False for a memory value or none, true for later kinds.
  bool ShowInControl(FWWindow* dialog, std::int32_t controlId) const;

  bool operator==(const CustomShaderData& other) const;

 private:
  void Swap(CustomShaderData& other);

  std::uint32_t kind_ = kNone;
  std::int32_t length_ = 0;
  std::unique_ptr<std::uint8_t[]> block_;
  std::unique_ptr<GraphData> graph_;
  std::unique_ptr<GradientData> gradient_;
};
