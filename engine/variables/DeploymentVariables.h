#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Platform.h"

namespace lw::adminlib {
class MachineContext;
}

namespace lw::engine {

// The deployment variables of one machine: its folders as administrative-share paths, resolved
// once per machine and action by the worker that owns them.

struct DeploymentVariables {
  // The inputs the folders were computed from.
  std::string machine;
  std::string osFamily;
  std::string installDrive;
  bool interactive = false;

  std::string rootDir;
  std::string winDir;
  std::string winSysDir;
  std::string programFilesDir;
  std::string cookiesDir;
  std::string startupCurrentUser;
  std::string startupAllUsers;
  std::string profileCurr;
  std::string profileAll;
  std::string favorites;
  std::string commonFavorites;
  std::string personal;
  std::string fonts;
  std::string appData;
  std::string localAppData;
  std::string commonAppData;
  std::string history;
  std::string programFilesDirX86;
  std::string commonDocuments;
  std::string adminTools;
  std::string commonAdminTools;
  std::string startMenu;
  std::string programs;
  std::string commonPrograms;
  std::string desktopDirectory;
  std::string commonDesktopDirectory;
  std::string commonStartup;
  std::string myPictures;
  std::string templates;
  std::string netHood;
  std::string printHood;

  // Destinations without a variable name of their own.
  std::string allUsersProfile;
  std::string userTemp;
  std::string userTempInternetFiles;
  std::string userQuickLaunch;
};

/// The variable names ("%windir%" ...) with their fields, in the order they are resolved.
struct NamedVariable {
  const char* name;
  std::string DeploymentVariables::*field;
};
inline constexpr std::size_t kNamedVariableCount = 31;
extern const std::array<NamedVariable, kNamedVariableCount> NamedVariables;

/// The value of a named variable ("%windir%", compared exactly), or null for another name.
const std::string* FindVariable(const DeploymentVariables& variables, std::string_view name);

/// Which rules a pass uses. The retry pass reads the install drive inside the rule of "%rootdir%",
/// for when the first pass failed as a whole.
enum class VariablePass { First, Retry };

/// Which variables a pass resolves: all of them (a fetch lists them), or only the one a
/// destination needs; the others stay empty.
struct VariableChoice {
  bool all = true;
  std::string DeploymentVariables::*only = nullptr;  // with all false; null resolves none
};

/// Resolves the chosen variables of the machine. Per-user folders are the machine's own for its
/// logged-on user, or, when nobody is logged on, for the last user whose hive is mounted; with
/// neither they are empty. `interactive` is only recorded. A rule that fails takes its fallback;
/// only a failure outside the rules escapes.
DeploymentVariables ResolveDeploymentVariables(adminlib::MachineContext& machine, bool interactive,
                                               std::string_view osFamily, VariablePass pass,
                                               const VariableChoice& choice = {});

/// ResolveDeploymentVariables, and when that fails as a whole, the retry pass;
/// `usedRetry` tells which one gave the result.
DeploymentVariables ResolveDeploymentVariablesWithRetry(adminlib::MachineContext& machine,
                                                        bool interactive, std::string_view osFamily,
                                                        bool& usedRetry,
                                                        const VariableChoice& choice = {});

/// Every variable of a machine, with connections of its own.
DeploymentVariables ResolveDeploymentVariables(platform::Platform& p, std::string_view machine,
                                               bool interactive, std::string_view osFamily,
                                               VariablePass pass = VariablePass::First);
DeploymentVariables ResolveDeploymentVariablesWithRetry(platform::Platform& p,
                                                        std::string_view machine, bool interactive,
                                                        std::string_view osFamily, bool& usedRetry);

}  // namespace lw::engine
