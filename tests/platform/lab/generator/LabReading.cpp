#include "tests/platform/lab/generator/LabReading.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "tests/support/TestSupport.h"

namespace lw::test::labgen {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Windows paths ignore case, as the lab does when it resolves them.
std::filesystem::path ChildIgnoringCase(const std::filesystem::path& folder,
                                        const std::string& name) {
  if (std::filesystem::exists(folder / name) || !std::filesystem::is_directory(folder)) {
    return folder / name;
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (Lower(entry.path().filename().string()) == Lower(name)) return entry.path();
  }
  return folder / name;
}

}  // namespace

nlohmann::json ReadLabJson(const std::filesystem::path& lab) {
  std::ifstream in(lab / "lab.json");
  return nlohmann::json::parse(in);
}

platform::regfile::RegDocument ReadHive(const std::filesystem::path& file) {
  return platform::regfile::ParseRegFile(ReadBytes(file));
}

std::optional<std::string> TextValue(const platform::regfile::RegDocument& hive,
                                     const std::string& key, const std::string& name) {
  const auto found = hive.root->FindPath(key);
  const auto* value = found ? found->FindValue(name) : nullptr;
  if (!value) return std::nullopt;
  const auto data = platform::regfile::ToApiData(*value);
  std::string text(data.bytes.begin(), data.bytes.end());
  while (!text.empty() && text.back() == '\0')
    text.pop_back();
  return text;
}

std::optional<std::uint32_t> DwordValue(const platform::regfile::RegDocument& hive,
                                        const std::string& key, const std::string& name) {
  const auto found = hive.root->FindPath(key);
  const auto* value = found ? found->FindValue(name) : nullptr;
  if (!value || value->type != platform::RegType::Dword || value->data.size() != 4) {
    return std::nullopt;
  }
  std::uint32_t n = 0;
  for (int i = 3; i >= 0; --i)
    n = (n << 8) | value->data[static_cast<std::size_t>(i)];
  return n;
}

std::filesystem::path MachinePath(const std::filesystem::path& machineFolder,
                                  const std::string& windowsPath, const std::string& systemRoot) {
  std::string path = windowsPath;
  auto replace = [&path](const std::string& variable, const std::string& value) {
    const std::string lower = Lower(path);
    const auto pos = lower.find(variable);
    if (pos != std::string::npos) path.replace(pos, variable.size(), value);
  };
  replace("%systemdrive%", "C:");
  replace("%systemroot%", systemRoot);
  std::filesystem::path result = machineFolder;
  std::string component;
  for (char c : path + "\\") {
    if (c != '\\') {
      if (c != ':') component += c;
      continue;
    }
    if (!component.empty()) result = ChildIgnoringCase(result, component);
    component.clear();
  }
  return result;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> ReadTree(
    const std::filesystem::path& root) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string relative =
        std::filesystem::relative(entry.path(), root).string() + (entry.is_directory() ? "/" : "");
    tree.emplace_back(
        relative, entry.is_regular_file() ? ReadBytes(entry.path()) : std::vector<std::uint8_t>{});
  }
  std::sort(tree.begin(), tree.end());
  return tree;
}

void RemoveLab(const std::filesystem::path& lab) {
  std::vector<std::filesystem::path> children;
  for (const auto& entry : std::filesystem::directory_iterator(lab))
    children.push_back(entry.path());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < children.size(); i = next++) {
      std::error_code ignored;
      std::filesystem::remove_all(children[i], ignored);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back(work);
  for (auto& thread : threads)
    thread.join();
  std::filesystem::remove_all(lab);
}

}  // namespace lw::test::labgen
