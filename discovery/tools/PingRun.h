#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

// The ping run of the disconnected-machines list: driven by a one-second tick on the owner
// thread, it pings the listed machines in rounds. Each round sends one echo to every machine of
// the list at once, so a list of switched-off machines costs a few time-outs in all, not a few
// per machine; each answer appends one result line to its machine's row.
namespace lw::discovery {

class PingRun {
 public:
  static constexpr int kTickMs = 1000;
  /// Echo rounds of a run: every machine that resolves gets this many requests.
  static constexpr int kRounds = 4;

  struct Step {
    enum Kind {
      Wait,   // a round is outstanding: nothing to do this tick
      Round,  // send round `round` (0 first) to the list
      Ended   // the run is over
    } kind = Wait;
    int round = 0;
    /// The progress bar's percentage after this tick.
    int percent = 0;
  };

  /// Starts a run over the record IDs, in order.
  void Start(std::vector<std::int32_t> ids);
  /// One tick of the timer.
  Step Tick();
  /// The outstanding round is over (every machine of it answered or timed out).
  void RoundDone() { outstanding_ = false; }
  /// Ends the run where it is.
  void Stop();

  bool Active() const { return active_; }
  bool Outstanding() const { return outstanding_; }
  const std::vector<std::int32_t>& Ids() const { return ids_; }

 private:
  std::vector<std::int32_t> ids_;
  int round_ = 0;
  bool outstanding_ = false;
  bool active_ = false;
};

/// What one echo request of the run came back with.
struct PingEcho {
  bool failed = false;
  std::uint16_t dataSize = 0;
  std::string address;
  std::uint32_t roundTripMs = 0;
  std::string errorText;
};
/// The result line of an echo: "Received 56 bytes from 10.0.0.1 in 3 msecs", or
/// "Cannot ping host (10.0.0.1) : Request timed out".
std::string EchoLine(const PingEcho& echo);
/// The result line of a machine whose name did not resolve.
inline constexpr std::string_view kUnknownHostLine = "Unknown Host ";

/// One machine of a run, as the rounds see it: its address once looked up.
struct PingTarget {
  std::string machine;
  std::optional<std::uint32_t> address;
  bool unknown = false;  // the lookup failed: no echo is sent to it
};

/// One round of the run, on the calling thread: looks up the targets not looked up yet (a
/// failed lookup gives the machine its "Unknown Host " line and leaves it out from then on), then
/// one echo to every resolved target at once (one by one where the platform has no bulk echo).
/// `line` is called with the target's index and its line as each answer comes; `stop` ends the
/// round early, unanswered requests then giving no line.
void PingRound(platform::Platform& platform, std::vector<PingTarget>& targets,
               const std::function<void(std::size_t, std::string)>& line,
               const std::function<bool()>& stop);

/// A row's Ping Result with one more line (a line break between the earlier text and `line`).
std::string AppendResultLine(std::string_view text, std::string_view line);
/// The Ping Result as the preview line shows it: line breaks as ", ".
std::string PreviewLine(std::string_view text);

/// The request size, time-out and TTL of the run's echoes.
inline constexpr std::size_t kRunEchoBytes = 56;
inline constexpr std::uint32_t kRunEchoTimeoutMs = 900;

/// The machine's first IPv4 address as dotted text, or "".
std::string LookUpHost(platform::Platform& platform, std::string_view machine);
/// One echo request of the run to a dotted address, on its own.
PingEcho EchoAddress(platform::Platform& platform, std::string_view address);

}  // namespace lw::discovery
