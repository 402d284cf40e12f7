#include "tests/discovery/EchoTestNetwork.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace lw::discovery::test {
namespace {

inline constexpr const char* kNamePrefix = "lwping";

struct CommandResult {
  int status = -1;
  std::string output;
};

// Runs a shell command, its output and errors captured.
CommandResult Run(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 512> chunk;
  while (std::fgets(chunk.data(), chunk.size(), pipe))
    result.output += chunk.data();
  result.status = ::pclose(pipe);
  return result;
}

void MustRun(const std::string& command) {
  const CommandResult result = Run(command);
  if (result.status != 0) {
    throw std::runtime_error("\"" + command + "\" failed: " + result.output);
  }
}

// Namespaces left by a test process that died before it could remove them.
void RemoveLeftovers() {
  const std::regex ours(std::string("^") + kNamePrefix + "([0-9]+)[nf]\\b");
  std::istringstream lines(Run("ip netns list").output);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (!std::regex_search(line, match, ours)) continue;
    const pid_t owner = static_cast<pid_t>(std::stol(match[1].str()));
    if (::kill(owner, 0) != 0 && errno == ESRCH) {
      Run("ip netns del " + line.substr(0, line.find(' ')));
    }
  }
}

void RunInNamespace(const std::string& name, const std::function<void()>& body) {
  std::exception_ptr failure;
  std::thread thread([&] {
    try {
      const int fd = ::open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) throw std::runtime_error("cannot open the namespace " + name);
      const int entered = ::setns(fd, CLONE_NEWNET);
      ::close(fd);
      if (entered != 0) throw std::runtime_error("cannot enter the namespace " + name);
      body();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  thread.join();
  if (failure) std::rethrow_exception(failure);
}

// Writes a kernel setting of the calling thread's network namespace.
void WriteSetting(const std::string& path, const std::string& value) {
  std::ofstream file("/proc/sys/net/" + path);
  file << value;
  file.close();
  if (!file) throw std::runtime_error("cannot set " + path + " to " + value);
}

}  // namespace

EchoTestNetwork::EchoTestNetwork(std::string tag)
    : near_(kNamePrefix + tag + "n"), far_(kNamePrefix + tag + "f"), nearLink_("lwp" + tag + "n") {}

std::unique_ptr<EchoTestNetwork> EchoTestNetwork::Create(std::string* skipReason) {
  if (::geteuid() != 0) {
    *skipReason = "creating network namespaces needs root";
    return nullptr;
  }
  if (Run("ip -V").status != 0) {
    *skipReason = "the ip command (iproute2) is not installed";
    return nullptr;
  }
  RemoveLeftovers();
  const std::string tag = std::to_string(::getpid());
  std::unique_ptr<EchoTestNetwork> network(new EchoTestNetwork(tag));
  const CommandResult added = Run("ip netns add " + network->near_);
  if (added.status != 0) {
    if (added.output.find("Operation not permitted") != std::string::npos) {
      *skipReason = "this process may not create network namespaces: " + added.output;
      network->near_.clear();
      return nullptr;
    }
    throw std::runtime_error("ip netns add failed: " + added.output);
  }
  // From here on the destructor removes whatever was made.
  const std::string farLink = "lwp" + tag + "f";
  MustRun("ip netns add " + network->far_);
  MustRun("ip link add " + network->nearLink_ + " netns " + network->near_ +
          " type veth peer name " + farLink + " netns " + network->far_);
  for (const auto& [space, link, address] :
       {std::tuple{network->near_, network->nearLink_, std::string(kNearAddress)},
        std::tuple{network->far_, farLink, std::string(kFarAddress)}}) {
    MustRun("ip -n " + space + " link set lo up");
    MustRun("ip -n " + space + " addr add " + address + "/24 dev " + link);
    MustRun("ip -n " + space + " link set " + link + " up");
  }
  // A veth end reports its carrier a moment after it is set up; on a loaded host an echo sent
  // before then finds no neighbour (given up quickly, below) and is reported unreachable.
  for (const auto& [space, link] :
       {std::pair{network->near_, network->nearLink_}, std::pair{network->far_, farLink}}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Run("ip -n " + space + " link show " + link).output.find("state UP") ==
               std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::string nearLink = network->nearLink_;
  RunInNamespace(network->near_, [&] {
    // Datagram ICMP sockets for every group; a neighbour that never answers is given up quickly.
    WriteSetting("ipv4/ping_group_range", "0 2147483647");
    WriteSetting("ipv4/neigh/" + nearLink + "/mcast_solicit", "1");
    WriteSetting("ipv4/neigh/" + nearLink + "/retrans_time_ms", "100");
  });
  network->SetFarEchoes(false);
  return network;
}

EchoTestNetwork::~EchoTestNetwork() {
  // Removing a namespace removes the end of the veth pair inside it, and so the pair.
  if (!near_.empty()) Run("ip netns del " + near_);
  if (!far_.empty()) Run("ip netns del " + far_);
}

void EchoTestNetwork::RunInNear(const std::function<void()>& body) const {
  RunInNamespace(near_, body);
}

void EchoTestNetwork::RunInFar(const std::function<void()>& body) const {
  RunInNamespace(far_, body);
}

void EchoTestNetwork::SetFarEchoes(bool echoes) const {
  RunInFar([&] { WriteSetting("ipv4/icmp_echo_ignore_all", echoes ? "0" : "1"); });
}

}  // namespace lw::discovery::test
