#include "engine/variables/DeploymentVariables.h"

#include <exception>
#include <functional>

#include "adminlib/AdminPaths.h"
#include "adminlib/MachineContext.h"
#include "adminlib/MachineNames.h"
#include "adminlib/OsFacts.h"
#include "adminlib/Profiles.h"
#include "engine/variables/FolderTable.h"
#include "engine/variables/ProfileFolders.h"

namespace lw::engine {

using DV = DeploymentVariables;

const std::array<NamedVariable, kNamedVariableCount> NamedVariables = {{
    {"%rootdir%", &DV::rootDir},
    {"%windir%", &DV::winDir},
    {"%winsysdir%", &DV::winSysDir},
    {"%programfilesdir%", &DV::programFilesDir},
    {"%cookiesdir%", &DV::cookiesDir},
    {"%startupcurrentuser%", &DV::startupCurrentUser},
    {"%startupallusers%", &DV::startupAllUsers},
    {"%profilecurr%", &DV::profileCurr},
    {"%profileall%", &DV::profileAll},
    {"%favorites%", &DV::favorites},
    {"%commonfavorites%", &DV::commonFavorites},
    {"%personal%", &DV::personal},
    {"%fonts%", &DV::fonts},
    {"%appdata%", &DV::appData},
    {"%localappdata%", &DV::localAppData},
    {"%commonappdata%", &DV::commonAppData},
    {"%history%", &DV::history},
    {"%programfilesdirx86%", &DV::programFilesDirX86},
    {"%commondocuments%", &DV::commonDocuments},
    {"%admintools%", &DV::adminTools},
    {"%commonadmintools%", &DV::commonAdminTools},
    {"%startmenu%", &DV::startMenu},
    {"%programs%", &DV::programs},
    {"%commonprograms%", &DV::commonPrograms},
    {"%desktopdirectory%", &DV::desktopDirectory},
    {"%commondesktopdirectory%", &DV::commonDesktopDirectory},
    {"%commonstartup%", &DV::commonStartup},
    {"%mypictures%", &DV::myPictures},
    {"%templates%", &DV::templates},
    {"%nethood%", &DV::netHood},
    {"%printhood%", &DV::printHood},
}};

const std::string* FindVariable(const DeploymentVariables& variables, std::string_view name) {
  for (const NamedVariable& named : NamedVariables) {
    if (name == named.name) return &(variables.*named.field);
  }
  return nullptr;
}

namespace {

using Rule = std::function<std::string()>;

// The first choice, or the second when the first fails outright (finding nothing is no failure).
std::string OrElse(const Rule& first, const Rule& second) {
  try {
    return first();
  } catch (const std::exception&) {
    return second();
  }
}

class VariableResolver {
 public:
  VariableResolver(adminlib::MachineContext& machine, adminlib::MachineContext& local,
                   bool interactive, VariablePass pass)
      : context_(machine),
        localContext_(local),
        machine_(adminlib::StripUncPrefix(machine.Machine())),
        local_(machine.Platform().system->ComputerName()),
        interactiveRules_(interactive || pass == VariablePass::Retry),
        retry_(pass == VariablePass::Retry) {}

  // The machine's own folder as a share path.
  std::string Remote(std::size_t row) const {
    std::string path, share;
    GetSpecialFolder(context_, row, path);
    adminlib::LocalPathToAdminShare(machine_, path, share);
    return share;
  }

  // The administrator's own folder, moved over to the machine: without a logged-on user there
  // is no user of the machine to ask, and the administrator's layout is the best guess.
  std::string Repointed(std::size_t row, bool convertWithMachine = false) const {
    std::string path, share;
    GetSpecialFolder(localContext_, row, path);
    adminlib::LocalPathToAdminShare(convertWithMachine ? machine_ : local_, path, share);
    return adminlib::ReplaceAllIgnoreCase(share, local_, machine_);
  }

  // A per-user folder: the logged-on user's, else the administrator's re-pointed.
  std::string User(std::size_t row, bool convertWithMachine = false) const {
    return interactiveRules_ ? Remote(row) : Repointed(row, convertWithMachine);
  }

  // A machine-wide folder, with the re-pointed one as alternative without a logon.
  std::string Common(std::size_t row) const {
    if (interactiveRules_) return Remote(row);
    return OrElse([&] { return Remote(row); }, [&] { return Repointed(row); });
  }

