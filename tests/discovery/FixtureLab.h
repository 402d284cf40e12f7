#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

namespace lw::discovery::test {

/// A platform over a new copy of the fixture lab in `parent`, the first occurrence of each text
/// of lab.json replaced; its preferences live in `configFolder`.
inline std::shared_ptr<platform::Platform> LoadFixtureLab(
    const std::filesystem::path& parent, const std::filesystem::path& configFolder,
    const std::vector<std::pair<std::string, std::string>>& replacements = {}) {
  std::filesystem::create_directories(parent);
  const auto folder = lw::test::CopyFixture("lab-basic", parent);
  std::string json = lw::test::ReadText(folder / "lab.json");
  for (const auto& [from, to] : replacements)
    json.replace(json.find(from), from.size(), to);
  lw::test::WriteText(folder / "lab.json", json);
  platform::PlatformOptions options;
  options.labFolder = folder.string();
  options.configFolder = configFolder.string();
  return platform::CreatePlatform(options);
}

}  // namespace lw::discovery::test
