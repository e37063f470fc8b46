#include "search/recorded_paths.h"

#include <functional>

namespace twinnow {

namespace {

std::size_t mix(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

}  // namespace

RecordedPaths::RecordedPaths(const std::vector<tFileRec>& files)
    : files_(files),
      byPath_(0, PathHash{this}, PathEq{this}),
      byEntry_(0, EntryHash{this}, EntryEq{this}) {}

void RecordedPaths::clear() {
  byPath_.clear();
  byEntry_.clear();
  origins_.clear();
}

std::u16string_view RecordedPaths::pathOf(std::int32_t index) const {
  if (index == kProbe) return probePath_;
  return files_[index].sPath;
}

std::u16string_view RecordedPaths::nameOf(std::int32_t index) const {
  if (index == kProbe) return probeName_;
  std::u16string_view path = files_[index].sPath;
  return path.substr(path.size() - origins_[index].nameLength);
}

const FileIdentity& RecordedPaths::folderOf(std::int32_t index) const {
  if (index == kProbe) return probeFolder_;
  return origins_[index].folder;
}

std::size_t RecordedPaths::PathHash::operator()(std::int32_t index) const {
  return std::hash<std::u16string_view>{}(owner->pathOf(index));
}

bool RecordedPaths::PathEq::operator()(std::int32_t a, std::int32_t b) const {
  return owner->pathOf(a) == owner->pathOf(b);
}

std::size_t RecordedPaths::EntryHash::operator()(std::int32_t index) const {
  const FileIdentity& folder = owner->folderOf(index);
  std::size_t seed = std::hash<std::u16string_view>{}(owner->nameOf(index));
  seed = mix(seed, std::hash<std::uint64_t>{}(folder.volume));
  return mix(seed, std::hash<std::uint64_t>{}(folder.file));
}

bool RecordedPaths::EntryEq::operator()(std::int32_t a, std::int32_t b) const {
  return owner->folderOf(a) == owner->folderOf(b) && owner->nameOf(a) == owner->nameOf(b);
}

bool RecordedPaths::hasPath(std::u16string_view path) const {
  probePath_ = path;
  return byPath_.find(kProbe) != byPath_.end();
}

bool RecordedPaths::hasEntry(const FileIdentity& folder, std::u16string_view name) const {
  if (!folder.known) return false;
  probeFolder_ = folder;
  probeName_ = name;
  return byEntry_.find(kProbe) != byEntry_.end();
}

void RecordedPaths::add(std::int32_t index, const FileIdentity& folder, std::size_t nameLength) {
  if (origins_.size() <= static_cast<std::size_t>(index)) origins_.resize(index + 1);
  origins_[index] = {folder, static_cast<std::uint32_t>(nameLength)};
  byPath_.insert(index);
  if (folder.known) byEntry_.insert(index);
}

}  // namespace twinnow
