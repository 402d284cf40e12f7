#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

// The ping run of the disconnected-machines list: driven by a one-second tick on the owner
// thread, it pings one machine at a time, a few requests each, and appends one result line per
// answer to the machine's row.
namespace lw::discovery {

class PingRun {
 public:
  static constexpr int kTickMs = 1000;
  /// Requests per machine (the first machine gets one less).
  static constexpr int kAttempts = 4;

  struct Step {
    enum Kind {
      Wait,  // a request is outstanding: nothing to do this tick
      Ping,  // ping the machine of `id`
      Ended  // the run is over
    } kind = Wait;
    std::int32_t id = 0;
    /// The progress bar's percentage after this tick.
    int percent = 0;
  };

  /// Starts a run over the record IDs, in order.
  void Start(std::vector<std::int32_t> ids);
  /// One tick of the timer.
  Step Tick();
  /// The name lookup of the outstanding request failed: the row gets the answer's text, and the
  /// machine is left at the next tick. The request is no longer outstanding, so the run goes on.
  std::string LookupFailed();
  /// The echo of the outstanding request came back (or failed): the row's line.
  struct Echo {
    bool failed = false;
    std::uint16_t dataSize = 0;
    std::string address;
    std::uint32_t roundTripMs = 0;
    std::string errorText;
  };
  std::string EchoDone(const Echo& echo);
  /// Ends the run where it is.
  void Stop();

  bool Active() const { return active_; }
  bool Outstanding() const { return outstanding_; }
  std::size_t Index() const { return index_; }

 private:
  std::vector<std::int32_t> ids_;
  std::size_t index_ = 0;
  int attempts_ = 0;
  bool outstanding_ = false;
  bool active_ = false;
};

/// A row's Ping Result with one more line (a line break between the earlier text and `line`).
std::string AppendResultLine(std::string_view text, std::string_view line);
/// The Ping Result as the preview line shows it: line breaks as ", ".
std::string PreviewLine(std::string_view text);

/// The request size, time-out and TTL of the run's echoes.
inline constexpr std::size_t kRunEchoBytes = 56;
inline constexpr std::uint32_t kRunEchoTimeoutMs = 900;

/// The lookup step of one request: the machine's first IPv4 address as dotted text, or "".
std::string LookUpHost(platform::Platform& platform, std::string_view machine);
/// The echo step of one request to a dotted address.
PingRun::Echo EchoAddress(platform::Platform& platform, std::string_view address);

}  // namespace lw::discovery
