#include <gtest/gtest.h>

#include "platform/lab/Lab.h"
#include "tests/support/TestSupport.h"

namespace lw::platform::lab {
namespace {

// A one-machine lab whose lab.json the cases below break in one place each.
constexpr const char* kValid = R"({
  "format": 1,
  "localComputer": "PC1",
  "identity": "CORP\\admin",
  "domains": [{"name": "CORP", "sid": "S-1-5-21-1-2-3",
               "accounts": [{"name": "admin", "rid": 500, "type": "user"}]}],
  "machines": [{"name": "PC1", "domain": "CORP", "os": "5.1", "rttMs": 2}]
})";

// The least a machine's registry holds: the version lab.json gives and the Windows folder.
constexpr const char* kHklm = R"(Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion]
"CurrentVersion"="5.1"
"SystemRoot"="C:\\WINDOWS"
)";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(LabConfigTest, MalformedLabNamesFilePlaceAndProblem) {
  const std::pair<std::string, std::string> cases[] = {
      {Replace(kValid, "\"rttMs\": 2", "\"rttMs\": \"fast\""),
       "machines[0].rttMs: must be a number"},
      {Replace(kValid, "\"rttMs\": 2", "\"rttMs\": -1"), "machines[0].rttMs: must lie from 0"},
      {Replace(kValid, "\"os\": \"5.1\"", "\"os\": \"XP\""),
       "machines[0].os: must be \"major.minor\""},
      {Replace(kValid, "\"domain\": \"CORP\"", "\"domain\": \"NOPE\""),
       "machines[0].domain: no domain or workgroup \"NOPE\""},
      {Replace(kValid, "\"localComputer\": \"PC1\"", "\"localComputer\": \"PC9\""),
       "localComputer: no machine \"PC9\""},
      {Replace(kValid, "CORP\\\\admin", "CORP\\\\ghost"),
       "identity: no user account \"CORP\\ghost\""},
      {Replace(kValid, "S-1-5-21-1-2-3", "S-1-x"), "domains[0].sid: \"S-1-x\" is not a SID"},
      {Replace(kValid, "\"format\": 1", "\"format\": 2"), "\"format\" must be 1"},
      {Replace(kValid, "\"type\": \"user\"", "\"type\": \"robot\""),
       "domains[0].accounts[0].type: must be user, group or alias"},
      {Replace(kValid, "\"rttMs\": 2}", "\"rttMs\": 2, \"address\": \"10.0.0.300\"}"),
       "machines[0].address: \"10.0.0.300\" is not an IPv4 address"},
      {Replace(kValid, "}]\n}", "}]\n"), "not valid JSON"},
      {Replace(kValid, "\"format\": 1", "\"format\": 1e999"),
       "not valid JSON: line 2, column 17: number overflow parsing '1e999'"},
      {Replace(kValid, "\"rttMs\": 2", "\"rttMs\": -2e400"),
       "not valid JSON: line 7, column 77: number overflow parsing '-2e400'"},
  };
  for (const auto& [json, message] : cases) {
    test::TempDir temp;
    std::filesystem::create_directory(temp.path() / "PC1");
    test::WriteText(temp.path() / "lab.json", json);
    try {
      Lab::Load(temp.path());
      ADD_FAILURE() << "accepted: " << message;
    } catch (const LabError& error) {
      const std::string what = error.what();
      EXPECT_NE(what.find((temp.path() / "lab.json").string()), std::string::npos) << what;
      EXPECT_NE(what.find(message), std::string::npos) << what;
    }
  }
}

TEST(LabConfigTest, MissingMachineFolderAndMissingLab) {
  test::TempDir temp;
  test::WriteText(temp.path() / "lab.json", kValid);
  EXPECT_THROW(Lab::Load(temp.path()), LabError);
  EXPECT_THROW(Lab::Load(temp.path() / "nowhere"), LabError);
  std::filesystem::create_directory(temp.path() / "PC1");
  test::WriteText(temp.path() / "PC1" / "HKLM.reg", kHklm);
  EXPECT_NO_THROW(Lab::Load(temp.path()));
}

TEST(LabConfigTest, AMachineWithoutItsRegistryOrAControllerThatIsNoMachineIsRefused) {
  const std::string hklm = kHklm;
  struct Case {
    std::string lab;
    const char* hklm;  // null: no HKLM.reg at all
    bool hklmIsFolder;
    const char* file;  // the file the message names
    const char* message;
  };
  const std::string withController =
      Replace(kValid, "\"sid\": \"S-1-5-21-1-2-3\",",
              "\"sid\": \"S-1-5-21-1-2-3\", \"controller\": \"DC1\",");
  const std::string cut = hklm.substr(0, hklm.find("\"CurrentVersion\"") + 20);
  const std::string otherVersion = Replace(hklm, "\"5.1\"", "\"5.0\"");
  const std::string userHive = Replace(hklm, "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER");
  const Case cases[] = {
      {kValid, nullptr, false, "PC1/HKLM.reg", "is missing"},
      {kValid, nullptr, true, "PC1/HKLM.reg", "is not a plain file"},
      {kValid, cut.c_str(), false, "PC1/HKLM.reg", "line 4"},
      {kValid, "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n", false,
       "PC1/HKLM.reg", "has no CurrentVersion"},
      {kValid, "\x7f\x01garbage", false, "PC1/HKLM.reg", "line 1"},
      {kValid, otherVersion.c_str(), false, "PC1/HKLM.reg",
       "CurrentVersion \"5.0\" is not the \"os\" \"5.1\" of PC1"},
      {kValid, userHive.c_str(), false, "PC1/HKLM.reg", "not HKEY_LOCAL_MACHINE"},
      {withController, kHklm, false, "lab.json", "domains[0].controller: no machine \"DC1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    test::TempDir temp;
    std::filesystem::create_directory(temp.path() / "PC1");
    test::WriteText(temp.path() / "lab.json", c.lab);
    if (c.hklm) test::WriteText(temp.path() / "PC1" / "HKLM.reg", c.hklm);
    if (c.hklmIsFolder) std::filesystem::create_directory(temp.path() / "PC1" / "HKLM.reg");
    try {
      Lab::Load(temp.path());
      ADD_FAILURE() << "accepted";
    } catch (const LabError& error) {
      const std::string what = error.what();
      const auto file = temp.path() / std::filesystem::path(c.file).make_preferred();
      EXPECT_NE(what.find(file.string()), std::string::npos) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
}

TEST(LabConfigTest, Ipv4Text) {
  EXPECT_EQ(ParseIpv4("10.20.0.11"), 0x0A14000Bu);
  EXPECT_EQ(FormatIpv4(0x0A14000Bu), "10.20.0.11");
  for (const char* bad : {"", "10.20.0", "10.20.0.256", "1.2.3.4.5", "a.b.c.d", "1..2.3"}) {
    EXPECT_FALSE(ParseIpv4(bad)) << bad;
  }
}

}  // namespace
}  // namespace lw::platform::lab
