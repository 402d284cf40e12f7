#pragma once

#include <functional>
#include <memory>
#include <string>

namespace lw::discovery::test {

/// A private network for real echo tests: two network namespaces joined by a veth pair.
/// "near" holds 10.123.0.1/24 and is where the test pings from; "far" holds 10.123.0.2/24 and
/// ignores echo requests unless told otherwise; nobody holds 10.123.0.3. Nothing of it touches the
/// host's own network, and everything is removed with the object.
class EchoTestNetwork {
 public:
  static constexpr const char* kNearAddress = "10.123.0.1";
  static constexpr const char* kFarAddress = "10.123.0.2";
  static constexpr const char* kVacantAddress = "10.123.0.3";

  /// Builds the network; null with `skipReason` set when this process has no right to (not root,
  /// no `ip` command). Throws std::runtime_error when a step fails for another reason.
  static std::unique_ptr<EchoTestNetwork> Create(std::string* skipReason);
  ~EchoTestNetwork();
  EchoTestNetwork(const EchoTestNetwork&) = delete;
  EchoTestNetwork& operator=(const EchoTestNetwork&) = delete;

  /// Runs `body` on a thread of its own that lives in the near (or far) namespace: the sockets it
  /// opens belong there. Rethrows what the body threw.
  void RunInNear(const std::function<void()>& body) const;
  void RunInFar(const std::function<void()>& body) const;

  /// Whether the far end answers echo requests.
  void SetFarEchoes(bool echoes) const;

 private:
  explicit EchoTestNetwork(std::string tag);

  std::string near_;
  std::string far_;
  std::string nearLink_;
};

}  // namespace lw::discovery::test
