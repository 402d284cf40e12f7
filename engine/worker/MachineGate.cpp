/*
 * Lets one worker at a time hold a machine. MachineIdentity folds a name or an address into one
 * key, and a Pass keeps that key in the gate's busy set from its construction to its destruction,
 * while a second Pass for the same key waits on released_.
 */
#include "engine/worker/MachineGate.h"

#include <cctype>
#include <utility>

#include "discovery/Ping.h"

namespace lw::engine {

std::string MachineIdentity(platform::Platform& p, std::string_view machine, std::string* address) {
  while (machine.starts_with('\\'))
    machine.remove_prefix(1);
  std::string found;
  const bool resolved = discovery::ResolveHostAddress(p, machine, &found);
  if (address) *address = resolved ? found : std::string();
  if (resolved) return found;
  std::string name(machine);
  for (char& c : name)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

MachineGate::Pass::Pass(MachineGate& gate, std::string identity)
    : gate_(gate), identity_(std::move(identity)) {
  std::unique_lock lock(gate_.mutex_);
  // The insert is retried after every wake, because notify_all wakes all the waiters and only one
  // of them can insert the key again.
  while (!gate_.busy_.insert(identity_).second) {
    waited_ = true;
    ++gate_.waiting_;
    gate_.released_.wait(lock);
    --gate_.waiting_;
  }
}

std::size_t MachineGate::Waiting() {
  const std::lock_guard lock(mutex_);
  return waiting_;
}

MachineGate::Pass::~Pass() {
  {
    const std::lock_guard lock(gate_.mutex_);
    gate_.busy_.erase(identity_);
  }
  gate_.released_.notify_all();
}

MachineGate& ProcessMachineGate() {
  static MachineGate gate;
  return gate;
}

}  // namespace lw::engine
