#include "engine/shortcuts/ShellLinkVkt.h"

#include <chrono>
#include <exception>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "adminlib/AdminPaths.h"
#include "adminlib/FileOps.h"
#include "adminlib/FileTree.h"
#include "adminlib/LastError.h"

namespace lw::engine {
namespace {

using platform::WinError;

constexpr std::uint16_t kHotKeyControlAlt = 6 << 8;  // HOTKEYF_CONTROL | HOTKEYF_ALT, high byte
// Give the share's redirector a moment to let go of the deleted file before its folder goes.
constexpr std::chrono::milliseconds kSettleBeforeFolderRemoval{100};

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  for (std::size_t start = 0; start + part.size() <= text.size(); ++start) {
    std::size_t i = 0;
    while (i < part.size() && Lower(text[start + i]) == Lower(part[i]))
      ++i;
    if (i == part.size()) return true;
  }
  return false;
}

// Everything up to and including the last backslash ("" without one).
std::string PathPart(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// The name with its last extension (after the final period of the name part) replaced.
std::string ChangeExtension(std::string_view name, std::string_view extension) {
  const std::size_t delimiter = name.find_last_of(".\\:");
  if (delimiter != std::string_view::npos && name[delimiter] == '.') {
    return std::string(name.substr(0, delimiter)) + std::string(extension);
  }
  return std::string(name) + std::string(extension);
}

// A name that joined to a folder names an entry of that folder itself.
bool IsPlainEntryName(std::string_view name) {
  return adminlib::IsRealEntryName(name) && name.find(':') == std::string_view::npos;
}

bool Refuse() {
  adminlib::SetLastErrorCode(platform::kErrorInvalidName);
  return false;
}

bool Succeeded(WinError error) {
  if (error == platform::kErrorSuccess) return true;
  adminlib::SetLastErrorCode(error);
  return false;
}

bool IsMissing(WinError error) {
  return error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound;
}

// The caller's change report (or a scratch one), reset for `path`.
LinkChange& Report(LinkChange* change, LinkChange& scratch, std::string path) {
  LinkChange& report = change ? *change : scratch;
  report.effect = LinkEffect::None;
  report.path = std::move(path);
  return report;
}

// True when `path` is a file holding exactly `bytes`; `read` is what reading it answered.
bool HoldsBytes(platform::Platform& p, std::string_view path,
                const std::vector<std::uint8_t>& bytes, WinError* read = nullptr) {
  std::vector<std::uint8_t> existing;
  const WinError error = p.files->ReadWholeFile(path, platform::kMaxLinkFileBytes, &existing);
  if (read) *read = error;
  return error == platform::kErrorSuccess && existing == bytes;
}

// What a delete of report.path would find: true when it exists (Deleted); false when it does not
// (Absent) or cannot be looked at, with the reason in the last-error record.
bool LookBeforeDelete(platform::Platform& p, LinkChange& report) {
  if (p.files->GetFileAttributes(report.path) != platform::kInvalidFileAttributes) {
    report.effect = LinkEffect::Deleted;
    return true;
  }
  const WinError error = platform::GetThreadLastError();
  if (error == platform::kErrorSuccess || IsMissing(error)) {
    report.effect = LinkEffect::Absent;
    return Succeeded(platform::kErrorFileNotFound);
  }
  return Succeeded(error);
}

// Deletes the file report.path; a file that is not there fails as ever, reported Absent.
bool DeleteReportedFile(platform::Platform& p, LinkChange& report) {
  if (report.dryRun) return LookBeforeDelete(p, report);
  const WinError error = p.files->DeleteFile(report.path);
  if (IsMissing(error)) report.effect = LinkEffect::Absent;
  if (!Succeeded(error)) return false;
  report.effect = LinkEffect::Deleted;
  return true;
}

// The last name of a source path. Windows takes "/" as a separator as well as "\\", and a
// source chosen with a file dialog of the host can be written either way.
std::string SourceName(std::string_view source) {
  while (!source.empty() && (source.back() == '\\' || source.back() == '/'))
    source.remove_suffix(1);
  const std::size_t delimiter = source.find_last_of("\\/:");
  return std::string(delimiter == std::string_view::npos ? source : source.substr(delimiter + 1));
}

// The folder a directory copy writes to and a directory removal deletes: folder\(last name of
// the source). Empty when that name would lead out of `folder`.
std::string DirectoryTarget(std::string_view sourceFolder, std::string_view folder) {
  const std::string name = SourceName(sourceFolder);
  if (!IsPlainEntryName(name)) return {};
  return adminlib::IncludeTrailingBackslash(folder) + name;
}

}  // namespace

std::uint8_t ShowCmdFromText(std::string_view text) {
  if (text == "Minimized") return kShowMinimized;
  if (text == "Maximized") return kShowMaximized;
  return kShowNormal;
}

bool IsLinkNameInsideFolder(std::string_view linkName) {
  // One leading backslash only joins the name to the folder; two would name a server.
  if (linkName.starts_with('\\')) linkName.remove_prefix(1);
  // Windows reads both kinds of slash as separators, so both are checked here.
  std::size_t start = 0;
  while (true) {
    const std::size_t end = linkName.find_first_of("\\/", start);
    const std::string_view component = linkName.substr(
        start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!IsPlainEntryName(component)) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

bool CreateShellLink(platform::Platform& p, std::string_view target, std::string_view linkName,
                     std::string_view folder, std::string_view workingDirectory,
                     std::string_view description, std::uint8_t showCommand, std::uint8_t hotKey,
                     std::string_view iconFile, int iconIndex, std::string_view arguments,
                     LinkChange* change) {
  if (!IsLinkNameInsideFolder(linkName)) return Refuse();
  if (!p.shellLink) {
    adminlib::SetLastErrorCode(platform::kErrorNotSupported);
    return false;
  }
  platform::ShellLinkFields fields;
  fields.targetPath = std::string(target);
  fields.workingDirectory =
      workingDirectory.empty() ? PathPart(target) : std::string(workingDirectory);
  fields.description = std::string(description);
  fields.showCommand = showCommand;
  if (hotKey != 0) fields.hotKey = static_cast<std::uint16_t>(kHotKeyControlAlt | hotKey);
  fields.iconLocation = iconFile.empty() ? std::string(target) : std::string(iconFile);
  fields.iconIndex = iconIndex;
  fields.arguments = std::string(arguments);

  std::string fileName(linkName.starts_with('\\') ? linkName.substr(1) : linkName);
  if (!ContainsIgnoringCase(fileName, ".lnk")) fileName += ".lnk";
  const std::string fullPath = adminlib::IncludeTrailingBackslash(folder) + fileName;
  LinkChange scratch;
  LinkChange& report = Report(change, scratch, fullPath);
  try {
    // Rewriting the same bytes changes nothing but the file's times; it is left alone. Links
    // that cannot be encoded here are simply saved.
    std::vector<std::uint8_t> bytes;
    WinError read = platform::kErrorNotSupported;  // not read
    if (p.shellLink->Encode(fields, &bytes) == platform::kErrorSuccess &&
        HoldsBytes(p, fullPath, bytes, &read)) {
      report.effect = LinkEffect::Unchanged;
      return true;
    }
    if (!report.dryRun) {
      // The read already told whether the folder is there: a file found, or only the file
      // missing, means it is; a missing path means it is not. Each round trip counts.
      const bool folderThere =
          read == platform::kErrorSuccess || read == platform::kErrorFileNotFound;
      if (!folderThere &&
          !adminlib::ForceDirectories(p, PathPart(fullPath), read == platform::kErrorPathNotFound))
        return false;
      if (!Succeeded(p.shellLink->Save(fields, fullPath))) return false;
    }
    report.effect = LinkEffect::Written;
    return true;
  } catch (const std::exception& e) {
    adminlib::SetLastErrorText(e.what());
    return false;
  }
}

bool DeleteShellLink(platform::Platform& p, std::string_view linkName, std::string_view folder,
                     bool removeEmptiedFolder, LinkChange* change) {
  if (!IsLinkNameInsideFolder(linkName)) return Refuse();
  const std::string name = ChangeExtension(linkName, ".lnk");
  const std::string fileName = name.starts_with('\\') ? name : "\\" + name;
  const std::string fullPath = adminlib::ExcludeTrailingBackslash(folder) + fileName;
  LinkChange scratch;
  LinkChange& report = Report(change, scratch, fullPath);
  if (!DeleteReportedFile(p, report)) return false;
  if (!removeEmptiedFolder || report.dryRun) return true;
  std::this_thread::sleep_for(kSettleBeforeFolderRemoval);
  return adminlib::RemoveEmptyFolder(p, PathPart(fullPath));
}

bool CopyLinkFile(platform::Platform& p, std::string_view sourceFile, std::string_view folder,
                  LinkChange* change) {
  const std::string name = SourceName(sourceFile);
  if (!IsPlainEntryName(name)) return Refuse();
  LinkChange scratch;
  LinkChange& report = Report(change, scratch, adminlib::IncludeTrailingBackslash(folder) + name);
  std::vector<std::uint8_t> source;
  const WinError read = p.files->ReadWholeFile(sourceFile, platform::kMaxLinkFileBytes, &source);
  if (read == platform::kErrorSuccess && HoldsBytes(p, report.path, source)) {
    report.effect = LinkEffect::Unchanged;
    return true;
  }
  if (report.dryRun) {
    // The copy needs its source and an existing folder.
    if (!Succeeded(read)) return false;
    if (!adminlib::DirectoryExists(p, folder)) return Succeeded(platform::kErrorPathNotFound);
  } else if (!adminlib::CopyOneFile(p, sourceFile, report.path, adminlib::kCopyModeOverwrite)) {
    return false;
  }
  report.effect = LinkEffect::Written;
  return true;
}

bool DeleteLinkFile(platform::Platform& p, std::string_view fileName, std::string_view folder,
                    bool removeEmptiedFolder, LinkChange* change) {
  const std::string name = SourceName(fileName);
  if (!IsPlainEntryName(name)) return Refuse();
  LinkChange scratch;
  LinkChange& report = Report(change, scratch, adminlib::IncludeTrailingBackslash(folder) + name);
  if (!DeleteReportedFile(p, report)) return false;
  if (!removeEmptiedFolder || report.dryRun) return true;
  std::this_thread::sleep_for(kSettleBeforeFolderRemoval);
  return adminlib::RemoveEmptyFolder(p, folder);
}

bool CopyLinkDirectory(platform::Platform& p, std::string_view sourceFolder,
                       std::string_view folder, LinkChange* change) {
  const std::string target = DirectoryTarget(sourceFolder, folder);
  if (target.empty()) return Refuse();
  LinkChange scratch;
  LinkChange& report = Report(change, scratch, target);
  if (report.dryRun) {
    if (!adminlib::DirectoryExists(p, sourceFolder)) return Succeeded(platform::kErrorPathNotFound);
  } else if (!adminlib::CopyTree(p, sourceFolder, "*.*", target, nullptr, true,
                                 adminlib::kCopyModeOverwrite, true)) {
    return false;
  }
  report.effect = LinkEffect::Written;
  return true;
}

bool DeleteLinkDirectory(platform::Platform& p, std::string_view sourceFolder,
                         std::string_view folder, LinkChange* change) {
  const std::string target = DirectoryTarget(sourceFolder, folder);
  // A source named "..\" would otherwise empty the destination's parent.
  if (target.empty()) return Refuse();
  LinkChange scratch;
  LinkChange& report = Report(change, scratch, target);
  if (!LookBeforeDelete(p, report)) return false;
  if (report.dryRun) return true;
  if (!adminlib::DeleteTree(p, target, "*.*", true, nullptr, true)) {
    report.effect = LinkEffect::None;
    return false;
  }
  return true;
}

}  // namespace lw::engine
