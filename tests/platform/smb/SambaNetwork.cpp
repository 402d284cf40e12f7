/*
 * Finds the Samba test network a test process runs in and turns its description into values the
 * tests use. Find reads the network folder from LINKWRIGHT_SMB_NETWORK, parses network.env in that
 * folder with ReadEnvironmentFile, and fills in the workgroup, the machine list, the down machine
 * and two credentials. The other methods only build paths under that folder, and Options gives the
 * settings every test client is made with.
 */
#include "tests/platform/smb/SambaNetwork.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace lw::platform::smb::test {
namespace {

// KEY=VALUE lines, the value optionally in single or double quotes.
std::map<std::string, std::string> ReadEnvironmentFile(const std::filesystem::path& file) {
  // A file that cannot be opened yields no lines and so an empty map. A line without '=' is
  // skipped, the key is not trimmed, and a repeated key keeps its last value.
  std::map<std::string, std::string> values;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string value = line.substr(equals + 1);
    // Quotes come off only when both ends carry the same one: 'a b' becomes a b, but a value
    // opened with a single quote and closed with a double quote stays as written.
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    values[line.substr(0, equals)] = value;
  }
  return values;
}

}  // namespace

std::optional<SambaNetwork> SambaNetwork::Find(std::string* reason) {
  const char* folder = std::getenv("LINKWRIGHT_SMB_NETWORK");
  // reason is written only on failure, so the caller must pass a string it can write to.
  if (!folder || !*folder) {
    *reason =
        "not inside a Samba test network (ctest -L smb starts one; by hand: "
        "scripts/samba-network.sh run DIR 4 -- TEST)";
    return std::nullopt;
  }
  SambaNetwork network;
  network.folder = folder;
  auto values = ReadEnvironmentFile(network.folder / "network.env");
  // operator[] inserts an empty string for a missing key. An unreadable file, a missing
  // LW_SMB_MACHINES and an empty value therefore all fail here, while any key missing further down
  // just leaves its field empty.
  if (values["LW_SMB_MACHINES"].empty()) {
    *reason = "the network's description " + (network.folder / "network.env").string() +
              " cannot be read";
    return std::nullopt;
  }
  network.workgroup = values["LW_SMB_WORKGROUP"];
  // Names are split on whitespace, so a value of "PC01 PC02" gives two machines.
  std::istringstream names(values["LW_SMB_MACHINES"]);
  for (std::string name; names >> name;)
    network.machines.push_back(name);
  network.downMachine = values["LW_SMB_DOWN_MACHINE"];
  network.administrator = {network.workgroup, values["LW_SMB_ADMIN_USER"],
                           values["LW_SMB_ADMIN_PASSWORD"]};
  network.user = {network.workgroup, values["LW_SMB_USER"], values["LW_SMB_USER_PASSWORD"]};
  return network;
}

std::string SambaNetwork::clientConfiguration() const {
  return (folder / "client" / ".smb" / "smb.conf").string();
}

std::filesystem::path SambaNetwork::Drive(const std::string& machine) const {
  return folder / "machines" / machine / "C";
}

SmbOptions SambaNetwork::Options(const SmbCredential& credential) const {
  SmbOptions options;
  options.credential = credential;
  options.configFile = clientConfiguration();
  // Room for a busy test machine; a machine that is down is found out without waiting.
  options.timeoutMilliseconds = 20000;
  return options;
}

}  // namespace lw::platform::smb::test
