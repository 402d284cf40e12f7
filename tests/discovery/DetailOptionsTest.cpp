#include <gtest/gtest.h>

#include <map>

#include "discovery/filters/DetailOptions.h"
#include "discovery/machines/MachineFields.h"

namespace lw::discovery {
namespace {

/// Preferences kept in memory.
class MemoryPreferences : public platform::Preferences {
 public:
  platform::WinError QueryValue(std::string_view key, std::string_view name,
                                platform::RegData* data) override {
    const auto found = values.find(std::string(key) + "|" + std::string(name));
    if (found == values.end()) return 2;  // ERROR_FILE_NOT_FOUND
    *data = found->second;
    return platform::kErrorSuccess;
  }
  platform::WinError SetValue(std::string_view key, std::string_view name,
                              const platform::RegData& data) override {
    values[std::string(key) + "|" + std::string(name)] = data;
    return platform::kErrorSuccess;
  }
  platform::WinError DeleteValue(std::string_view, std::string_view) override { return 2; }
  platform::WinError EnumValues(std::string_view, std::vector<std::string>*) override { return 2; }
  platform::WinError EnumKeys(std::string_view, std::vector<std::string>*) override { return 2; }
  std::map<std::string, platform::RegData> values;
};

std::size_t Row(std::string_view fieldName) {
  for (std::size_t row = 0; row < kDetailOptionCount; ++row) {
    if (DetailOptionRows()[row].fieldName == fieldName) return row;
  }
  return kDetailOptionCount;
}

TEST(DetailOptionsTest, MaskIsOnePlusTheCheckedBits) {
  DetailOptions options;
  EXPECT_EQ(options.Mask(), 1u);
  EXPECT_TRUE(options.SetChecked(Row("dcDescription"), true));
  EXPECT_TRUE(options.SetChecked(Row("dcMACAddress"), true));
  EXPECT_EQ(options.Mask(), 1u | kContentDescription | kContentMACAddress);
  options.CheckAll(true);
  EXPECT_EQ(options.Mask(), 0x7FFFFu);
  options.CheckAll(false);
  EXPECT_EQ(options.Mask(), 1u);
  EXPECT_EQ(DetailOptionRows()[Row("dcProductID")].label, "Produc tID");
  EXPECT_EQ(DetailOptionRows().back().fieldName, "dcUseWMI");
}

TEST(DetailOptionsTest, WmiOnlyDetailsLockUseWmiOn) {
  for (const char* wmiOnly :
       {"dcComputerSystemProductName", "dcMonitorType", "dcBIOSSerialNumber"}) {
    SCOPED_TRACE(wmiOnly);
    DetailOptions options;
    options.SetChecked(Row(wmiOnly), true);
    EXPECT_TRUE(options.UseWmiLocked());
    EXPECT_TRUE(options.Checked(Row("dcUseWMI")));
    EXPECT_FALSE(options.SetChecked(Row("dcUseWMI"), false));  // read-only while locked
    EXPECT_TRUE(options.Checked(Row("dcUseWMI")));
    // Unchecking unlocks without unchecking.
    options.SetChecked(Row(wmiOnly), false);
    EXPECT_FALSE(options.UseWmiLocked());
    EXPECT_TRUE(options.Checked(Row("dcUseWMI")));
    EXPECT_TRUE(options.SetChecked(Row("dcUseWMI"), false));
    EXPECT_EQ(options.Mask(), 1u);
  }
  // A stored mask with a WMI-only detail comes back with Use WMI on; unknown bits are dropped.
  EXPECT_EQ(DetailOptions::FromMask(1u | kContentMonitorType | kContentDisconnected).Mask(),
            1u | kContentMonitorType | kContentUseWMI);
}

TEST(DetailOptionsTest, OptionsPreference) {
  MemoryPreferences preferences;
  // A first start checks whether each machine answers: description and IP address.
  EXPECT_EQ(ReadDetailOptions(preferences).Mask(), 1u | kContentDescription | kContentIPAddress);

  DetailOptions options;
  options.SetChecked(Row("dcIPAddress"), true);
  options.SetChecked(Row("dcInstalledApps"), true);
  ASSERT_EQ(WriteDetailOptions(preferences, options), platform::kErrorSuccess);
  const platform::RegData& stored =
      preferences.values.at("Software\\Linkwright\\Linkwright\\Options|");
  EXPECT_EQ(stored.type, platform::RegType::Dword);
  EXPECT_EQ(ReadDetailOptions(preferences).Mask(), options.Mask());

  const auto storeText = [&](const std::string& text) {
    preferences.values["Software\\Linkwright\\Linkwright\\Options|"] = {
        platform::RegType::Sz, std::vector<std::uint8_t>(text.begin(), text.end())};
  };
  storeText("37");
  EXPECT_EQ(ReadDetailOptions(preferences).Mask(), 37u);
  storeText("lots");
  EXPECT_EQ(ReadDetailOptions(preferences).Mask(), kDefaultDetailMask);
  storeText("1");  // every option off, chosen on purpose: kept
  EXPECT_EQ(ReadDetailOptions(preferences).Mask(), 1u);
  preferences.values["Software\\Linkwright\\Linkwright\\Options|"] = {platform::RegType::Binary,
                                                                      {1, 2}};
  EXPECT_EQ(ReadDetailOptions(preferences).Mask(), kDefaultDetailMask);
}

}  // namespace
}  // namespace lw::discovery
