#include "tools/labgen/LabJson.h"

#include <nlohmann/json.hpp>

namespace lw::labgen {
namespace {

using Json = nlohmann::ordered_json;

Json AccountJson(const Account& a) {
  Json j;
  j["name"] = a.name;
  j["rid"] = a.rid;
  j["type"] = a.type;
  if (a.type == "user" && !a.password.empty()) j["password"] = a.password;
  if (a.type != "user") j["members"] = a.members;
  return j;
}

Json DomainJson(const Domain& d) {
  Json j;
  j["name"] = d.name;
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

Json WmiJson(const Machine& m) {
  Json system;
  system["Manufacturer"] = m.hardware.manufacturer;
  system["Model"] = m.hardware.model;
  system["Name"] = m.name;
  system["Domain"] = m.dnsDomain.empty() ? m.domain : m.dnsDomain;
  system["NumberOfProcessors"] = m.processors;
  system["TotalPhysicalMemory"] = std::to_string(static_cast<std::uint64_t>(m.memoryMb) << 20);
  if (!m.interactiveUser.empty()) system["UserName"] = m.interactiveUser;
  Json os;
  os["Caption"] = m.os->caption;
  os["Version"] = std::string(m.os->version) + "." + std::string(m.os->build);
  os["BuildNumber"] = m.os->build;
  if (!m.os->csdVersion.empty()) os["CSDVersion"] = m.os->csdVersion;
  if (m.family >= OsFamily::Vista) os["OSArchitecture"] = m.x64 ? "64-bit" : "32-bit";
  Json j;
  j["Win32_ComputerSystem"] = system;
  j["Win32_OperatingSystem"] = os;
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
  j["providers"] = Json::array({provider});
  j["domains"] = Json::array();
  for (const auto& d : lab.domains)
    j["domains"].push_back(DomainJson(d));
  j["machines"] = Json::array();
  for (const auto& m : lab.machines)
    j["machines"].push_back(MachineJson(m));
  return j.dump(2) + "\n";
}

}  // namespace lw::labgen
