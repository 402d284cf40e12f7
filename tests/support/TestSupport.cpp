#include "tests/support/TestSupport.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace lw::test {

TempDir::TempDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("linkwright-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path FixturePath(const std::string& relative) {
  return std::filesystem::path(LW_FIXTURES_DIR) / relative;
}

std::filesystem::path CopyFixture(const std::string& name,
                                  const std::filesystem::path& destination) {
  const auto target = destination / name;
  std::filesystem::copy(FixturePath(name), target, std::filesystem::copy_options::recursive);
  return target;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string ReadText(const std::filesystem::path& file) {
  const auto bytes = ReadBytes(file);
  return {bytes.begin(), bytes.end()};
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
  WriteBytes(file, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace lw::test
