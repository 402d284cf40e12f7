/*
 * Writes one machine's simulated disk into a folder named after it. TreeWriter first collects
 * every folder and file: the HKLM.reg hive, the Windows folder, Program Files and installed apps,
 * common and default-profile shell folders, each profile with its NTUSER.DAT, and data-drive
 * folders. Write then creates all folders, parents first, and writes the files after. Paths are
 * matched without regard to case, and the first spelling seen is the one written to disk.
 */
#include "platform/lab/generator/MachineFolder.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/lab/generator/MachineHive.h"
#include "platform/lab/generator/ShellFolders.h"
#include "platform/lab/generator/UserHive.h"
#include "platform/lab/generator/WindowsPath.h"

namespace lw::labgen {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

const std::vector<std::uint8_t> kProgram = {'M', 'Z'};  // a program's first two bytes suffice

// Collects a machine's folders and files, then creates each folder once, parents first.
// Windows paths ignore case ("system32" and "System32" are one folder), so every path is
// spelt as its first mention spelt it.
class TreeWriter {
 public:
  // Adds the folder and walks up its ancestors, stopping at the first one already known, since
  // that one's ancestors were added with it.
  void Folder(const std::string& windowsPath) {
    std::string relative = Canonical(RelativeLabPath(windowsPath));
    while (!relative.empty() && folders_.insert(relative).second) {
      const auto slash = relative.rfind('/');
      if (slash == std::string::npos) break;
      relative.resize(slash);
    }
  }
  // A path with no backslash, such as "HKLM.reg", registers no folder and is written at the
  // machine folder's root.
  void File(const std::string& windowsPath, std::vector<std::uint8_t> bytes) {
    const auto slash = windowsPath.rfind('\\');
    if (slash != std::string::npos) Folder(windowsPath.substr(0, slash));
    files_.emplace_back(Canonical(RelativeLabPath(windowsPath)), std::move(bytes));
  }
  void Program(const std::string& folder, std::string_view name) {
    File(folder + "\\" + std::string(name), kProgram);
  }

  // create_directory reports no error for a folder that already exists, but the lab folder above
  // `root` must exist. Files are written only after all folders are created.
  void Write(const std::filesystem::path& root) const {
    std::error_code error;
    std::filesystem::create_directory(root, error);
    if (error) throw std::runtime_error("cannot create " + root.string() + ": " + error.message());
    for (const auto& folder : folders_) {  // a parent sorts before its children
      std::filesystem::create_directory(root / folder, error);
      if (error) {
        throw std::runtime_error("cannot create " + (root / folder).string() + ": " +
                                 error.message());
      }
    }
    for (const auto& [relative, bytes] : files_) {
      const auto path = root / relative;
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
      if (!out) throw std::runtime_error("cannot write " + path.string());
    }
  }

 private:
  // Each prefix is keyed in lower case, and emplace keeps the first spelling. After
  // "C/Windows/System32", the path "C/WINDOWS/system32/config" becomes
  // "C/Windows/System32/config".
  std::string Canonical(const std::string& relative) {
    std::string spelt;
    std::string key;
    std::size_t start = 0;
    while (start < relative.size()) {
      const std::size_t end = std::min(relative.find('/', start), relative.size());
      const std::string component = relative.substr(start, end - start);
      key += "/" + Lower(component);
      const auto [known, added] =
          spellings_.emplace(key, spelt + (spelt.empty() ? "" : "/") + component);
      spelt = known->second;
      start = end + 1;
    }
    return spelt;
  }

