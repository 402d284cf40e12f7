#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace lw::bench {

/// Round trips of SMB2 on the wire, counted from the packets themselves: every frame a client
/// sends to port 445 is one round trip (a compound chain is one frame), named by its commands
/// and, for a named pipe or a share, what it went to ("winreg WRITE", "C$ CREATE+CLOSE"). Needs
/// a raw packet socket (root, or CAP_NET_RAW) in the network namespace the traffic runs in.
class SmbWireCounter {
 public:
  struct Counts {
    std::uint64_t roundTrips = 0;
    std::map<std::string, std::uint64_t> byCall;      // "winreg WRITE", "session SESSION_SETUP"
    std::map<std::string, std::uint64_t> byFacility;  // Files, Registry, Services, ... Session
  };

  SmbWireCounter();
  ~SmbWireCounter();
  SmbWireCounter(const SmbWireCounter&) = delete;
  SmbWireCounter& operator=(const SmbWireCounter&) = delete;

  /// Starts listening; false with `error` when no raw socket can be opened.
  bool Start(std::string& error);
  /// Stops listening; the counts stay.
  void Stop();
  /// Round trips by server address (dotted IPv4).
  std::map<std::string, Counts> Snapshot() const;

 private:
  struct State;
  void Listen();

  int socket_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::unique_ptr<State> state_;
  mutable std::mutex mutex_;
};

}  // namespace lw::bench
