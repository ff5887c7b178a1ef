#pragma once
// Channel tables of the element kinds: the ordered channel ids a user can
// pick for display, the name-list entry of each id, and the bit of each row
// in a kind's enable mask.  The dispatch below serves every kind; the group
// table is this subsystem's own, the other kinds register theirs at start-up.
#include <cstdint>
#include <span>

struct Channel;
struct ChannelDeclaration;
struct Element;

struct KindChannelRow {
  std::int32_t id;
  std::int16_t bit;  // bit b is bit b mod 8 of byte b / 8 of the mask
};

class KindChannelTable {
 public:
  virtual ~KindChannelTable() = default;
  virtual std::span<const KindChannelRow> Rows() const = 0;
  // Entries of the channel-name list: the name a new channel of the id gets,
  // and the name shown in the channel choice (0 for none).
  virtual std::int32_t CreationName(std::int32_t id) const = 0;
  virtual std::int32_t DisplayName(std::int32_t id) const = 0;
};

// Registers a kind's table (null removes it); groups have theirs built in.
void Kind_SetChannelTable(std::int32_t kind, const KindChannelTable* table);
const KindChannelTable* Kind_ChannelTable(std::int32_t kind);

// A kind without a table answers 0 or false and changes nothing.  The mask is
// the kind's entry of a settings record; bits past its end read as clear.
std::int32_t Kind_ChannelCreationName(std::int32_t kind, std::int32_t id);
std::int32_t Kind_ChannelCount(std::int32_t kind);
std::int32_t Kind_ChannelAt(std::int32_t kind, std::int32_t row);  // row from 1; 0 outside
std::int32_t Kind_ChannelDisplayName(std::int32_t kind, std::int32_t id);
std::int32_t Kind_CountEnabled(std::int32_t kind, std::span<const std::uint8_t> mask);
std::int32_t Kind_FirstEnabled(std::int32_t kind, std::span<const std::uint8_t> mask);
bool Kind_IsEnabled(std::int32_t kind, std::span<const std::uint8_t> mask, std::int32_t id);
void Kind_SetEnabled(std::int32_t kind, std::span<std::uint8_t> mask, std::int32_t id, bool on);

// Appends channels to a list under construction, in order; what is not
// released is freed with it.
class ChannelListBuilder {
 public:
  ChannelListBuilder() = default;
  ~ChannelListBuilder();
  ChannelListBuilder(const ChannelListBuilder&) = delete;
  ChannelListBuilder& operator=(const ChannelListBuilder&) = delete;
  // The new channel, or null for a declaration of an unknown value kind.
  Channel* Add(const ChannelDeclaration& declaration);
  Channel* Release();

 private:
  Channel* head_ = nullptr;
  Channel* tail_ = nullptr;
};

// The group kind's table.
std::int32_t Group_ChannelCreationName(std::int32_t id);
std::int32_t Group_ChannelDisplayName(std::int32_t id);
std::int32_t Group_ChannelAt(std::int32_t row);
std::int32_t Group_CountEnabled(std::span<const std::uint8_t> mask);
std::int32_t Group_FirstEnabled(std::span<const std::uint8_t> mask);
bool Group_IsEnabled(std::span<const std::uint8_t> mask, std::int32_t id);
void Group_SetEnabled(std::span<std::uint8_t> mask, std::int32_t id, bool on);

// The channels a new group starts with: visibility 1000, the transform
// folder 1970 and in it position, second point (by the preferences),
// rotation angles and scale; then the material parameter channels.
void Group_CreateChannels(Element* group);
