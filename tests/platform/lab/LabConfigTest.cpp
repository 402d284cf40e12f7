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
  EXPECT_NO_THROW(Lab::Load(temp.path()));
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
