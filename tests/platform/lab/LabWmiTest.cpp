#include <gtest/gtest.h>

#include "platform/lab/LabWmiQuery.h"
#include "tests/platform/lab/LabFixture.h"

namespace lw::platform::lab {
namespace {

class LabWmiTest : public LabFixture {
 protected:
  WmiResult Query(const std::string& machine, const std::string& query) {
    return lab->CreateWmi()->QueryFirst(machine, query);
  }
};

TEST_F(LabWmiTest, QueriesAreAnsweredFromTheMachinesClasses) {
  struct Case {
    const char* query;
    WmiStatus status;
    const char* property;  // read from the row
    const char* value;     // null: the row lacks it
  };
  const Case cases[] = {
      {"Select * from Win32_BIOS where PrimaryBIOS = true", WmiStatus::Row, "SerialNumber",
       "7XKQ2J1"},
      {"select SERIALNUMBER from win32_bios where primarybios = FALSE", WmiStatus::Row,
       "SerialNumber", "OPTIONROM"},
      {"select SerialNumber from Win32_BIOS", WmiStatus::Row, "PrimaryBIOS", nullptr},
      {"SELECT * FROM Win32_NetworkAdapter WHERE AdapterType = 'ethernet 802.3' ", WmiStatus::Row,
       "MACAddress", "00:0C:29:A1:B2:C3"},
      {"SELECT * FROM Win32_NetworkAdapter WHERE AdapterType = \"Ethernet 802.3\" AND "
       "Name = 'Broadcom NetXtreme Gigabit Ethernet'",
       WmiStatus::Row, "Name", "Broadcom NetXtreme Gigabit Ethernet"},
      {"Select * from Win32_ComputerSystem", WmiStatus::Row, "totalphysicalmemory", "536281088"},
      {"Select * from Win32_BIOS where PrimaryBIOS = true and SerialNumber = 'X'", WmiStatus::NoRow,
       nullptr, nullptr},
      {"Select * from Win32_BIOS where Missing = 1", WmiStatus::NoRow, nullptr, nullptr},
      {"Select * from Win32_Processor", WmiStatus::NoRow, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const WmiResult result = Query("XP01", c.query);
    EXPECT_EQ(result.status, c.status) << c.query;
    if (!c.property) {
      EXPECT_TRUE(result.row.empty()) << c.query;
      continue;
    }
    const std::string* value = result.Property(c.property);
    if (c.value) {
      ASSERT_NE(value, nullptr) << c.query;
      EXPECT_EQ(*value, c.value) << c.query;
    } else {
      EXPECT_EQ(value, nullptr) << c.query;
    }
  }
  EXPECT_EQ(Query("XP01", "Select * from Win32_Processor").message, "Invalid class");
}

TEST_F(LabWmiTest, OnlySimpleWqlIsUnderstood) {
  const char* valid[] = {
      "SELECT * FROM Win32_BIOS",
      "select Name , Vendor from Win32_ComputerSystemProduct",
      "SELECT * FROM Win32_BIOS WHERE PrimaryBIOS = true AND BuildNumber = -12",
  };
  for (const char* query : valid)
    EXPECT_TRUE(ParseWmiQuery(query).has_value()) << query;
  const char* invalid[] = {
      "",
      "DELETE FROM Win32_BIOS",
      "SELECT FROM Win32_BIOS",
      "SELECT * Win32_BIOS",
      "SELECT * FROM",
      "SELECT * FROM Win32_BIOS WHERE",
      "SELECT * FROM Win32_BIOS WHERE PrimaryBIOS > 1",
      "SELECT * FROM Win32_BIOS WHERE Name = 'open",
      "SELECT * FROM Win32_BIOS WHERE Name = Other",
      "SELECT * FROM Win32_BIOS WHERE A = 1 OR B = 2",
      "SELECT * FROM Win32_BIOS; DROP",
  };
  for (const char* query : invalid) {
    EXPECT_FALSE(ParseWmiQuery(query).has_value()) << query;
    const WmiResult result = Query("XP01", query);
    EXPECT_EQ(result.status, WmiStatus::NoRow) << query;
    EXPECT_EQ(result.message, "Invalid query") << query;
  }
}

TEST_F(LabWmiTest, ConnectionsFailAsTheMachineAllows) {
  ChangeMachine("LOCKED01", R"("wmi": { "Win32_BIOS": { "SerialNumber": "L1" } })");
  struct Case {
    const char* machine;
    WmiStatus status;
    const char* message;
  };
  const Case cases[] = {
      {"VISTA01", WmiStatus::NotAvailable, ""},                           // no WMI
      {"W2K01", WmiStatus::Error, "The RPC server is unavailable."},      // wmiError
      {"OFFLINE01", WmiStatus::Error, "The RPC server is unavailable."},  // off the network
      {"NOSUCH", WmiStatus::Error, "The RPC server is unavailable."},     // no such machine
      {"LOCKED01", WmiStatus::Error, "Access is denied."},                // not our admin
      {"", WmiStatus::NoRow, "Invalid class"},                            // ADMINPC
      {"\\\\xp01", WmiStatus::Row, ""},
  };
  for (const Case& c : cases) {
    const WmiResult result = Query(c.machine, "Select * from Win32_BIOS");
    EXPECT_EQ(result.status, c.status) << c.machine;
    EXPECT_EQ(result.message, c.message) << c.machine;
  }
}

TEST_F(LabWmiTest, EveryQueryIsOneCountedRoundTrip) {
  Query("XP01", "Select * from Win32_BIOS");
  Query("XP01", "Select * from Win32_Nothing");
  Query("VISTA01", "Select * from Win32_BIOS");
  Query("OFFLINE01", "Select * from Win32_BIOS");
  EXPECT_EQ(lab->Counts("XP01")[Facility::Wmi], 2u);
  EXPECT_EQ(lab->Counts("VISTA01")[Facility::Wmi], 1u);
  EXPECT_EQ(lab->Counts("OFFLINE01")[Facility::Wmi], 1u);
  EXPECT_EQ(lab->TotalCounts()[Facility::Wmi], 4u);
}

TEST_F(LabWmiTest, MalformedWmiKeysAreRefused) {
  const std::pair<std::string, std::string> cases[] = {
      {R"("wmi": { "Win32_BIOS": [1] })", "machines[3].wmi.Win32_BIOS[0]: must be an object"},
      {R"("wmi": { "Win32_BIOS": { "A": [] } })", "Win32_BIOS.A: must be a text or a number"},
      {R"("wmiError": 5)", "machines[3].wmiError: must be a text"},
  };
  int attempt = 0;
  for (const auto& [addition, message] : cases) {
    // A fresh copy each time: the change before left a broken lab.json behind.
    const auto parent = temp.path() / ("copy" + std::to_string(++attempt));
    std::filesystem::create_directories(parent);
    folder = test::CopyFixture("lab-basic", parent);
    try {
      ChangeMachine("XP02", addition);
      ADD_FAILURE() << "accepted: " << addition;
    } catch (const LabError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace lw::platform::lab
