/*
 * Reads three details from a machine's registry through the library's registry object, each on a
 * root key the caller already connected: the server comment, a text describing the processors, and
 * the installed applications. Each reader opens its own read-only registry object on that root.
 * The two list readers also open one object per subkey and reach it by its full path below the
 * root. The raw facts then go to ProcessorText and InstalledAppsText, which build the stored
 * texts.
 */
#include "discovery/details/RegistryDetails.h"

#include <vector>

#include "adminlib/TextFormat.h"
#include "adminlib/VktRegistry.h"
#include "discovery/details/DetailConversions.h"

namespace lw::discovery {
namespace {

constexpr const char* kServerParametersKey =
    "\\SYSTEM\\CurrentControlSet\\Services\\lanmanserver\\parameters";
constexpr const char* kCentralProcessorKey = "\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor";
constexpr const char* kUninstallKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

}  // namespace

std::string StringOrEmpty(adminlib::TVktRegistry& registry, std::string_view name) {
  std::string value;
  // Clearing on failure makes a missing or non-string value give "", whatever the failed read left
  // in the buffer.
  if (!registry.ReadStringEx(name, value)) value.clear();
  return value;
}

std::string ReadServerComment(platform::Platform& p, platform::HKey root) {
  adminlib::TVktRegistry registry(p, platform::kKeyRead);
  registry.SetRootKey(root);
  if (!registry.OpenKeyReadOnly(kServerParametersKey)) return {};
  return StringOrEmpty(registry, "srvcomment");
}

std::string ReadProcessors(platform::Platform& p, platform::HKey root) {
  adminlib::TVktRegistry registry(p, platform::kKeyRead);
  registry.SetRootKey(root);
  if (!registry.OpenKeyReadOnly(kCentralProcessorKey)) return {};
  std::vector<ProcessorFacts> processors;
  for (const std::string& key : registry.GetKeyNames()) {
    adminlib::TVktRegistry processor(p, platform::kKeyRead);
    processor.SetRootKey(root);
    // One processor key that cannot be opened throws away every processor read so far, and the
    // answer is "". The installed-apps walk below skips such a key instead.
    if (!processor.OpenKeyReadOnly(std::string(kCentralProcessorKey) + "\\" + key)) return {};
    ProcessorFacts facts;
    facts.identifier = StringOrEmpty(processor, "Identifier");
    facts.name = StringOrEmpty(processor, "ProcessorNameString");
    facts.vendor = StringOrEmpty(processor, "VendorIdentifier");
    // A missing or non-integer "~MHz" value gives the processor 0 MHz rather than dropping it.
    if (!processor.ReadIntegerEx("~MHz", facts.mhz)) facts.mhz = 0;
    processors.push_back(std::move(facts));
  }
  return ProcessorText(processors);
}

std::string ReadInstalledApps(platform::Platform& p, platform::HKey root) {
  adminlib::TVktRegistry registry(p, platform::kKeyRead);
  registry.SetRootKey(root);
  if (!registry.OpenKeyReadOnly(kUninstallKey)) return {};
  std::vector<std::string> lines;
  for (const std::string& key : registry.GetKeyNames()) {
    adminlib::TVktRegistry entry(p, platform::kKeyRead);
    entry.SetRootKey(root);
    if (!entry.OpenKeyReadOnly(std::string(kUninstallKey) + "\\" + key)) continue;
    // A display name that is blank after trimming leaves the entry out.
    std::string line = adminlib::TrimText(StringOrEmpty(entry, "DisplayName"));
    if (line.empty()) continue;
    std::string version;
    // The version is appended only when DisplayVersion reads as a string, so "Tool" with "2.1"
    // gives "Tool (2.1)" and "Tool" alone stays "Tool".
    if (entry.ReadStringEx("DisplayVersion", version)) line += " (" + version + ")";
    lines.push_back(std::move(line));
  }
  return InstalledAppsText(lines);
}

}  // namespace lw::discovery
