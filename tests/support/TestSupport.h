#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lw::test {

/// A fresh folder under the system's temporary folder, removed with everything in it when the
/// object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

/// Path of a file or folder under tests/fixtures.
std::filesystem::path FixturePath(const std::string& relative);

/// Copies a fixture lab (tests/fixtures/<name>) into `destination`, so a test may change the
/// files on its shares without touching the source tree. Returns the copy's path.
std::filesystem::path CopyFixture(const std::string& name,
                                  const std::filesystem::path& destination);

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
std::string ReadText(const std::filesystem::path& file);
void WriteText(const std::filesystem::path& file, const std::string& text);

/// Removes a variable from the process's environment.
void UnsetEnvironmentVariable(const char* name);

/// Whether this host's file names may hold a backslash (POSIX), which Windows reads as a folder
/// separator.
bool HostNamesMayHoldBackslashes();

/// Runs a program of the build machine through the shell, standard error joined to its output.
/// False when this host cannot start the build machine's programs (Windows, Wine).
bool RunBuildMachineProgram(const std::string& commandLine, std::string* output, int* exitCode);

}  // namespace lw::test
