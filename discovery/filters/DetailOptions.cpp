/*
 * Keeps the chosen detail options as a bit mask, maps each option row to its content bit, and
 * loads and saves the mask in the program's preferences. Every change goes through ApplyWmiRule,
 * which turns the Use WMI bit on while any WMI-only detail (system product name, monitor type,
 * BIOS serial number) is checked. While such a detail is checked, SetChecked refuses to change the
 * Use WMI row. ReadDetailOptions accepts a four-byte DWORD or a decimal string and falls back to
 * the default mask otherwise; WriteDetailOptions stores a DWORD.
 */
#include "discovery/filters/DetailOptions.h"

#include <charconv>
#include <string>

#include "discovery/machines/MachineFields.h"

namespace lw::discovery {
namespace {

constexpr std::uint32_t kWmiOnlyDetails =
    kContentComputerSystemProductName | kContentMonitorType | kContentBIOSSerialNumber;

// The union of the row bits. FromMask and CheckAll use it, so bits no row stands for are dropped.
std::uint32_t AllOptionBits() {
  std::uint32_t bits = 0;
  for (const DetailOption& option : DetailOptionRows())
    bits |= option.bit;
  return bits;
}

}  // namespace

const std::array<DetailOption, kDetailOptionCount>& DetailOptionRows() {
  // The position of a row in this table is the index that Checked and SetChecked take.
  static constexpr std::array<DetailOption, kDetailOptionCount> rows{{
      {"dcDescription", "Description", kContentDescription},
      {"dcIPAddress", "IP Address", kContentIPAddress},
      {"dcTimeOfDay", "Time Of Day", kContentTimeOfDay},
      {"dcProductID", "Produc tID", kContentProductID},
      {"dcOSVersion", "OS Version", kContentOSVersion},
      {"dcServicePack", "Service Pack", kContentServicePack},
      {"dcInstallDate", "Install Date", kContentInstallDate},
      {"dcBuildNumber", "Build Number", kContentBuildNumber},
      {"dcMACAddress", "MAC Address", kContentMACAddress},
      {"dcOSType", "OS Type", kContentOSType},
      {"dcBIOSSerialNumber", "BIOS Serial Number", kContentBIOSSerialNumber},
      {"dcMonitorType", "Monitor Type", kContentMonitorType},
      {"dcPhysicalMemory", "Physical Memory", kContentPhysicalMemory},
      {"dcComputerSystemProductName", "System Product Name", kContentComputerSystemProductName},
      {"dcProcessor", "Processor", kContentProcessor},
      {"dcCurrentUsers", "Current Users", kContentCurrentUsers},
      {"dcInstalledApps", "Installed Apps", kContentInstalledApps},
      {"dcUseWMI", "Use WMI", kContentUseWMI},
  }};
  return rows;
}

DetailOptions DetailOptions::FromMask(std::uint32_t mask) {
  DetailOptions options;
  options.checked_ = mask & AllOptionBits();
  options.ApplyWmiRule();
  return options;
}

bool DetailOptions::Checked(std::size_t row) const {
  return row < kDetailOptionCount && (checked_ & DetailOptionRows()[row].bit) != 0;
}

bool DetailOptions::SetChecked(std::size_t row, bool checked) {
  if (row >= kDetailOptionCount) return false;
  const std::uint32_t bit = DetailOptionRows()[row].bit;
  // While a WMI-only detail is checked, the Use WMI row cannot be changed and the answer is false.
  // For example, with Monitor Type checked, unchecking Use WMI is refused.
  if (bit == kContentUseWMI && UseWmiLocked()) return false;
  checked_ = checked ? (checked_ | bit) : (checked_ & ~bit);
  // The rule only adds the bit, so unchecking the last WMI-only detail leaves Use WMI checked.
  ApplyWmiRule();
  return true;
}

void DetailOptions::CheckAll(bool checked) {
  checked_ = checked ? AllOptionBits() : 0;
  ApplyWmiRule();
}

bool DetailOptions::UseWmiLocked() const {
  return (checked_ & kWmiOnlyDetails) != 0;
}

void DetailOptions::ApplyWmiRule() {
  if (UseWmiLocked()) checked_ |= kContentUseWMI;
}

DetailOptions ReadDetailOptions(platform::Preferences& preferences) {
  platform::RegData data;
  // A missing or unreadable value gives the default mask.
  if (preferences.QueryValue(kOptionsKey, "", &data) != platform::kErrorSuccess)
    return DetailOptions::FromMask(kDefaultDetailMask);
  std::uint32_t mask = kDefaultDetailMask;
  if ((data.type == platform::RegType::Dword) && data.bytes.size() == 4) {
    // The four bytes are little-endian: 03 00 01 00 gives 0x00010003.
    mask = static_cast<std::uint32_t>(data.bytes[0]) | (std::uint32_t{data.bytes[1]} << 8) |
           (std::uint32_t{data.bytes[2]} << 16) | (std::uint32_t{data.bytes[3]} << 24);
  } else if (data.type == platform::RegType::Sz) {
    std::string text(data.bytes.begin(), data.bytes.end());
    // Trailing zeros are removed so that a string's terminator does not stop the whole-text parse.
    while (!text.empty() && text.back() == '\0')
      text.pop_back();
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be a decimal number from 0 to 0xFFFFFFFF. "12x", "-1" or an empty text
    // keep the default, as does a value of any other type.
    if (error == std::errc() && end == text.data() + text.size() && number >= 0 &&
        number <= 0xFFFFFFFF)
      mask = static_cast<std::uint32_t>(number);
  }
  // The loaded mask passes through FromMask, so unknown bits are dropped and the WMI rule is
  // applied.
  return DetailOptions::FromMask(mask);
}

platform::WinError WriteDetailOptions(platform::Preferences& preferences,
                                      const DetailOptions& options) {
  const std::uint32_t mask = options.Mask();
  platform::RegData data{
      platform::RegType::Dword,
      {static_cast<std::uint8_t>(mask), static_cast<std::uint8_t>(mask >> 8),
       static_cast<std::uint8_t>(mask >> 16), static_cast<std::uint8_t>(mask >> 24)}};
  // Written under the same key and value name that ReadDetailOptions reads, so a saved mask is
  // read back unchanged apart from FromMask's filtering.
  return preferences.SetValue(kOptionsKey, "", data);
}

}  // namespace lw::discovery
