#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/variables/DeploymentVariables.h"
#include "platform/Platform.h"

namespace lw::adminlib {
class MachineContext;
}

namespace lw::engine {

// The Fetch Variables report: for each machine, what every deployment variable resolves to,
// so the administrator sees the folders the create and remove actions would use there.

/// Receives the report's rows. The worker passes its reporting object, which adds each row
/// whole and serialised with the main window (several workers report at once).
class VariableRowSink {
 public:
  virtual ~VariableRowSink() = default;
  /// Appends one row: domain, machine, variable name and value.
  virtual void AddVariableRow(std::string_view domain, std::string_view machine,
                              std::string_view value, std::string_view variable) = 0;
};

/// What the worker learnt about the machine before its report: the interactive user (both
/// empty without an interactive logon) and the installer user data SIDs of the administrator's
/// computer and of the machine.
struct FetchFindings {
  std::string userName;
  std::string userDomain;
  std::string instUserData;
  std::string instUserDataRemote;
};

/// One row of the report.
struct FetchVariableRow {
  std::string variable;
  std::string value;
};

inline constexpr std::size_t kFetchRowCount = 44;

/// The variable names of the report, in the order the rows are written; "%rootdir%" and
/// "%profilecurr%" appear twice.
extern const std::array<const char*, kFetchRowCount> FetchVariableNames;

/// The 44 rows of a machine. The resolved folders come from `variables`; the values listed only
/// in the report are looked up on the machine now. A lookup that fails leaves its value empty
/// instead of cutting the report short.
std::vector<FetchVariableRow> FetchVariableRows(adminlib::MachineContext& machine,
                                                const DeploymentVariables& variables,
                                                const FetchFindings& findings);

/// Computes the machine's 44 rows and only then hands them to `sink` in order, so a machine's
/// report is never left half written.
void WriteFetchVariableRows(adminlib::MachineContext& machine, std::string_view domain,
                            const DeploymentVariables& variables, const FetchFindings& findings,
                            VariableRowSink& sink);
/// The same for a machine name, with connections of its own.
void WriteFetchVariableRows(platform::Platform& p, std::string_view domain,
                            std::string_view machine, const DeploymentVariables& variables,
                            const FetchFindings& findings, VariableRowSink& sink);

}  // namespace lw::engine
