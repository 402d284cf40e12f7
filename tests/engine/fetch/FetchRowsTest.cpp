#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adminlib/Profiles.h"
#include "engine/fetch/FetchRows.h"
#include "engine/variables/DeploymentVariables.h"
#include "engine/variables/ProfileFolders.h"
#include "tests/engine/variables/VariablesFixture.h"

namespace lw::engine::test {
namespace {

// The report's rows for one machine, in order; written out here so a reordering shows.
const std::vector<std::string> kExpectedNames = {
    "%rootdir%",
    "%windir%",
    "%winsysdir%",
    "%programfilesdir%",
    "%cookiesdir%",
    "%startupcurrentuser%",
    "%startupallusers%",
    "%profilecurr%",
    "%profileall%",
    "%favorites%",
    "%commonfavorites%",
    "%personal%",
    "%fonts%",
    "%appdata%",
    "%localappdata%",
    "%commonappdata%",
    "%history%",
    "%programfilesdirx86%",
    "%commondocuments%",
    "%admintools%",
    "%commonadmintools%",
    "%startmenu%",
    "%programs%",
    "%commonprograms%",
    "%desktopdirectory%",
    "%commondesktopdirectory%",
    "%commonstartup%",
    "%mypictures%",
    "%templates%",
    "%nethood%",
    "%printhood%",
    "%windowsfolder%",
    "%rootdir%",
    "%profilerootpart%",
    "%installdrive%",
    "%profilecurr%",
    "%username%",
    "%UserDomain%",
    "%InstUserData%",
    "%InstUserDataRemote%",
    "%ZekGetAllUsersPath%",
    "%ZekGetCurrentUserPath%",
    "%ZekGetUserName%",
    "%ZekGetAllUsersPartName%",
};

struct Row {
  std::string domain, machine, value, variable;
};

class RecordingSink : public VariableRowSink {
 public:
  std::vector<Row> rows;
  void AddVariableRow(std::string_view domain, std::string_view machine, std::string_view value,
                      std::string_view variable) override {
    rows.push_back(
        {std::string(domain), std::string(machine), std::string(value), std::string(variable)});
  }
};

class FetchRowsTest : public VariablesFixture {
 protected:
  // What a worker does for the machine before its report: the logged-on user when there is
  // one, the installer SIDs, the variables; then the report.
  std::vector<Row> Report(const std::string& machine, bool interactive, const std::string& family,
                          FetchFindings findings = {}) {
    if (interactive) {
      std::string sid;
      EXPECT_TRUE(adminlib::GetLoggedOnUser(platform_, machine, findings.userName,
                                            findings.userDomain, sid));
    }
    if (findings.instUserData.empty())
      findings.instUserData = GetInstallerUserDataSid(platform_, "ADMINPC");
    if (findings.instUserDataRemote.empty())
      findings.instUserDataRemote = GetInstallerUserDataSid(platform_, machine);
    variables_ = ResolveDeploymentVariables(platform_, machine, interactive, family);
    RecordingSink sink;
    WriteFetchVariableRows(platform_, "CORP", machine, variables_, findings, sink);
    return sink.rows;
  }

  static std::string ValueAt(const std::vector<Row>& rows, std::size_t number) {
    return number >= 1 && number <= rows.size() ? rows[number - 1].value : "<no row>";
  }

  // Every row whole and in order, rows 1 to 31 with the resolved variables, 33 and 36 repeats.
  void ExpectLayout(const std::vector<Row>& rows, const std::string& machine) {
    ASSERT_EQ(rows.size(), 44u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].variable, kExpectedNames[i]) << "row " << i + 1;
      EXPECT_EQ(rows[i].domain, "CORP") << "row " << i + 1;
      EXPECT_EQ(rows[i].machine, machine) << "row " << i + 1;
      if (i < 31) {
        const std::string* resolved = FindVariable(variables_, kExpectedNames[i]);
        ASSERT_NE(resolved, nullptr) << kExpectedNames[i];
        EXPECT_EQ(rows[i].value, *resolved) << kExpectedNames[i];
      }
    }
    EXPECT_EQ(ValueAt(rows, 33), ValueAt(rows, 1));
    EXPECT_EQ(ValueAt(rows, 36), ValueAt(rows, 8));
  }

  DeploymentVariables variables_;
};

