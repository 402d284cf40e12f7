/*
 * Converts registry value data between the UTF-16 form the wide functions use and the platform's
 * UTF-8 form. Non-string types pass through byte for byte.
 */
#include "platform/win32/RegistryValues.h"

#include <cstring>

#include "platform/win32/WideText.h"

namespace lw::platform::win32 {

bool IsStringType(RegType type) {
  return type == RegType::Sz || type == RegType::ExpandSz || type == RegType::MultiSz;
}

RegData FromNativeValue(RegType type, const std::uint8_t* bytes, std::size_t size) {
  RegData data;
  data.type = type;
  if (!IsStringType(type)) {
    data.bytes.assign(bytes, bytes + size);
    return data;
  }
  // An odd trailing byte is dropped by the division.
  std::wstring wide(size / sizeof(wchar_t), L'\0');
  if (!wide.empty()) std::memcpy(wide.data(), bytes, wide.size() * sizeof(wchar_t));
  // Stored data may lack its terminators; the platform's form always has them.
  if (type == RegType::MultiSz) {
    // Trailing NULs are stripped. A non-empty list then gets one NUL to end its last string and
    // one more to end the list, while an empty list becomes a single NUL. For example, "a"
    // followed by three NULs becomes "a" followed by two.
    while (!wide.empty() && wide.back() == L'\0')
      wide.pop_back();
    if (!wide.empty()) wide.push_back(L'\0');
    wide.push_back(L'\0');
  } else {
    wide = wide.substr(0, wide.find(L'\0'));
    wide.push_back(L'\0');
  }
  const std::string text = Narrow(wide);
  data.bytes.assign(text.begin(), text.end());
  return data;
}

std::vector<std::uint8_t> ToNativeValue(const RegData& data) {
  if (!IsStringType(data.type)) return data.bytes;
  const std::wstring wide =
      Widen(std::string_view(reinterpret_cast<const char*>(data.bytes.data()), data.bytes.size()));
  std::vector<std::uint8_t> native(wide.size() * sizeof(wchar_t));
  if (!native.empty()) std::memcpy(native.data(), wide.data(), native.size());
  return native;
}

}  // namespace lw::platform::win32