  std::string ProgramFilesDir() const {
    const auto folder = [&](std::size_t row) {
      return interactiveRules_ ? Remote(row) : Repointed(row, true);
    };
    std::string value;
    if (adminlib::IsWindowsXP(context_) || adminlib::IsWindows2000(context_) ||
        adminlib::IsWindows2003(context_) || adminlib::IsWindowsNT4(context_)) {
      value = folder(kRowProgramFiles);
    }
    if (adminlib::IsWindowsVista(context_)) {
      value = OrElse([&] { return folder(kRowProgramFilesX86); },
                     [&] { return folder(kRowProgramFiles); });
    }
    return value;
  }

  std::string ProgramFilesDirX86() const {
    if (interactiveRules_) {
      return OrElse([&] { return Remote(kRowProgramFilesX86); },
                    [&] { return Remote(kRowProgramFiles); });
    }
    return OrElse([&] { return Repointed(kRowProgramFilesX86); },
                  [&] { return Repointed(kRowProgramFiles); });
  }

  std::string CommonFavorites() const {
    if (retry_) return Remote(kRowCommonFavorites);
    return OrElse([&] { return Remote(kRowCommonFavorites); },
                  [&] { return Repointed(kRowCommonFavorites); });
  }

  std::string AdminTools() const {
    if (retry_) return Remote(kRowAdminTools);
    if (!interactiveRules_) return Repointed(kRowAdminTools);
    return OrElse([&] { return Remote(kRowAdminTools); },
                  [&] { return Repointed(kRowAdminTools); });
  }

  const std::string& machine() const { return machine_; }
  adminlib::MachineContext& context() const { return context_; }

