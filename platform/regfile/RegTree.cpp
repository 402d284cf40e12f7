#include "platform/regfile/RegTree.h"

#include <utility>

#include "platform/regfile/TextCodec.h"

namespace lw::platform::regfile {
namespace {

char AsciiLower(unsigned char c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// The registry compares names by upper-casing each UTF-16 unit. We fold the letters a Western
// network meets (ASCII, Latin-1, Latin Extended-A, basic Greek and Cyrillic) to lower case; each
// pair folded here has the same UTF-8 length, so names of different lengths never match.
char32_t FoldCase(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(AsciiLower(static_cast<unsigned char>(c)));
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x178) return 0xFF;
    const bool evenUpper = c <= 0x12F || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    if (evenUpper) return c | 1;
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpper && (c & 1)) return c + 1;
    return c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

char32_t NextFolded(std::string_view text, std::size_t& pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {
    ++pos;
    return static_cast<unsigned char>(AsciiLower(byte));
  }
  return FoldCase(codec::DecodeUtf8(text, pos));
}

template <typename Component>
void ForEachComponent(std::string_view path, Component&& component) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start && !component(path.substr(start, end - start))) return;
    start = end + 1;
  }
}

bool IsStringType(RegType type) {
  return type == RegType::Sz || type == RegType::ExpandSz || type == RegType::MultiSz;
}

}  // namespace

bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (NextFolded(a, i) != NextFolded(b, j)) return false;
  }
  return i == a.size() && j == b.size();
}

std::string UpperName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::size_t RegKey::NameHash::operator()(std::string_view name) const {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a over the folded code points
  std::size_t pos = 0;
  while (pos < name.size()) {
    hash ^= NextFolded(name, pos);
    hash *= 1099511628211ULL;
  }
  return static_cast<std::size_t>(hash);
}

bool RegKey::NameEqual::operator()(std::string_view a, std::string_view b) const {
  return NamesEqual(a, b);
}

