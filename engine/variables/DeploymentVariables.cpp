/*
 * Builds one machine's deployment variables. Each folder is looked up through the machine context,
 * turned into an administrative-share path and stored in its DeploymentVariables field;
 * NamedVariables maps each "%name%" text to its field for FindVariable. Every lookup runs inside a
 * guard that replaces a failure with a fallback under the machine's C$ share. Only the
 * install-drive read of the first pass, or anything else outside the rules, can fail the whole
 * resolve, and the WithRetry functions answer that with the retry pass. A VariableChoice limits
 * the lookups to all fields or just one, and the Platform overloads build their own MachineContext
 * for the call.
 */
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

// Four fields (allUsersProfile, userTemp, userTempInternetFiles, userQuickLaunch) have no entry,
// so FindVariable never returns them.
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

// A linear, case-sensitive search: "%WINDIR%" gives null. The returned pointer points into
// `variables` and is valid only while that object lives.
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
  // Only std::exception is caught, so the second rule runs for those alone; any other thrown type
  // passes through.
  try {
    return first();
  } catch (const std::exception&) {
    return second();
  }
}

class VariableResolver {
 public:
  // The name is stripped of its UNC prefix once here and reused for every share path and for the
  // result's `machine`.
  explicit VariableResolver(adminlib::MachineContext& machine)
      : context_(machine), machine_(adminlib::StripUncPrefix(machine.Machine())) {}

  // The machine's own folder as a share path. Per-user rows are read for the user logged on,
  // or for the last user whose hive the worker mounted; with neither they are empty, never
  // another computer's folder moved over.
  std::string Remote(std::size_t row) const {
    std::string path, share;
    // Fills the machine's local path for the row; LocalPathToAdminShare then rewrites it as a path
    // through that machine's administrative share.
    GetSpecialFolder(context_, row, path);
    adminlib::LocalPathToAdminShare(machine_, path, share);
    return share;
  }

  std::string ProgramFilesDir() const {
    std::string value;
    // An OS that matches none of these checks gets an empty value rather than the fallback, since
    // nothing is thrown.
    if (adminlib::IsWindowsXP(context_) || adminlib::IsWindows2000(context_) ||
        adminlib::IsWindows2003(context_) || adminlib::IsWindowsNT4(context_)) {
      value = Remote(kRowProgramFiles);
    }
    if (adminlib::IsWindowsVista(context_)) {
      // On Vista the x86 row is tried first, and the plain row is used only when that lookup
      // throws.
      value = OrElse([&] { return Remote(kRowProgramFilesX86); },
                     [&] { return Remote(kRowProgramFiles); });
    }
    return value;
  }

  std::string ProgramFilesDirX86() const {
    return OrElse([&] { return Remote(kRowProgramFilesX86); },
                  [&] { return Remote(kRowProgramFiles); });
  }

  const std::string& machine() const { return machine_; }

 private:
  adminlib::MachineContext& context_;
  std::string machine_;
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

DeploymentVariables ResolveDeploymentVariables(adminlib::MachineContext& machine, bool interactive,
                                               std::string_view osFamily, VariablePass pass,
                                               const VariableChoice& choice) {
  // Built once, so every rule shares the same context and stripped machine name.
  const VariableResolver r(machine);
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
    // Compares the field's address with the chosen member inside `v`. For example, only =
    // &DV::winDir resolves winDir alone, and in the retry pass installDrive then stays empty
    // because it is read only inside the rootDir rule.
    if (choice.all || (choice.only && &field == &(v.*choice.only)))
      GuardedRule(field, rule, fallback);
  };

  // With name "PC17" this is \\PC17\C$, the root of every fallback.
  const std::string cShare = "\\\\" + name + "\\C$";
  // "W2K" or "NT4" gives \\PC17\C$\WINNT; any other family, including an empty one, gives
  // \\PC17\C$\WINDOWS.
  const bool winnt = osFamily == "W2K" || osFamily == "NT4";
  const std::string windowsFallback = cShare + (winnt ? "\\WINNT" : "\\WINDOWS");

