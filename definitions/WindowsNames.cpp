#include "definitions/WindowsNames.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace lw::definitions {
namespace {

bool IsControl(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The device names Windows keeps in every folder, with or without an extension.
bool IsReservedDeviceName(std::string_view name) {
  std::string base = Upper(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ')
    base.pop_back();
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  if (std::find(kPlain.begin(), kPlain.end(), base) != kPlain.end()) return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// A control character shown by its number: printed as it is it would be invisible.
std::string CharacterText(char c) {
  if (IsControl(c)) return "the control character " + std::to_string(static_cast<unsigned char>(c));
  return Quoted(std::string_view(&c, 1));
}

}  // namespace

std::string FileNameProblem(std::string_view name) {
  for (const char c : name) {
    if (IsControl(c) || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
      return Quoted(name) + " holds " + CharacterText(c) +
             ", which Windows does not allow in a name";
  }
  if (IsReservedDeviceName(name))
    return Quoted(name) + " is a device name Windows reserves (CON, PRN, AUX, NUL, COM1-9, LPT1-9)";
  if (!name.empty() && (name.back() == '.' || name.back() == ' '))
    return Quoted(name) + " ends in a " + (name.back() == '.' ? "dot" : "space") +
           ", which Windows drops from a name";
  return {};
}

std::string LinkNameProblem(std::string_view linkName) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = linkName.find('\\', start);
    const std::string_view part = linkName.substr(
        start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty() && !linkName.empty())
      return Quoted(linkName) + " has an empty folder or file name between its backslashes";
    if (std::string problem = FileNameProblem(part); !problem.empty()) return problem;
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
}

std::string TargetPathProblem(std::string_view target) {
  for (const char c : target) {
    if (IsControl(c) || std::string_view("<>\"|?*").find(c) != std::string_view::npos)
      return Quoted(target) + " holds " + CharacterText(c) +
             ", which Windows does not allow in a path";
  }
  const std::size_t colon = target.find(':');
  if (colon == std::string_view::npos) return {};
  const bool drivePath = colon == 1 && std::isalpha(static_cast<unsigned char>(target[0])) &&
                         target.size() > 2 && (target[2] == '\\' || target[2] == '/');
  if (!drivePath || target.find(':', colon + 1) != std::string_view::npos) {
    return Quoted(target) +
           " is no path Windows accepts: a colon belongs only after the drive letter, "
           "followed by a backslash (C:\\Folder\\Program.exe)";
  }
  return {};
}

}  // namespace lw::definitions
