#pragma once

#include <string_view>

#include "platform/lab/generator/Rng.h"

namespace lw::labgen {

enum class Role { DomainController, Server, Desktop, Laptop };

/// The age of a machine's hardware, from the Windows it came with.
enum class Era { Old, Middle, Recent };

struct Hardware {
  std::string_view manufacturer;
  std::string_view model;
};

struct Processor {
  std::string_view name;  // ProcessorNameString
  int family = 6;
  int model = 0;
  int stepping = 0;
  int mhz = 0;
  bool x64 = false;  // can run a 64-bit Windows
};

Hardware PickHardware(Rng& rng, Role role, Era era);
Processor PickProcessor(Rng& rng, Era era, bool x64);
/// Installed memory in MiB.
int PickMemoryMb(Rng& rng, Role role, Era era, bool x64);
/// A network adapter's address: a vendor prefix and a random tail, 12 hex digits.
std::string PickMacAddress(Rng& rng);

}  // namespace lw::labgen
