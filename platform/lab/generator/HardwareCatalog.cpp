/*
 * Chooses a machine's hardware details from small per-era tables: maker and model by role,
 * processor, installed memory and a network adapter address. Each table has one row per Era,
 * indexed by the enum's value (Old 0, Middle 1, Recent 2), with three choices per row. The results
 * depend only on the arguments and the Rng's state, so the same seed and call order give the same
 * picks.
 */
#include "platform/lab/generator/HardwareCatalog.h"

#include <string>
#include <vector>

namespace lw::labgen {

Hardware PickHardware(Rng& rng, Role role, Era era) {
  static const Hardware kDesktops[3][3] = {
      {{"Compaq", "Deskpro EN"},
       {"Dell Computer Corporation", "OptiPlex GX110"},
       {"IBM", "IBM PC 300PL"}},
      {{"Dell Inc.", "OptiPlex GX620"},
       {"Hewlett-Packard", "HP Compaq dc7800 Small Form Factor"},
       {"Dell Inc.", "OptiPlex 755"}},
      {{"Dell Inc.", "OptiPlex 7010"},
       {"Hewlett-Packard", "HP EliteDesk 800 G1 SFF"},
       {"LENOVO", "10AHS0DR00"}}};
  static const Hardware kLaptops[3][3] = {
      {{"IBM", "ThinkPad T23"},
       {"Compaq", "Armada M700"},
       {"Dell Computer Corporation", "Latitude C600"}},
      {{"LENOVO", "ThinkPad T61"},
       {"Dell Inc.", "Latitude D630"},
       {"Hewlett-Packard", "HP Compaq 6910p"}},
      {{"Dell Inc.", "Latitude E7450"}, {"HP", "HP EliteBook 840 G3"}, {"LENOVO", "20L5S01400"}}};
  static const Hardware kServers[3][3] = {{{"Compaq", "ProLiant ML370"},
                                           {"Dell Computer Corporation", "PowerEdge 2500"},
                                           {"IBM", "eServer xSeries 235"}},
                                          {{"HP", "ProLiant DL380 G5"},
                                           {"Dell Inc.", "PowerEdge 2950"},
                                           {"VMware, Inc.", "VMware Virtual Platform"}},
                                          {{"Dell Inc.", "PowerEdge R720"},
                                           {"HP", "ProLiant DL360 Gen9"},
                                           {"VMware, Inc.", "VMware7,1"}}};
  // The era's value indexes a row, so it must be one of the three enumerators.
  const auto e = static_cast<std::size_t>(era);
  switch (role) {
    case Role::Laptop:
      return rng.Pick(kLaptops[e]);
    case Role::Desktop:
      return rng.Pick(kDesktops[e]);
    // Both Server and DomainController land here and share the server table.
    default:
      return rng.Pick(kServers[e]);
  }
}

Processor PickProcessor(Rng& rng, Era era, bool x64) {
  static const Processor kOld[] = {{"Intel(R) Pentium(R) III processor", 6, 8, 3, 733, false},
                                   {"Intel(R) Pentium(R) III processor", 6, 11, 1, 1133, false},
                                   {"Intel(R) Pentium(R) 4 CPU 1.70GHz", 15, 1, 2, 1694, false}};
  static const Processor kMiddle[] = {
      {"Intel(R) Pentium(R) 4 CPU 3.00GHz", 15, 4, 3, 2992, true},
      {"Intel(R) Core(TM)2 CPU          6400  @ 2.13GHz", 6, 15, 6, 2128, true},
      {"Intel(R) Core(TM)2 Duo CPU     E8400  @ 3.00GHz", 6, 23, 10, 2997, true}};
  static const Processor kRecent[] = {
      {"Intel(R) Core(TM) i5-3470 CPU @ 3.20GHz", 6, 58, 9, 3193, true},
      {"Intel(R) Core(TM) i7-4790 CPU @ 3.60GHz", 6, 60, 3, 3592, true},
      {"Intel(R) Core(TM) i5-8350U CPU @ 1.70GHz", 6, 142, 10, 1896, true}};
  Processor chosen;
  switch (era) {
    case Era::Old:
      chosen = rng.Pick(kOld);
      break;
    case Era::Middle:
      chosen = rng.Pick(kMiddle);
      break;
    case Era::Recent:
      chosen = rng.Pick(kRecent);
      break;
  }
  // A 64-bit machine given a CPU that cannot run 64-bit Windows gets the second Middle entry
  // instead. Every Old entry lacks x64, so Old with x64 always ends up there, while every Middle
  // and Recent entry keeps its draw.
  if (x64 && !chosen.x64) chosen = kMiddle[1];
  return chosen;
}

int PickMemoryMb(Rng& rng, Role role, Era era, bool x64) {
  static const int kSizes[3][3] = {{64, 128, 256}, {512, 1024, 2048}, {4096, 8192, 16384}};
  int mb = rng.Pick(kSizes[static_cast<std::size_t>(era)]);
  // Servers and domain controllers double the drawn size, so a 64-bit Recent server can get up to
  // 32768 and an Old one as little as 128.
  if (role == Role::Server || role == Role::DomainController) mb *= 2;
  // For example, a 32-bit Recent desktop that draws 8192 is cut to 4096, as is a 32-bit Recent
  // server whose size was doubled.
  if (!x64 && mb > 4096) mb = 4096;  // a 32-bit Windows sees at most what fits below 4 GB
  return mb;
}

std::string PickMacAddress(Rng& rng) {
  static const char* const kVendors[] = {"000C29", "001143", "0019B9", "00215A", "001E4F",
                                         "3C970E", "F0DEF1", "00508B", "0002A5", "D4BED9"};
  // A six-digit prefix from the list followed by the six hex digits from rng.Hex.
  return std::string(rng.Pick(kVendors)) + rng.Hex(6);
}

}  // namespace lw::labgen
