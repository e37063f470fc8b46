/*
 * Turns a file's cached hashes into one compact blob and back, and holds many such blobs in memory
 * for lookup by file number. Encoding writes counts of 16-byte units ahead of the bytes;
 * valueParts does the parsing and length checks, and decodeValues and mergeValues build on it.
 * LoadedEntries is filled by add(), then index() must run before find() sees the new entries,
 * since find() goes through the slot table.
 */
#include "search/hash_cache_rows.h"

namespace twinnow {

std::string encodeStages(std::span<const StageDigest> stages) {
  std::string bytes;
  bytes.reserve(stages.size() * 16);
  for (const StageDigest& d : stages) {
    for (const std::uint64_t half : {d.high, d.low}) {
      // Lowest byte first whatever the machine's own order, so stored bytes mean the same
      // everywhere: a half of 0x0102 becomes 02 01 and six zero bytes.
      for (int b = 0; b < 8; ++b) bytes.push_back(static_cast<char>((half >> (8 * b)) & 0xff));
    }
  }
  return bytes;
}

std::vector<StageDigest> decodeStages(std::string_view bytes) {
  // Whole stages only: 40 bytes give two, and the last 8 are ignored.
  std::vector<StageDigest> stages(bytes.size() / 16);
  for (std::size_t i = 0; i < stages.size(); ++i) {
    std::uint64_t halves[2] = {0, 0};
    for (int h = 0; h < 2; ++h) {
      for (int b = 7; b >= 0; --b) {
        halves[h] = (halves[h] << 8) |
                    static_cast<unsigned char>(bytes[i * 16 + static_cast<std::size_t>(h * 8 + b)]);
      }
    }
    stages[i] = {halves[0], halves[1]};
  }
  return stages;
}

namespace {

// Seven bits a byte, lowest first, the high bit saying that more follow: 300 becomes AC 02.
void putCount(std::string& out, std::size_t count) {
  for (; count >= 0x80; count >>= 7) out.push_back(static_cast<char>(0x80 | (count & 0x7f)));
  out.push_back(static_cast<char>(count));
}

bool takeCount(std::string_view& in, std::size_t* count) {
  *count = 0;
  // Four bytes at most, which keeps a count below 2^28; a fourth byte that still announces more is
  // refused.
  for (int shift = 0; shift < 28; shift += 7) {
    if (in.empty()) return false;
    const auto byte = static_cast<unsigned char>(in.front());
    in.remove_prefix(1);
    *count |= static_cast<std::size_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

}  // namespace

std::string encodeValues(const CacheValues& values) {
  const int slots = values.stages[1].empty() && values.md5[1].empty() ? 1 : 2;
  std::string out;
  out.reserve(8 + values.stages[0].size() + values.md5[0].size() + values.stages[1].size() +
              values.md5[1].size());
  for (int s = 0; s < slots; ++s) {
    putCount(out, values.stages[s].size() / 16);
    putCount(out, values.md5[s].size() / 16);
  }
  for (int s = 0; s < slots; ++s) {
    out += values.stages[s];
    out += values.md5[s];
  }
  return out;
}

bool decodeValues(std::string_view blob, CacheValues* values) {
  *values = CacheValues{};
  std::string_view parts[4];
  if (!valueParts(blob, parts)) return false;
  std::string* into[4] = {&values->stages[0], &values->md5[0], &values->stages[1], &values->md5[1]};
  for (int p = 0; p < 4; ++p) into[p]->assign(parts[p]);
  return true;
}

bool valueParts(std::string_view blob, std::string_view parts[4]) {
  for (int p = 0; p < 4; ++p) parts[p] = {};
  if (blob.empty()) return true;
  std::size_t counts[4] = {0, 0, 0, 0};
  if (!takeCount(blob, &counts[0]) || !takeCount(blob, &counts[1])) return false;
  // The fast slot's counts follow when the rest is not just the full slot's bytes; they take
  // at least two bytes, so the two cases never look alike.
  if (blob.size() != (counts[0] + counts[1]) * 16 &&
      (!takeCount(blob, &counts[2]) || !takeCount(blob, &counts[3]))) {
    return false;
  }
  std::size_t total = 0;
  for (const std::size_t c : counts) total += c * 16;
  // An exact match is needed before the blob is cut up: one that is too short or has bytes left
  // over is refused, with the parts still empty.
  if (blob.size() != total) return false;
  for (int p = 0; p < 4; ++p) {
    parts[p] = blob.substr(0, counts[p] * 16);
    blob.remove_prefix(counts[p] * 16);
  }
  return true;
}

std::string mergeValues(std::string_view older, std::string_view newer) {
  CacheValues old;
  CacheValues now;
  // When neither blob decodes, the result is newer, unchanged.
  if (!decodeValues(older, &old)) return std::string(newer);
  if (!decodeValues(newer, &now)) return std::string(older);
  for (int s = 0; s < 2; ++s) {
    if (old.stages[s].size() > now.stages[s].size()) now.stages[s] = std::move(old.stages[s]);
    if (now.md5[s].empty()) now.md5[s] = std::move(old.md5[s]);
  }
  return encodeValues(now);
}

void LoadedEntries::add(const Entry& entry, std::string_view value) {
  Entry kept = entry;
  // An offset rather than a pointer, since values_ may move as it grows.
  kept.offset = static_cast<std::uint32_t>(values_.size());
  kept.length = static_cast<std::uint32_t>(value.size());
  values_.append(value);
  entries_.push_back(kept);
}

std::size_t LoadedEntries::slotOf(std::uint64_t file) const {
  // Fibonacci hashing: file numbers of one folder are often close together.
  const std::uint64_t mixed = (file ^ (file >> 29)) * 0x9E3779B97F4A7C15ULL;
  return static_cast<std::size_t>(mixed >> 20) & (slots_.size() - 1);
}

void LoadedEntries::index() {
  // At least half the slots stay 0, which is what ends the probing here and in find(): 8 entries
  // take 16 slots, 9 take 32.
  std::size_t size = 16;
  while (size < entries_.size() * 2) size *= 2;
  slots_.assign(size, 0);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::size_t at = slotOf(entries_[i].file);
    while (slots_[at] != 0) at = (at + 1) & (slots_.size() - 1);
    slots_[at] = static_cast<std::uint32_t>(i + 1);
  }
}

// The pointer goes into entries_, so a later add() may leave it dangling.
const LoadedEntries::Entry* LoadedEntries::find(std::uint64_t file) const {
  if (slots_.empty()) return nullptr;
  for (std::size_t at = slotOf(file); slots_[at] != 0; at = (at + 1) & (slots_.size() - 1)) {
    const Entry& entry = entries_[slots_[at] - 1];
    if (entry.file == file) return &entry;
  }
  return nullptr;
}

}  // namespace twinnow