  Guarded(
      v.rootDir,
      [&] {
        if (retry) v.installDrive = GetInstallDrive(machine);
        // With installDrive "D" this yields \\PC17\D$; a failed drive read falls back to the C$
        // share.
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
      v.cookiesDir, [&] { return r.Remote(kRowCookies); }, cShare);
  Guarded(
      v.startupCurrentUser, [&] { return r.Remote(kRowStartup); }, cShare);
  Guarded(
      v.startupAllUsers, [&] { return r.Remote(kRowCommonStartup); }, cShare);
  Guarded(
      v.profileCurr, [&] { return GetCurrentUserPath(machine); }, cShare);
  Guarded(
      v.profileAll, [&] { return GetAllUsersPath(machine); }, cShare);
  Guarded(
      v.favorites, [&] { return r.Remote(kRowFavorites); }, cShare);
  Guarded(
      v.commonFavorites, [&] { return r.Remote(kRowCommonFavorites); }, cShare);
  Guarded(
      v.personal, [&] { return r.Remote(kRowPersonal); }, cShare);
  Guarded(
      v.fonts, [&] { return r.Remote(kRowFonts); }, cShare);
  Guarded(
      v.appData, [&] { return r.Remote(kRowAppData); }, cShare);
  Guarded(
      v.localAppData, [&] { return r.Remote(kRowLocalAppData); }, cShare);
  Guarded(
      v.commonAppData, [&] { return r.Remote(kRowCommonAppData); }, cShare);
  Guarded(
      v.history, [&] { return r.Remote(kRowHistory); }, cShare);
  Guarded(
      v.programFilesDirX86, [&] { return r.ProgramFilesDirX86(); }, cShare + "\\Program Files");
  Guarded(
      v.commonDocuments, [&] { return r.Remote(kRowCommonDocuments); }, cShare);
  Guarded(
      v.adminTools, [&] { return r.Remote(kRowAdminTools); }, cShare);
  Guarded(
      v.commonAdminTools, [&] { return r.Remote(kRowCommonAdminTools); }, cShare);
  Guarded(
      v.startMenu, [&] { return r.Remote(kRowStartMenu); }, cShare);
  Guarded(
      v.programs, [&] { return r.Remote(kRowPrograms); }, cShare);
  Guarded(
      v.commonPrograms, [&] { return r.Remote(kRowCommonPrograms); }, cShare);
  Guarded(
      v.desktopDirectory, [&] { return r.Remote(kRowDesktopDirectory); }, cShare);
  Guarded(
      v.commonDesktopDirectory, [&] { return r.Remote(kRowCommonDesktopDirectory); }, cShare);
  // Reads the same row as startupAllUsers, so the two always get the same value when both are
  // resolved.
  Guarded(
      v.commonStartup, [&] { return r.Remote(kRowCommonStartup); }, cShare);
  Guarded(
      v.myPictures, [&] { return r.Remote(kRowMyPictures); }, cShare);
  Guarded(
      v.templates, [&] { return r.Remote(kRowTemplates); }, cShare);
  Guarded(
      v.netHood, [&] { return r.Remote(kRowNetHood); }, cShare);
  Guarded(
      v.printHood, [&] { return r.Remote(kRowPrintHood); }, cShare);

  // Same lookup as profileAll, made on its own so that either field can be chosen alone.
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
                                                        bool interactive, std::string_view osFamily,
                                                        bool& usedRetry,
                                                        const VariableChoice& choice) {
  // Reset first so that a successful first pass reports false.
  usedRetry = false;
  try {
    return ResolveDeploymentVariables(machine, interactive, osFamily, VariablePass::First, choice);
  } catch (const std::exception&) {
    usedRetry = true;
    return ResolveDeploymentVariables(machine, interactive, osFamily, VariablePass::Retry, choice);
  }
}

DeploymentVariables ResolveDeploymentVariables(platform::Platform& p, std::string_view machine,
                                               bool interactive, std::string_view osFamily,
                                               VariablePass pass) {
  // The context lives only for this call; the result holds its own strings, so nothing refers back
  // to the context.
  adminlib::MachineContext context(p, machine);
  // Uses the default choice, so every variable is resolved.
  return ResolveDeploymentVariables(context, interactive, osFamily, pass);
}

DeploymentVariables ResolveDeploymentVariablesWithRetry(platform::Platform& p,
                                                        std::string_view machine, bool interactive,
                                                        std::string_view osFamily,
                                                        bool& usedRetry) {
  adminlib::MachineContext context(p, machine);
  return ResolveDeploymentVariablesWithRetry(context, interactive, osFamily, usedRetry);
}

}  // namespace lw::engine