 private:
  adminlib::MachineContext& context_;
  adminlib::MachineContext& localContext_;
  std::string machine_;
  std::string local_;
  bool interactiveRules_;
  bool retry_;
};

// Each variable on its own: one that fails takes its fallback and the others go on.
void GuardedRule(std::string& field, const Rule& rule, const std::string& fallback) {
  try {
    field = rule();
  } catch (const std::exception&) {
    field = fallback;
  }
}

}  // namespace

DeploymentVariables ResolveDeploymentVariables(adminlib::MachineContext& machine,
                                               adminlib::MachineContext& local, bool interactive,
                                               std::string_view osFamily, VariablePass pass,
                                               const VariableChoice& choice) {
  const VariableResolver r(machine, local, interactive, pass);
  const std::string& name = r.machine();
  DeploymentVariables v;
  v.machine = name;
  v.osFamily = std::string(osFamily);
  v.interactive = interactive;
  const bool retry = pass == VariablePass::Retry;
  // The first pass reads the drive before its rules: a failure there fails the whole pass and
  // calls for the retry. The retry reads it inside the rule of "%rootdir%", so the same failure
  // only costs that variable its value.
  if (!retry) v.installDrive = GetInstallDrive(machine);
  // Only the chosen variables are looked up; a create needs one destination.
  const auto Guarded = [&](std::string& field, const Rule& rule, const std::string& fallback) {
    if (choice.all || (choice.only && &field == &(v.*choice.only)))
      GuardedRule(field, rule, fallback);
  };

  const std::string cShare = "\\\\" + name + "\\C$";
  const bool winnt = osFamily == "W2K" || osFamily == "NT4";
  const std::string windowsFallback = cShare + (winnt ? "\\WINNT" : "\\WINDOWS");

  Guarded(
      v.rootDir,
      [&] {
        if (retry) v.installDrive = GetInstallDrive(machine);
        return "\\\\" + name + "\\" + v.installDrive + "$";
      },
      cShare);
  Guarded(
      v.winDir, [&] { return r.Remote(kRowWindows); }, windowsFallback);
  Guarded(
      v.winSysDir, [&] { return r.Remote(kRowSystem); }, windowsFallback + "\\System32");
  Guarded(
      v.programFilesDir, [&] { return r.ProgramFilesDir(); }, cShare + "\\Program Files");
  Guarded(
      v.cookiesDir, [&] { return r.User(kRowCookies, true); }, cShare);
  Guarded(
      v.startupCurrentUser, [&] { return r.User(kRowStartup, true); }, cShare);
  Guarded(
      v.startupAllUsers, [&] { return r.Common(kRowCommonStartup); }, cShare);
  Guarded(
      v.profileCurr, [&] { return GetCurrentUserPath(machine); }, cShare);
  Guarded(
      v.profileAll, [&] { return GetAllUsersPath(machine); }, cShare);
  Guarded(
      v.favorites, [&] { return r.User(kRowFavorites); }, cShare);
  Guarded(
      v.commonFavorites, [&] { return r.CommonFavorites(); }, cShare);
  Guarded(
      v.personal, [&] { return r.User(kRowPersonal); }, cShare);
  Guarded(
      v.fonts, [&] { return r.User(kRowFonts); }, cShare);
  Guarded(
      v.appData, [&] { return r.User(kRowAppData); }, cShare);
  Guarded(
      v.localAppData, [&] { return r.User(kRowLocalAppData); }, cShare);
  Guarded(
      v.commonAppData, [&] { return r.Common(kRowCommonAppData); }, cShare);
  Guarded(
      v.history, [&] { return r.User(kRowHistory); }, cShare);
  Guarded(
      v.programFilesDirX86, [&] { return r.ProgramFilesDirX86(); }, cShare + "\\Program Files");
  Guarded(
      v.commonDocuments, [&] { return r.Common(kRowCommonDocuments); }, cShare);
  Guarded(
      v.adminTools, [&] { return r.AdminTools(); }, cShare);
  Guarded(
      v.commonAdminTools, [&] { return r.User(kRowCommonAdminTools); }, cShare);
  Guarded(
      v.startMenu, [&] { return r.User(kRowStartMenu); }, cShare);
  Guarded(
      v.programs, [&] { return r.User(kRowPrograms); }, cShare);
  Guarded(
      v.commonPrograms, [&] { return r.Common(kRowCommonPrograms); }, cShare);
  Guarded(
      v.desktopDirectory, [&] { return r.User(kRowDesktopDirectory); }, cShare);
  Guarded(
      v.commonDesktopDirectory, [&] { return r.Common(kRowCommonDesktopDirectory); }, cShare);
  Guarded(
      v.commonStartup, [&] { return r.User(kRowCommonStartup); }, cShare);
  Guarded(
      v.myPictures, [&] { return r.User(kRowMyPictures); }, cShare);
  Guarded(
      v.templates, [&] { return r.User(kRowTemplates); }, cShare);
  Guarded(
      v.netHood, [&] { return r.User(kRowNetHood); }, cShare);
  Guarded(
      v.printHood, [&] { return r.User(kRowPrintHood); }, cShare);

  Guarded(
      v.allUsersProfile, [&] { return GetAllUsersPath(machine); }, cShare);
  Guarded(
      v.userTemp, [&] { return GetUserTempPath(machine); }, cShare);
  Guarded(
      v.userTempInternetFiles, [&] { return GetTempInternetFilesPath(machine); }, cShare);
  Guarded(
      v.userQuickLaunch, [&] { return GetQuickLaunchPath(machine); }, cShare);
  return v;
}

DeploymentVariables ResolveDeploymentVariablesWithRetry(adminlib::MachineContext& machine,
                                                        adminlib::MachineContext& local,
                                                        bool interactive, std::string_view osFamily,
                                                        bool& usedRetry,
                                                        const VariableChoice& choice) {
  usedRetry = false;
  try {
    return ResolveDeploymentVariables(machine, local, interactive, osFamily, VariablePass::First,
                                      choice);
  } catch (const std::exception&) {
    usedRetry = true;
    return ResolveDeploymentVariables(machine, local, interactive, osFamily, VariablePass::Retry,
                                      choice);
  }
}

DeploymentVariables ResolveDeploymentVariables(platform::Platform& p, std::string_view machine,
                                               bool interactive, std::string_view osFamily,
                                               VariablePass pass) {
  adminlib::MachineContext context(p, machine);
  adminlib::MachineContext local(p, p.system->ComputerName());
  return ResolveDeploymentVariables(context, local, interactive, osFamily, pass);
}

DeploymentVariables ResolveDeploymentVariablesWithRetry(platform::Platform& p,
                                                        std::string_view machine, bool interactive,
                                                        std::string_view osFamily,
                                                        bool& usedRetry) {
  adminlib::MachineContext context(p, machine);
  adminlib::MachineContext local(p, p.system->ComputerName());
  return ResolveDeploymentVariablesWithRetry(context, local, interactive, osFamily, usedRetry);
}

}  // namespace lw::engine
