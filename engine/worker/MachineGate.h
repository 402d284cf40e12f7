#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace lw::engine {

// One machine is processed by one worker at a time. A queue can name a machine twice, by name and
// by address (ENG-PC002 and 10.20.1.11) or in two spellings; two workers at once would both mount
// the last user's hive, and the second's unload would fail with "Access is denied". Each worker
// passes the gate of its machine's identity first; a second worker for the same machine waits
// until the first has finished with it. Both front ends run their workers through it.

/// The machine's identity: its IPv4 address when the name resolves (a dotted address is its
/// own), else its name in capitals without leading backslashes. `address` gets the address, or
/// "" when the name did not resolve.
std::string MachineIdentity(platform::Platform& p, std::string_view machine,
                            std::string* address = nullptr);

class MachineGate {
 public:
  /// Held while a worker processes its machine; leaving lets the next waiting worker in.
  class Pass {
   public:
    Pass(MachineGate& gate, std::string identity);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    /// Whether the worker had to wait for another one on the same machine.
    bool waited() const { return waited_; }

   private:
    MachineGate& gate_;
    std::string identity_;
    bool waited_ = false;
  };

  /// How many workers wait at the gate now.
  std::size_t Waiting();

 private:
  std::mutex mutex_;
  std::size_t waiting_ = 0;
  std::condition_variable released_;
  std::set<std::string> busy_;
};

/// The gate of the whole process: one process never works on one machine twice at once, also
/// when an abandoned worker of an earlier run is still finishing it.
MachineGate& ProcessMachineGate();

}  // namespace lw::engine
