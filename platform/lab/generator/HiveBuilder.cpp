/*
 * Builds registry hives in memory and exports them as .reg file bytes. HiveBuilder owns the root
 * key. Key finds or creates a key by path and returns a KeyWriter, whose setters encode each
 * value's data, store it on that key and return the writer so calls can be chained. Export sorts
 * every level of subkeys before writing, so the order in which keys were created does not decide
 * the order in the file.
 */
#include "platform/lab/generator/HiveBuilder.h"

#include <algorithm>

#include "platform/regfile/RegFile.h"

namespace lw::labgen {
namespace {

using platform::regfile::UpperName;

using platform::RegData;
using platform::RegType;
using platform::regfile::RegKey;

// Sorts depth-first, so children are sorted before their parent's list is rebuilt. The loop runs
// over the copied vector children, so detaching from key does not disturb it. stable_sort keeps
// names that are equal after upper-casing in their existing order.
void SortSubKeys(RegKey& key) {
  std::vector<std::shared_ptr<RegKey>> children = key.subKeys();
  for (const auto& child : children)
    SortSubKeys(*child);
  if (children.size() < 2) return;
  std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
    return UpperName(a->name()) < UpperName(b->name());
  });
  for (const auto& child : children)
    key.DetachSubKey(child->name());
  for (auto& child : children)
    key.AttachSubKey(child);
}

}  // namespace

KeyWriter& KeyWriter::Text(std::string_view name, std::string_view text, RegType type) {
  // The API form: UTF-8 with its terminating NUL, as RegSetValueExA is handed it.
  RegData data{type, std::vector<std::uint8_t>(text.begin(), text.end())};
  data.bytes.push_back(0);
  key_->SetValue(platform::regfile::FromApiData(std::string(name), data));
  return *this;
}

KeyWriter& KeyWriter::Sz(std::string_view name, std::string_view text) {
  return Text(name, text, RegType::Sz);
}

KeyWriter& KeyWriter::ExpandSz(std::string_view name, std::string_view text) {
  return Text(name, text, RegType::ExpandSz);
}

// Each item is NUL-terminated, and one more NUL ends the list: {"a","b"} gives a\0b\0\0, and an
// empty list gives a single NUL.
KeyWriter& KeyWriter::MultiSz(std::string_view name, const std::vector<std::string>& items) {
  RegData data{RegType::MultiSz, {}};
  for (const auto& item : items) {
    data.bytes.insert(data.bytes.end(), item.begin(), item.end());
    data.bytes.push_back(0);
  }
  data.bytes.push_back(0);
  key_->SetValue(platform::regfile::FromApiData(std::string(name), data));
  return *this;
}

// Little-endian, low byte first: 0x12345678 is stored as 78 56 34 12.
KeyWriter& KeyWriter::Dword(std::string_view name, std::uint32_t value) {
  std::vector<std::uint8_t> bytes(4);
  for (int i = 0; i < 4; ++i)
    bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  return Binary(name, std::move(bytes), RegType::Dword);
}

KeyWriter& KeyWriter::Binary(std::string_view name, std::vector<std::uint8_t> bytes, RegType type) {
  platform::regfile::RegValue value;
  value.name = std::string(name);
  value.type = type;
  value.data = std::move(bytes);
  key_->SetValue(std::move(value));
  return *this;
}

HiveBuilder::HiveBuilder(std::string rootName)
    : rootName_(std::move(rootName)), root_(std::make_shared<RegKey>(rootName_)) {}

KeyWriter HiveBuilder::Key(std::string_view path) {
  return KeyWriter(root_->CreatePath(path));
}

// Sorting rearranges the tree in place before writing. The document shares root_ through the
// shared pointer rather than holding a separate tree.
std::vector<std::uint8_t> HiveBuilder::Export() {
  SortSubKeys(*root_);
  platform::regfile::RegDocument document;
  document.version = platform::regfile::RegFileVersion::Version5;
  document.encoding = platform::regfile::RegFileEncoding::Utf16LeBom;
  document.rootName = rootName_;
  document.root = root_;
  return platform::regfile::WriteRegFile(document);
}

}  // namespace lw::labgen
