#include "engine/fetch/FetchRows.h"

#include <exception>
#include <functional>
#include <utility>

#include "adminlib/MachineContext.h"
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
std::string ProfileRootPart(adminlib::MachineContext& machine) {
  std::string profiles;
  GetSpecialFolder(machine, kRowProfiles, profiles);
  return profiles.size() >= 3 ? profiles.substr(3) : std::string();
}

}  // namespace

std::vector<FetchVariableRow> FetchVariableRows(adminlib::MachineContext& machine,
                                                const DeploymentVariables& variables,
                                                const FetchFindings& findings) {
  adminlib::MachineContext& m = machine;
  // The values that only the report lists, looked up now in row order.
  const std::vector<std::pair<std::string_view, std::string>> lookedUp = {
      {"%windowsfolder%", Guarded([&] { return GetWindowsFolderName(m); })},
      {"%profilerootpart%", Guarded([&] { return ProfileRootPart(m); })},
      {"%installdrive%", Guarded([&] { return GetInstallDrive(m) + ":"; })},
      {"%username%", findings.userName},
      {"%UserDomain%", findings.userDomain},
      {"%InstUserData%", findings.instUserData},
      {"%InstUserDataRemote%", findings.instUserDataRemote},
      {"%ZekGetAllUsersPath%", Guarded([&] { return GetAllUsersPath(m); })},
      {"%ZekGetCurrentUserPath%", Guarded([&] { return GetCurrentUserPath(m); })},
      {"%ZekGetUserName%", Guarded([&] { return GetUserProfileName(m); })},
      {"%ZekGetAllUsersPartName%", Guarded([&] { return GetAllUsersPartName(m); })},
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

void WriteFetchVariableRows(adminlib::MachineContext& machine, std::string_view domain,
                            const DeploymentVariables& variables, const FetchFindings& findings,
                            VariableRowSink& sink) {
  const std::vector<FetchVariableRow> rows = FetchVariableRows(machine, variables, findings);
  for (const FetchVariableRow& row : rows) {
    sink.AddVariableRow(domain, machine.Machine(), row.value, row.variable);
  }
}

void WriteFetchVariableRows(platform::Platform& p, std::string_view domain,
                            std::string_view machine, const DeploymentVariables& variables,
                            const FetchFindings& findings, VariableRowSink& sink) {
  adminlib::MachineContext context(p, machine);
  WriteFetchVariableRows(context, domain, variables, findings, sink);
}

}  // namespace lw::engine
