/*
 * Renders the planned lab as lab.json text. LabJsonText writes the header fields, one network
 * provider listing the domain names, then the domains and the machines. Helper functions turn
 * accounts, domains, machines and their optional WMI data into JSON objects. ordered_json keeps
 * keys in insertion order, so the order of the assignments below is the order in the file.
 * Optional keys are left out rather than written empty.
 */
#include "platform/lab/generator/LabJson.h"

#include <nlohmann/json.hpp>

namespace lw::labgen {
namespace {

using Json = nlohmann::ordered_json;

Json AccountJson(const Account& a) {
  Json j;
  j["name"] = a.name;
  j["rid"] = a.rid;
  j["type"] = a.type;
  // A user's password is written only when it is set. Every non-user account gets a members array,
  // even an empty one, and users never get one.
  if (a.type == "user" && !a.password.empty()) j["password"] = a.password;
  if (a.type != "user") j["members"] = a.members;
  return j;
}

Json DomainJson(const Domain& d) {
  Json j;
  j["name"] = d.name;
  // A workgroup, recognised by its empty SID, is written as its name alone.
  if (d.IsWorkgroup()) return j;
  j["sid"] = d.sid;
  if (!d.controller.empty()) j["controller"] = d.controller;
  j["accounts"] = Json::array();
  for (const auto& a : d.accounts)
    j["accounts"].push_back(AccountJson(a));
  return j;
}

const char* StateText(ServiceState state) {
  switch (state) {
    case ServiceState::Running:
      return "running";
    case ServiceState::Stopped:
      return "stopped";
    default:
      return "disabled";
  }
}

const char* StartText(StartResult start) {
  switch (start) {
    case StartResult::Succeeds:
      return "succeeds";
    case StartResult::Refused:
      return "refused";
    default:
      return "denied";
  }
}

// A service tag of seven letters and digits, the same for a machine in every run.
std::string SerialNumberOf(const Machine& m) {
  // Hashes the name followed by the SID with a 64-bit xor-and-multiply step per byte. It then
  // writes the hash in base 31 (the 31 characters of kDigits), least significant digit first,
  // keeping seven digits.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : m.name + m.sid)
    hash = (hash ^ c) * 1099511628211ull;
  static constexpr char kDigits[] = "0123456789BCDFGHJKLMNPQRSTVWXYZ";
  std::string serial;
  for (int i = 0; i < 7; ++i) {
    serial += kDigits[hash % (sizeof(kDigits) - 1)];
    hash /= sizeof(kDigits) - 1;
  }
  return serial;
}

// "000C29A1B2C3" as WMI writes it: "00:0C:29:A1:B2:C3".
std::string WithColons(const std::string& digits) {
  std::string text;
  // Takes two characters at a time with a colon between pairs, so twelve digits give six pairs. An
  // odd length leaves a single character at the end.
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    if (!text.empty()) text += ':';
    text += digits.substr(i, 2);
  }
  return text;
}

std::string MonitorTypeOf(const Machine& m) {
  if (m.role == Role::Server || m.role == Role::DomainController) return "Default Monitor";
  // Compares by OsFamily's enumerator order, so Vista and every family after it count as newer.
  return m.family >= OsFamily::Vista ? "Generic PnP Monitor" : "Plug and Play Monitor";
}

// The adapters as WMI lists them: a dial-up miniport first, then the network card.
Json AdaptersJson(const Machine& m) {
  Json adapters = Json::array();
  adapters.push_back({{"Name", "RAS Async Adapter"},
                      {"AdapterType", "Wide Area Network (WAN)"},
                      {"MACAddress", "20:41:53:59:4E:FF"}});
  // Without transports, only the dial-up entry is listed. Otherwise the card takes the first
  // transport's address.
  if (!m.transports.empty()) {
    adapters.push_back({{"Name", std::string(m.hardware.manufacturer) + " Network Connection"},
                        {"AdapterType", "Ethernet 802.3"},
                        {"MACAddress", WithColons(m.transports.front().address)}});
  }
  return adapters;
}

Json WmiJson(const Machine& m) {
  const std::string serial = SerialNumberOf(m);
  Json system;
  system["Manufacturer"] = m.hardware.manufacturer;
  system["Model"] = m.hardware.model;
  system["Name"] = m.name;
  // Workgroup machines have no DNS domain, so the workgroup name is used instead.
  system["Domain"] = m.dnsDomain.empty() ? m.domain : m.dnsDomain;
  system["NumberOfProcessors"] = m.processors;
  // Shifting megabytes left by 20 gives bytes, written as a string: 256 gives "268435456".
  system["TotalPhysicalMemory"] = std::to_string(static_cast<std::uint64_t>(m.memoryMb) << 20);
  if (!m.interactiveUser.empty()) system["UserName"] = m.interactiveUser;
  Json os;
  // os must be set for every machine rendered here.
  os["Caption"] = m.os->caption;
  os["Version"] = std::string(m.os->version) + "." + std::string(m.os->build);
  os["BuildNumber"] = m.os->build;
  if (!m.os->csdVersion.empty()) os["CSDVersion"] = m.os->csdVersion;
  // Systems older than Vista get no OSArchitecture key.
  if (m.family >= OsFamily::Vista) os["OSArchitecture"] = m.x64 ? "64-bit" : "32-bit";
  Json j;
  j["Win32_ComputerSystem"] = system;
  j["Win32_OperatingSystem"] = os;
  j["Win32_BIOS"] = {
      {"PrimaryBIOS", true}, {"SerialNumber", serial}, {"Manufacturer", m.hardware.manufacturer}};
  j["Win32_ComputerSystemProduct"] = {{"Vendor", m.hardware.manufacturer},
                                      {"Name", m.hardware.model},
                                      {"IdentifyingNumber", serial}};
  j["Win32_DesktopMonitor"] = {{"Name", MonitorTypeOf(m)}, {"MonitorType", MonitorTypeOf(m)}};
  j["Win32_NetworkAdapter"] = AdaptersJson(m);
  return j;
}

Json MachineJson(const Machine& m) {
  Json j;
  j["name"] = m.name;
  j["domain"] = m.domain;
  j["sid"] = m.sid;
  j["os"] = m.os->version;
  j["address"] = m.address;
  if (!m.reverseName.empty()) j["reverseName"] = m.reverseName;
  j["ping"] = m.ping;
  j["rttMs"] = m.rttMs;
  j["browse"] = m.browse;
  j["comment"] = m.comment;
  if (!m.interactiveUser.empty()) j["interactiveUser"] = m.interactiveUser;
  j["administrators"] = m.administrators;
  if (!m.accounts.empty()) {
    j["accounts"] = Json::array();
    for (const auto& a : m.accounts)
      j["accounts"].push_back(AccountJson(a));
  }
  if (m.hasRemoteRegistry) {
    Json service;
    service["state"] = StateText(m.remoteRegistry);
    service["start"] = StartText(m.remoteRegistryStart);
    j["services"]["RemoteRegistry"] = service;
  }
  if (m.wmi) j["wmi"] = WmiJson(m);
  j["timeOfDay"]["timezoneMinutesWest"] = m.timezoneMinutesWest;
  j["transports"] = Json::array();
  for (const auto& t : m.transports) {
    j["transports"].push_back({{"name", t.name}, {"address", t.address}, {"qos", t.qos}});
  }
  // faults is written only when some limit is nonzero, and only its nonzero fields appear.
  if (m.faults.Any()) {
    Json faults = Json::object();
    if (m.faults.refuseAfterCalls)
      faults["refuseAfterCalls"] = static_cast<unsigned>(m.faults.refuseAfterCalls);
    if (m.faults.offlineAfterCalls)
      faults["offlineAfterCalls"] = static_cast<unsigned>(m.faults.offlineAfterCalls);
    if (m.faults.slowShareMs) faults["slowShareMs"] = static_cast<unsigned>(m.faults.slowShareMs);
    j["faults"] = faults;
  }
  return j;
}

}  // namespace

std::string LabJsonText(const LabModel& lab) {
  Json j;
  j["format"] = 1u;  // unsigned, as the reader expects whole numbers
  j["name"] = lab.name;
  j["timeScale"] = lab.timeScale;
  j["localComputer"] = lab.localComputer;
  j["identity"] = lab.identity;
  Json provider;
  provider["name"] = "Microsoft Windows Network";
  provider["domains"] = Json::array();
  for (const auto& d : lab.domains)
    provider["domains"].push_back(d.name);
  // A single provider entry holds the name of every entry in lab.domains.
  j["providers"] = Json::array({provider});
  j["domains"] = Json::array();
  for (const auto& d : lab.domains)
    j["domains"].push_back(DomainJson(d));
  j["machines"] = Json::array();
  for (const auto& m : lab.machines)
    j["machines"].push_back(MachineJson(m));
  // Uses two-space indentation and ends with a newline. The text depends only on the model, so the
  // same lab gives the same bytes.
  return j.dump(2) + "\n";
}

}  // namespace lw::labgen
