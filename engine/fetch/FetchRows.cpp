#include "engine/fetch/FetchRows.h"

#include <exception>
#include <functional>
#include <utility>

#include "adminlib/MachineNames.h"
#include "engine/variables/FolderTable.h"
#include "engine/variables/ProfileFolders.h"

namespace lw::engine {

const std::array<const char*, kFetchRowCount> FetchVariableNames = {{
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
}};

namespace {

// A report-only lookup that fails shows as an empty value: the machine's other rows still
// tell the administrator what they can.
std::string Guarded(const std::function<std::string()>& lookup) {
  try {
    return lookup();
  } catch (const std::exception&) {
    return {};
  }
}

// "C:\Documents and Settings" without its drive, colon and backslash.
std::string ProfileRootPart(platform::Platform& p, const std::string& machine) {
  std::string profiles;
  GetSpecialFolder(p, machine, kRowProfiles, profiles);
  return profiles.size() >= 3 ? profiles.substr(3) : std::string();
}

}  // namespace

std::vector<FetchVariableRow> FetchVariableRows(platform::Platform& p, std::string_view machine,
                                                const DeploymentVariables& variables,
                                                const FetchFindings& findings) {
  const std::string name = adminlib::StripUncPrefix(machine);
  // The values that only the report lists, looked up now in row order.
  const std::vector<std::pair<std::string_view, std::string>> lookedUp = {
      {"%windowsfolder%", Guarded([&] { return GetWindowsFolderName(p, name); })},
      {"%profilerootpart%", Guarded([&] { return ProfileRootPart(p, name); })},
      {"%installdrive%", Guarded([&] { return GetInstallDrive(p, name) + ":"; })},
      {"%username%", findings.userName},
      {"%UserDomain%", findings.userDomain},
      {"%InstUserData%", findings.instUserData},
      {"%InstUserDataRemote%", findings.instUserDataRemote},
      {"%ZekGetAllUsersPath%", Guarded([&] { return GetAllUsersPath(p, name); })},
      {"%ZekGetCurrentUserPath%", Guarded([&] { return GetCurrentUserPath(p, name); })},
      {"%ZekGetUserName%", Guarded([&] { return GetUserProfileName(p, name); })},
      {"%ZekGetAllUsersPartName%", Guarded([&] { return GetAllUsersPartName(p, name); })},
  };

  std::vector<FetchVariableRow> rows;
  rows.reserve(kFetchRowCount);
  for (const char* variable : FetchVariableNames) {
    FetchVariableRow row{variable, {}};
    if (const std::string* resolved = FindVariable(variables, variable)) {
      row.value = *resolved;
    } else {
      for (const auto& [lookedUpName, value] : lookedUp) {
        if (lookedUpName == variable) {
          row.value = value;
          break;
        }
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void WriteFetchVariableRows(platform::Platform& p, std::string_view domain,
                            std::string_view machine, const DeploymentVariables& variables,
                            const FetchFindings& findings, VariableRowSink& sink) {
  const std::vector<FetchVariableRow> rows = FetchVariableRows(p, machine, variables, findings);
  for (const FetchVariableRow& row : rows) {
    sink.AddVariableRow(domain, machine, row.value, row.variable);
  }
}

}  // namespace lw::engine