TEST_F(FetchRowsTest, LoggedOnUserOfAnXpMachine) {
  const std::vector<Row> rows = Report("XP01", true, "XP");
  ExpectLayout(rows, "XP01");

  struct Expected {
    std::size_t number;
    const char* value;
  };
  for (const Expected& e : {
           Expected{1, "\\\\XP01\\C$"},
           Expected{2, "\\\\XP01\\C$\\WINDOWS"},
           Expected{8, "\\\\XP01\\C$\\Documents and Settings\\jsmith.CORP"},
           Expected{25, "\\\\XP01\\C$\\Documents and Settings\\jsmith.CORP\\Desktop"},
           Expected{26, "\\\\XP01\\C$\\Documents and Settings\\All Users\\Desktop"},
           Expected{32, "WINDOWS"},
           Expected{33, "\\\\XP01\\C$"},
           Expected{34, "Documents and Settings"},
           Expected{35, "C:"},
           Expected{36, "\\\\XP01\\C$\\Documents and Settings\\jsmith.CORP"},
           Expected{37, "jsmith"},
           Expected{38, "CORP"},
           Expected{39, "S-1-5-18"},
           Expected{40, "S-1-5-18"},
           Expected{41, "\\\\XP01\\C$\\Documents and Settings\\All Users"},
           Expected{42, "\\\\XP01\\C$\\Documents and Settings\\jsmith.CORP"},
           Expected{43, "jsmith.CORP"},
           Expected{44, "All Users"},
       }) {
    EXPECT_EQ(ValueAt(rows, e.number), e.value) << "row " << e.number;
  }
}

TEST_F(FetchRowsTest, UserAndInstallerRowsAreTheWorkersFindings) {
  // The worker found these earlier; the report shows them rather than asking again.
  const FetchFindings findings{"someone", "ELSEWHERE", "S-1-5-21-1", "S-1-5-21-2"};
  const std::vector<Row> rows = Report("XP01", false, "XP", findings);
  ExpectLayout(rows, "XP01");
  EXPECT_EQ(ValueAt(rows, 37), "someone");
  EXPECT_EQ(ValueAt(rows, 38), "ELSEWHERE");
  EXPECT_EQ(ValueAt(rows, 39), "S-1-5-21-1");
  EXPECT_EQ(ValueAt(rows, 40), "S-1-5-21-2");
}

TEST_F(FetchRowsTest, NobodyLoggedOnShowsTheLastUsersOwnFolders) {
  // The worker mounts the last user's hive when nobody is logged on.
  MountMbrown();
  const std::vector<Row> rows = Report("VISTA01", false, "VISTA");
  ExpectLayout(rows, "VISTA01");

  struct Expected {
    std::size_t number;
    const char* value;
  };
  for (const Expected& e : {
           Expected{2, "\\\\VISTA01\\C$\\Windows"},
           Expected{8, "\\\\VISTA01\\C$\\Users\\mbrown"},
           // Per-user folders: the last user's, read from the mounted hive, as a create uses them.
           Expected{25, "\\\\VISTA01\\C$\\Users\\mbrown\\Desktop"},
           Expected{26, "\\\\VISTA01\\C$\\Users\\Public\\Desktop"},
           Expected{32, "Windows"},
           // The profiles folder is that of the last user's profile.
           Expected{34, "Users"},
           Expected{35, "C:"},
           Expected{36, "\\\\VISTA01\\C$\\Users\\mbrown"},
           Expected{37, ""},
           Expected{38, ""},
           Expected{41, "\\\\VISTA01\\C$\\Users\\Public"},
           Expected{42, "\\\\VISTA01\\C$\\Users\\mbrown"},
           Expected{43, "mbrown"},
           Expected{44, "Public"},
       }) {
    EXPECT_EQ(ValueAt(rows, e.number), e.value) << "row " << e.number;
  }
}

TEST_F(FetchRowsTest, AFailingLookupLeavesItsValueEmptyAndTheReportWhole) {
  const DeploymentVariables variables = ResolveDeploymentVariables(platform_, "XP01", true, "XP");
  // The profiles folder cannot be read any more when the report is written.
  faulty_->failingValue = "ProfileImagePath";
  RecordingSink sink;
  EXPECT_NO_THROW(WriteFetchVariableRows(platform_, "CORP", "XP01", variables,
                                         FetchFindings{"jsmith", "CORP", "S-1-5-18", "S-1-5-18"},
                                         sink));
  ASSERT_EQ(sink.rows.size(), 44u);
  EXPECT_EQ(sink.rows[7].value, "\\\\XP01\\C$\\Documents and Settings\\jsmith.CORP");
  EXPECT_EQ(sink.rows[31].value, "WINDOWS");
  EXPECT_EQ(sink.rows[33].value, "");  // %profilerootpart%
  EXPECT_EQ(sink.rows[34].value, "C:");
  EXPECT_EQ(sink.rows[42].value, "jsmith.CORP");
}

}  // namespace
}  // namespace lw::engine::test