  std::map<std::string, std::string> spellings_;  // lower-case path -> its first spelling
  std::set<std::string> folders_;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files_;
};

void AddWindowsFolder(TreeWriter& tree, const Machine& m) {
  const std::string root = SystemRootOf(m.family);
  const std::string system32 = root + "\\" + System32Of(m.family);
  for (const char* program : {"explorer.exe", "notepad.exe", "regedit.exe"}) {
    tree.Program(root, program);
  }
  for (const char* program : {"cmd.exe", "userinit.exe", "regedt32.exe", "calc.exe"}) {
    tree.Program(system32, program);
  }
  // Relies on OsFamily's declaration order: Xp and every later family get mstsc.exe and the
  // wallpaper folder.
  if (m.family >= OsFamily::Xp) tree.Program(system32, "mstsc.exe");
  for (const char* folder : {"config", "drivers"})
    tree.Folder(system32 + "\\" + folder);
  for (const char* folder : {"Fonts", "inf", "Media", "Temp"})
    tree.Folder(root + "\\" + folder);
  if (m.family >= OsFamily::Xp) tree.Folder(root + "\\Web\\Wallpaper");
  if (m.family == OsFamily::Nt4) tree.Folder("C:\\TEMP");
}

void AddProgramFiles(TreeWriter& tree, const Machine& m) {
  std::vector<std::string> roots = {ProgramFilesOf(m)};
  // 64-bit machines get the stock folders under both Program Files roots.
  if (m.x64) roots.push_back(ProgramFiles32Of(m));
  for (const auto& root : roots) {
    tree.Folder(root + "\\Common Files");
    tree.Program(root + "\\Internet Explorer", "iexplore.exe");
    tree.Program(root + "\\Windows NT\\Accessories", "wordpad.exe");
  }
  for (const InstalledApp& installed : m.apps) {
    const App& app = *installed.app;
    // Only a 64-bit app on a 64-bit machine goes under the native root; every other app goes under
    // the 32-bit root.
    const std::string root = m.x64 && app.x64 ? ProgramFilesOf(m) : ProgramFiles32Of(m);
    const std::string folder = root + "\\" + std::string(app.folder);
    tree.Program(folder, app.executable);
    // Apps whose key does not start with '{' also get an uninstall.exe.
    if (app.key.front() != '{') tree.Program(folder, "uninstall.exe");
  }
}

void AddProfileFolders(TreeWriter& tree, const Machine& m, const WindowsEnvironment& env) {
  for (const auto& folder : UserShellFolders(m.family, HasInetCache(*m.os)))
    tree.Folder(env.Expand(folder.path));
  for (const auto& folder : UserExtraFolders(m.family))
    tree.Folder(env.Expand(folder));
}

}  // namespace

void WriteMachineFolder(const Machine& m, const std::filesystem::path& labFolder) {
  TreeWriter tree;
  tree.File("HKLM.reg", BuildMachineHive(m));
  AddWindowsFolder(tree, m);
  AddProgramFiles(tree, m);

  const WindowsEnvironment machineEnv = MachineEnvironment(m);
  for (const auto& folder : CommonShellFolders(m.family))
    tree.Folder(machineEnv.Expand(folder.path));
  if (m.family >= OsFamily::Vista) tree.Folder("C:\\Users\\Public\\Downloads");

  // The template every new profile is copied from.
  Profile defaultProfile;
  // Only the image path is set, which is enough to expand the default profile's folders.
  defaultProfile.imagePath = ProfilesDirectoryOf(m.family) + "\\" + DefaultProfileNameOf(m.family);
  AddProfileFolders(tree, m, ProfileEnvironment(m, defaultProfile));

  for (const Profile& profile : m.profiles) {
    const std::string home = ProfileFolderOf(m, profile);
    // Service profiles get just their home folder, not the user shell folders.
    if (profile.service) {
      tree.Folder(home);
      if (profile.sid == "S-1-5-18") continue;  // SYSTEM's hive is the machine's DEFAULT
    } else {
      AddProfileFolders(tree, m, ProfileEnvironment(m, profile));
    }
    tree.File(home + "\\NTUSER.DAT", BuildUserHive(m, profile));
  }

  if (m.dataDrive) {
    // Servers and controllers get share folders on D:, other machines a single data folder.
    const bool server = m.role == Role::Server || m.role == Role::DomainController;
    for (const char* folder :
         server ? std::vector<const char*>{"D:\\Shares\\Public", "D:\\Shares\\Software"}
                : std::vector<const char*>{"D:\\Data"}) {
      tree.Folder(folder);
    }
  }
  // Each machine's folder is named after the machine, inside the lab folder.
  tree.Write(labFolder / m.name);
}

}  // namespace lw::labgen
