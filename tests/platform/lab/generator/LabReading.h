#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/regfile/RegFile.h"

// Reading a generated lab back, independently of the generator's own code.
namespace lw::test::labgen {

nlohmann::json ReadLabJson(const std::filesystem::path& lab);
platform::regfile::RegDocument ReadHive(const std::filesystem::path& file);

/// A value's text (REG_SZ, REG_EXPAND_SZ) without its terminator; nullopt when absent.
std::optional<std::string> TextValue(const platform::regfile::RegDocument& hive,
                                     const std::string& key, const std::string& name);
std::optional<std::uint32_t> DwordValue(const platform::regfile::RegDocument& hive,
                                        const std::string& key, const std::string& name);

/// Expands %SystemDrive% and %SystemRoot% (any case) and maps "C:\..." into the machine's folder,
/// matching each component ignoring case.
std::filesystem::path MachinePath(const std::filesystem::path& machineFolder,
                                  const std::string& windowsPath, const std::string& systemRoot);

/// Every file below `root` with its bytes, by relative path.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> ReadTree(
    const std::filesystem::path& root);

/// Removes a lab folder, its machines' folders on several threads: deleting a big lab mostly
/// waits on the file system.
void RemoveLab(const std::filesystem::path& lab);

}  // namespace lw::test::labgen
