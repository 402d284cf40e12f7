#include <gtest/gtest.h>

#include <sstream>

#include "platform/lab/generator/LabGenerator.h"
#include "platform/lab/generator/LabTour.h"
#include "tests/platform/lab/generator/LabReading.h"
#include "tests/support/TestSupport.h"

namespace lw::labgen {
namespace {

// The tour's line of a machine.
std::string LineOf(const std::string& tour, const std::string& machine) {
  std::istringstream lines(tour);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  " + machine + " ", 0) == 0) return line;
  }
  return "";
}

TEST(LabTour, ShowsTheLocalComputerEveryDomainAndEveryMachineWithItsState) {
  test::TempDir dir;
  LabSettings settings;
  settings.machines = 40;
  settings.seed = 8;
  settings.domainNames = {"ALPHA", "BETA"};
  settings.offlineFraction = 0.1;
  settings.lockedDownFraction = 0.1;
  settings.name = "Tour test";
  GenerateLab(settings, dir.path());
  const auto lab = test::labgen::ReadLabJson(dir.path());

  const std::string tour = DescribeLab(dir.path());
  EXPECT_NE(tour.find("Lab: Tour test\n"), std::string::npos) << tour;
  EXPECT_NE(tour.find("Local computer: ADMINPC (Windows "), std::string::npos);
  EXPECT_NE(tour.find("running as ALPHA\\Administrator"), std::string::npos);
  EXPECT_NE(tour.find("Domain ALPHA (controller ALPHADC01)"), std::string::npos);
  EXPECT_NE(tour.find("Domain BETA (controller BETADC01)"), std::string::npos);
  EXPECT_NE(tour.find("Workgroup WORKGROUP"), std::string::npos);

  int offline = 0;
  int locked = 0;
  for (const auto& m : lab["machines"]) {
    const std::string name = m["name"];
    const std::string line = LineOf(tour, name);
    ASSERT_FALSE(line.empty()) << name << "\n" << tour;
    EXPECT_NE(line.find(m["address"].get<std::string>()), std::string::npos) << line;
    if (!m["ping"].get<bool>()) {
      ++offline;
      EXPECT_NE(line.find("offline"), std::string::npos) << line;
    }
    if (m.contains("interactiveUser")) {
      EXPECT_NE(line.find(m["interactiveUser"].get<std::string>()), std::string::npos) << line;
    }
    if (line.find("locked down") != std::string::npos) ++locked;
    if (m["os"] == "5.1") {
      EXPECT_NE(line.find("Windows XP"), std::string::npos) << line;
    }
  }
  EXPECT_GT(offline, 0);
  EXPECT_GT(locked, 0);
  test::labgen::RemoveLab(dir.path());
}

TEST(LabTour, RefusesAFolderWithoutALab) {
  test::TempDir dir;
  EXPECT_THROW(DescribeLab(dir.path()), std::runtime_error);
}

}  // namespace
}  // namespace lw::labgen
