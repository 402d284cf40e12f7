#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/CliContext.h"

// scan: fills a machine file (.nml) from the network, as the machine tree's scan commands do.
namespace lw::app::cli {

enum class ScanKind { Network, Domain, Range, Fetch };

struct ScanOptions {
  ScanKind kind = ScanKind::Network;
  std::string domain;    // domain: the domain scanned; fetch: the domain (empty: the provider's)
  std::string provider;  // empty: the LAN Manager provider's name
  bool providerGiven = false;
  std::string from;  // range: first and last address
  std::string to;
  std::vector<std::string> ignore;  // range: addresses not looked up
  std::optional<int> days;          // fetch: rescan machines scanned more than N days ago
  std::string inFile;               // merge into this machine file
  std::string outFile;              // write here (default: the --in file)
  std::optional<std::string> options;
};

/// The names --options takes, comma-separated: each detail option's field name without "dc"
/// (any letter case), "all" or "none".
std::string DetailOptionNames();
/// The mask a --options list asks for; throws UsageError naming an unknown entry.
std::uint32_t ParseDetailOptionList(std::string_view list);

int RunScan(CliContext& context, const ScanOptions& options);

}  // namespace lw::app::cli
