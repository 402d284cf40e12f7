#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lw::labgen {

/// The environment variables a machine's registry paths use (%SystemRoot%, %USERPROFILE%, ...),
/// looked up ignoring case as Windows does.
class WindowsEnvironment {
 public:
  void Set(std::string name, std::string value);
  /// Replaces every %NAME% that is set; unknown ones stay as written.
  std::string Expand(std::string_view text) const;

 private:
  std::vector<std::pair<std::string, std::string>> variables_;
};

/// "C:\Documents and Settings\jsmith" -> "<machineFolder>/C/Documents and Settings/jsmith".
std::filesystem::path LabPathOf(const std::filesystem::path& machineFolder,
                                std::string_view windowsPath);

/// "C:\a\b" -> "C/a/b": the relative form the generator collects folders in.
std::string RelativeLabPath(std::string_view windowsPath);

}  // namespace lw::labgen
