/*
 * Keeps each distinct part name once as UTF-8 bytes packed into blocks, and gives it an index in
 * order of arrival. A lookup hashes the name with ASCII letters folded and probes a power-of-two
 * slot array holding index + 1. Adding runs the same probe first, so names that differ only in
 * ASCII case share one index and keep the first spelling. Growth rebuilds the slots from the
 * stored bytes and leaves the blocks where they are.
 */
#include "part_name_table.h"

#include <platform/text.h>

#include <cstring>

namespace platform::xps {

namespace {

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

uint64_t folded_hash(std::string_view s) {
  uint64_t h = 0xcbf29ce484222325u;
  for (char c : s) h = (h ^ static_cast<unsigned char>(fold(c))) * 0x100000001b3u;
  return h;
}

}  // namespace

std::string_view PartNameTable::utf8(uint32_t index) const {
  const Entry& e = names_[index];
  return std::string_view(blocks_[e.at / kBlock].get() + e.at % kBlock, e.length);
}

std::u16string PartNameTable::name(uint32_t index) const { return to_utf16(utf8(index)); }

uint32_t PartNameTable::find_utf8(std::string_view name, uint64_t hash) const {
  if (slots_.empty()) return kNone;
  const size_t mask = slots_.size() - 1;
  // Ends because at least half the slots stay empty. hash must be the folded_hash of name, or the
  // probe starts in the wrong place.
  for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
    if (slots_[i] == 0) return kNone;
    if (iequals_ascii(utf8(slots_[i] - 1), name)) return slots_[i] - 1;
  }
}

uint32_t PartNameTable::find(std::u16string_view name) const {
  const std::string text = to_utf8(name);
  return find_utf8(text, folded_hash(text));
}

void PartNameTable::rehash(size_t slot_count) {
  slots_.assign(slot_count, 0);
  const size_t mask = slot_count - 1;
  for (uint32_t index = 0; index < size(); ++index) {
    size_t i = static_cast<size_t>(folded_hash(utf8(index))) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = index + 1;
  }
}

void PartNameTable::reserve(size_t count) {
  names_.reserve(count);
  // A power of two, as the probes mask instead of dividing: count 100 goes 64, 128, 256, since 128
  // is below 200.
  size_t slots = 64;
  while (slots < count * 2) slots *= 2;
  if (slots > slots_.size()) rehash(slots);
}

uint32_t PartNameTable::add(std::u16string_view name, bool* added) {
  *added = false;
  const std::string text = to_utf8(name);
  const uint64_t hash = folded_hash(text);
  if (const uint32_t found = find_utf8(text, hash); found != kNone) return found;
  if (text.size() > kMaxName || size() == kNone - 1) return kNone;
  if (text.size() > kBlock - used_) {
    // Keeps Entry::at within 32 bits: at most 65535 blocks of 65536 bytes.
    if (blocks_.size() >= UINT32_MAX / kBlock) return kNone;
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
    used_ = 0;
  }
  // At most half full, so that probes stay short.
  if ((size() + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 64 : slots_.size() * 2);
  // Still the old size: rehash above placed just the names in names_, so the new one gets its slot
  // by hand below.
  const uint32_t index = size();
  std::memcpy(blocks_.back().get() + used_, text.data(), text.size());
  names_.push_back({static_cast<uint32_t>((blocks_.size() - 1) * kBlock + used_), static_cast<uint16_t>(text.size())});
  used_ += text.size();
  const size_t mask = slots_.size() - 1;
  size_t i = static_cast<size_t>(hash) & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = index + 1;
  *added = true;
  return index;
}

}  // namespace platform::xps
