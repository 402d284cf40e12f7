#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "discovery/machines/DataContentFlag.h"
#include "platform/api/Preferences.h"

// The Options tab: which details a scan collects, as check rows, and the option mask built from
// them (the DataContentFlag layout).
namespace lw::discovery {

struct DetailOption {
  std::string_view fieldName;  // dcDescription, ...
  std::string_view label;      // the row's caption
  std::uint32_t bit;
};
inline constexpr std::size_t kDetailOptionCount = 18;
/// The rows in their order, dcUseWMI last.
const std::array<DetailOption, kDetailOptionCount>& DetailOptionRows();

/// The check rows' state. Only the option bits are kept; bit 0x1 is always set.
class DetailOptions {
 public:
  /// Every option off.
  DetailOptions() = default;
  /// The rows set from a stored mask (bits outside the options are dropped), then the WMI rule.
  static DetailOptions FromMask(std::uint32_t mask);

  /// 1 plus the bit of each checked option: the mask every scan gets.
  std::uint32_t Mask() const { return 1u | checked_; }
  bool Checked(std::size_t row) const;
  /// Refused (false) for the "Use WMI" row while it is locked.
  bool SetChecked(std::size_t row, bool checked);
  void CheckAll(bool checked);
  /// "Use WMI" is checked and read-only while a detail WMI alone can read (system product name,
  /// monitor type, BIOS serial number) is checked.
  bool UseWmiLocked() const;

 private:
  void ApplyWmiRule();
  std::uint32_t checked_ = 0;
};

/// The preference "Options": the default value of the key below, under the per-user
/// preferences key.
inline constexpr std::string_view kOptionsKey = "Software\\Linkwright\\Linkwright\\Options";

/// What a first start collects: the description and the IP address. Any detail makes a scan
/// connect to each machine's registry, so the machines that cannot be administered show red
/// from the first scan on (with every option off, nothing is checked and nothing is red).
inline constexpr std::uint32_t kDefaultDetailMask =
    kContentScanned | kContentDescription | kContentIPAddress;

/// The stored options; the default mask when the value is missing or unreadable. The value may
/// be a DWORD or decimal text.
DetailOptions ReadDetailOptions(platform::Preferences& preferences);
/// Stores the mask as a DWORD. Answers the store's code.
platform::WinError WriteDetailOptions(platform::Preferences& preferences,
                                      const DetailOptions& options);

}  // namespace lw::discovery
