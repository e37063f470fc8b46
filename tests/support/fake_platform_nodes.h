#ifndef TWINNOW_TESTS_SUPPORT_FAKE_PLATFORM_NODES_H_
#define TWINNOW_TESTS_SUPPORT_FAKE_PLATFORM_NODES_H_

// The records behind FakePlatform, shared by its two source files.

#include <optional>

#include "support/fake_platform.h"

namespace twinnow::testing {

// A file or folder of the scripted machine.
struct FakePlatform::Node {
  std::u16string name;
  std::uint32_t attributes = kAttrNormal;
  std::string content;
  std::optional<std::uint64_t> reportedSize;
  std::uint64_t creation = 0;
  std::uint64_t lastAccess = 0;
  std::uint64_t lastWrite = 0;
  std::uint32_t error = 0;
  bool listingDenied = false;
  std::uint64_t id = 0;
  Node* parent = nullptr;
  std::shared_ptr<Node> link;  // a folder link's target
  std::vector<std::shared_ptr<Node>> children;

  bool isFolder() const { return (attributes & kAttrDirectory) != 0; }
  std::uint64_t size() const { return reportedSize ? *reportedSize : content.size(); }
};

enum FakeObjectKind { kFakeFile, kFakeFind, kFakeMapping, kFakeToken, kFakeModule, kFakeBytes };

// What a handle stands for.
struct FakePlatform::Object {
  int kind = kFakeFile;
  std::shared_ptr<Node> node;
  std::vector<std::pair<std::shared_ptr<Node>, std::u16string>> entries;  // kFakeFind
  std::size_t next = 0;
  FileIdentity folderId;
  std::uint64_t mapSize = 0;   // kFakeMapping
  std::uint64_t position = 0;  // kFakeBytes
  std::string module;          // kFakeModule: lower-case name
  bool dataOnly = false;
};

// A mapped view: a copy of the bytes it shows and where they came from.
struct FakePlatform::View {
  std::vector<char> bytes;
  std::shared_ptr<Node> node;
  std::uint64_t offset = 0;
};

// A path after Windows' full-path rules.
struct FakePlatform::Resolved {
  std::uint32_t error = 0;
  std::u16string head;  // "C:" or "\\server\share"
  std::vector<std::u16string> segments;
  bool longForm = false;
  // head + "\" + segments (the root keeps its separator).
  std::u16string display() const;
};

// A resolved path looked up: the entry, or the folder it would go in.
struct FakePlatform::Lookup {
  std::uint32_t error = 0;
  Resolved path;
  std::shared_ptr<Node> node;
  std::shared_ptr<Node> parent;
};

// Case-blind comparison of names (ASCII and Latin-1 letters).
std::u16string foldName(std::u16string_view text);

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_SUPPORT_FAKE_PLATFORM_NODES_H_
