#include "platform/lab/generator/WindowsPath.h"

namespace lw::labgen {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

void WindowsEnvironment::Set(std::string name, std::string value) {
  for (auto& [existing, text] : variables_) {
    if (SameIgnoringCase(existing, name)) {
      text = std::move(value);
      return;
    }
  }
  variables_.emplace_back(std::move(name), std::move(value));
}

std::string WindowsEnvironment::Expand(std::string_view text) const {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('%', pos);
    const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
    if (close == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, open - pos));
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const std::string* value = nullptr;
    for (const auto& [existing, content] : variables_) {
      if (SameIgnoringCase(existing, name)) value = &content;
    }
    if (value) {
      out += *value;
      pos = close + 1;
    } else {
      out += '%';
      pos = open + 1;
    }
  }
  return out;
}

std::string RelativeLabPath(std::string_view windowsPath) {
  std::string out;
  out.reserve(windowsPath.size());
  for (char c : windowsPath) {
    if (c == ':') continue;  // "C:" -> the drive folder "C"
    out += c == '\\' ? '/' : c;
  }
  while (!out.empty() && out.back() == '/')
    out.pop_back();
  return out;
}

std::filesystem::path LabPathOf(const std::filesystem::path& machineFolder,
                                std::string_view windowsPath) {
  return machineFolder / RelativeLabPath(windowsPath);
}

}  // namespace lw::labgen