std::ptrdiff_t RegKey::SubKeyPosition(std::string_view name) const {
  if (!subKeyIndex_.empty()) {
    const auto found = subKeyIndex_.find(name);
    return found == subKeyIndex_.end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
  }
  for (std::size_t i = 0; i < subKeys_.size(); ++i) {
    if (NamesEqual(subKeys_[i]->name(), name)) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

std::ptrdiff_t RegKey::ValuePosition(std::string_view name) const {
  if (!valueIndex_.empty()) {
    const auto found = valueIndex_.find(name);
    return found == valueIndex_.end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
  }
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (NamesEqual(values_[i].name, name)) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

void RegKey::ReindexSubKeys() {
  subKeyIndex_.clear();
  if (subKeys_.size() < kIndexFrom) return;
  for (std::size_t i = 0; i < subKeys_.size(); ++i)
    subKeyIndex_.emplace(subKeys_[i]->name(), i);
}

void RegKey::ReindexValues() {
  valueIndex_.clear();
  if (values_.size() < kIndexFrom) return;
  for (std::size_t i = 0; i < values_.size(); ++i)
    valueIndex_.emplace(values_[i].name, i);
}

void RegKey::AppendSubKey(std::shared_ptr<RegKey> key) {
  subKeys_.push_back(std::move(key));
  if (subKeys_.size() == kIndexFrom) {
    ReindexSubKeys();
  } else if (subKeys_.size() > kIndexFrom) {
    subKeyIndex_.emplace(subKeys_.back()->name(), subKeys_.size() - 1);
  }
}

std::shared_ptr<RegKey> RegKey::FindSubKey(std::string_view name) const {
  const auto pos = SubKeyPosition(name);
  return pos < 0 ? nullptr : subKeys_[static_cast<std::size_t>(pos)];
}

std::shared_ptr<RegKey> RegKey::FindPath(std::string_view path) const {
  std::shared_ptr<RegKey> current;
  const RegKey* parent = this;
  bool missing = false;
  ForEachComponent(path, [&](std::string_view component) {
    current = parent->FindSubKey(component);
    if (!current) {
      missing = true;
      return false;
    }
    parent = current.get();
    return true;
  });
  return missing ? nullptr : current;
}

std::shared_ptr<RegKey> RegKey::CreatePath(std::string_view path) {
  std::shared_ptr<RegKey> current;
  RegKey* parent = this;
  ForEachComponent(path, [&](std::string_view component) {
    current = parent->FindSubKey(component);
    if (!current) {
      current = std::make_shared<RegKey>(std::string(component));
      parent->AppendSubKey(current);
    }
    parent = current.get();
    return true;
  });
  return current;
}

bool RegKey::AttachSubKey(std::shared_ptr<RegKey> key) {
  if (!key || SubKeyPosition(key->name()) >= 0) return false;
  AppendSubKey(std::move(key));
  return true;
}

std::shared_ptr<RegKey> RegKey::DetachSubKey(std::string_view name) {
  const auto pos = SubKeyPosition(name);
  if (pos < 0) return nullptr;
  auto key = std::move(subKeys_[static_cast<std::size_t>(pos)]);
  subKeys_.erase(subKeys_.begin() + pos);
  ReindexSubKeys();
  return key;
}

const RegValue* RegKey::FindValue(std::string_view name) const {
  const auto pos = ValuePosition(name);
  return pos < 0 ? nullptr : &values_[static_cast<std::size_t>(pos)];
}

void RegKey::SetValue(RegValue value) {
  const auto pos = ValuePosition(value.name);
  if (pos >= 0) {
    values_[static_cast<std::size_t>(pos)] = std::move(value);
    return;
  }
  values_.push_back(std::move(value));
  if (values_.size() == kIndexFrom) {
    ReindexValues();
  } else if (values_.size() > kIndexFrom) {
    valueIndex_.emplace(values_.back().name, values_.size() - 1);
  }
}

bool RegKey::DeleteValue(std::string_view name) {
  const auto pos = ValuePosition(name);
  if (pos < 0) return false;
  values_.erase(values_.begin() + pos);
  ReindexValues();
  return true;
}

std::shared_ptr<RegKey> RegKey::Clone() const {
  auto copy = std::make_shared<RegKey>(name_);
  copy->values_ = values_;
  copy->valueIndex_ = valueIndex_;
  copy->subKeys_.reserve(subKeys_.size());
  for (const auto& subKey : subKeys_)
    copy->subKeys_.push_back(subKey->Clone());
  copy->subKeyIndex_ = subKeyIndex_;
  return copy;
}

std::vector<std::uint8_t> Utf8ToUtf16Le(std::string_view text) {
  std::vector<std::uint8_t> out;
  codec::AppendUtf16Le(out, text);
  return out;
}

std::string Utf16LeToUtf8(const std::vector<std::uint8_t>& bytes) {
  return codec::Utf16LeToUtf8(bytes.data(), bytes.size());
}

RegData ToApiData(const RegValue& value) {
  RegData data;
  data.type = value.type;
  if (!IsStringType(value.type)) {
    data.bytes = value.data;
    return data;
  }
  const std::string text = Utf16LeToUtf8(value.data);
  data.bytes.assign(text.begin(), text.end());
  auto& bytes = data.bytes;
  if (bytes.empty() || bytes.back() != 0) bytes.push_back(0);
  // A list needs its last string terminated and then the empty string that ends it; a lone NUL
  // is already the empty list.
  if (value.type == RegType::MultiSz && bytes.size() > 1 && bytes[bytes.size() - 2] != 0) {
    bytes.push_back(0);
  }
  return data;
}

RegValue FromApiData(std::string name, const RegData& data) {
  RegValue value;
  value.name = std::move(name);
  value.type = data.type;
  if (IsStringType(data.type)) {
    const std::string_view text(reinterpret_cast<const char*>(data.bytes.data()),
                                data.bytes.size());
    value.data = Utf8ToUtf16Le(text);
  } else {
    value.data = data.bytes;
  }
  return value;
}

}  // namespace lw::platform::regfile
