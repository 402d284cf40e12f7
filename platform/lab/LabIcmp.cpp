#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/lab/Lab.h"
#include "platform/regfile/RegTree.h"

namespace lw::platform::lab {
namespace {

inline constexpr std::uint32_t kLoopback = 0x7F000001;  // 127.0.0.1
inline constexpr std::uint8_t kWindowsDefaultTtl = 128;
inline constexpr std::size_t kMaxEchoData = 65500;  // IcmpSendEcho refuses more
inline constexpr WinError kWsaNotInitialised = 10093;
inline constexpr WinError kWsaVerNotSupported = 10092;

bool IsLoopback(std::uint32_t address) {
  return (address >> 24) == 127;
}

WinError Fail(WinError code) {
  SetThreadLastError(code);
  return code;
}

// Sleeps `ms` of lab time.
void Wait(const Lab& lab, double ms) {
  const double real = ms * lab.timeScale();
  if (real > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(real));
}

// Echo: a machine of the lab answers from its address unless it is offline; an address that
// belongs to no machine never answers. Every echo to a machine counts as one of its calls.
class LabIcmp final : public Icmp {
 public:
  explicit LabIcmp(std::shared_ptr<Lab> lab) : lab_(std::move(lab)) {}

  WinError Open(IcmpHandle* handle) override {
    std::lock_guard lock(mutex_);
    *handle = nextHandle_++;
    open_.insert(*handle);
    return kErrorSuccess;
  }

  std::uint32_t SendEcho(IcmpHandle handle, std::uint32_t address,
                         std::span<const std::uint8_t> data, std::uint32_t timeoutMs,
                         EchoReply* reply) override {
    if (!IsOpen(handle)) {
      SetThreadLastError(kErrorInvalidHandle);
      return 0;
    }
    if (!reply || data.size() > kMaxEchoData) {
      SetThreadLastError(kErrorInvalidParameter);
      return 0;
    }
    LabMachine* machine =
        IsLoopback(address) ? &lab_->LocalMachine() : lab_->FindMachine(FormatIpv4(address));
    if (!machine) return TimedOut(timeoutMs);
    const double rttMs = machine == &lab_->LocalMachine() ? 0.0 : machine->config().rttMs;
    // Reach waits the round trip; what is left of the time-out is waited when no answer comes.
    const WinError reached = lab_->Reach(*machine, Facility::Icmp, calls::kEcho, timeoutMs);
    const bool answers = reached == kErrorSuccess || reached == kErrorAccessDenied;
    if (!answers || rttMs > timeoutMs)
      return TimedOut(timeoutMs - std::min<double>(rttMs, timeoutMs));
    *reply = EchoReply{address, kIpSuccess, static_cast<std::uint32_t>(std::lround(rttMs)),
                       static_cast<std::uint16_t>(data.size()), kWindowsDefaultTtl};
    return 1;
  }

  WinError Close(IcmpHandle handle) override {
    std::lock_guard lock(mutex_);
    if (open_.erase(handle) == 0) return Fail(kErrorInvalidHandle);
    return kErrorSuccess;
  }

  // Every machine hears its echo at once; the answers come back in the order of their round
  // trips, and the silent ones are settled when the whole time-out has passed.
  WinError SendEchoes(std::span<const std::uint32_t> addresses, std::span<const std::uint8_t> data,
                      std::uint32_t timeoutMs, const EchoAnswered& answered,
                      const std::function<bool()>& stop) override {
    if (data.size() > kMaxEchoData) return kErrorInvalidParameter;
    struct Answer {
      double atMs;
      std::size_t index;
    };
    std::vector<Answer> answers;
    std::vector<bool> answering(addresses.size(), false);
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      LabMachine* machine = IsLoopback(addresses[i]) ? &lab_->LocalMachine()
                                                     : lab_->FindMachine(FormatIpv4(addresses[i]));
      if (!machine || !lab_->BulkEchoAnswers(*machine)) continue;
      const double rttMs = machine == &lab_->LocalMachine() ? 0.0 : machine->config().rttMs;
      if (rttMs <= timeoutMs) {
        answers.push_back({rttMs, i});
        answering[i] = true;
      }
    }
    std::stable_sort(answers.begin(), answers.end(),
                     [](const Answer& a, const Answer& b) { return a.atMs < b.atMs; });
    const auto start = std::chrono::steady_clock::now();
    for (const Answer& answer : answers) {
      if (!WaitUntil(start, answer.atMs, stop)) return kErrorSuccess;
      if (answered) {
        answered(answer.index,
                 EchoReply{addresses[answer.index], kIpSuccess,
                           static_cast<std::uint32_t>(std::lround(answer.atMs)),
                           static_cast<std::uint16_t>(data.size()), kWindowsDefaultTtl});
      }
    }
    if (answers.size() == addresses.size() || !WaitUntil(start, timeoutMs, stop))
      return kErrorSuccess;
    for (std::size_t i = 0; i < addresses.size(); ++i)
      if (!answering[i] && answered) answered(i, EchoReply{addresses[i]});
    return kErrorSuccess;
  }

 private:
  bool IsOpen(IcmpHandle handle) {
    std::lock_guard lock(mutex_);
    return open_.count(handle) > 0;
  }

  // Waits until `ms` of lab time after `start`, asking `stop` now and then; false when stopped.
  bool WaitUntil(std::chrono::steady_clock::time_point start, double ms,
                 const std::function<bool()>& stop) {
    const auto until =
        start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double, std::milli>(ms * lab_->timeScale()));
    for (;;) {
      if (stop && stop()) return false;
      const auto now = std::chrono::steady_clock::now();
      if (now >= until) return true;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          until - now, std::chrono::milliseconds(20)));
    }
  }

  std::uint32_t TimedOut(double waitMs) {
    Wait(*lab_, waitMs);
    SetThreadLastError(kIpReqTimedOut);
    return 0;
  }

  std::shared_ptr<Lab> lab_;
  std::mutex mutex_;
  std::set<IcmpHandle> open_;
  IcmpHandle nextHandle_ = 1;
};

// The network's name service: machine names and the full names of their reverse records lead
// to their addresses, addresses back to the reverse names. A lookup counts as a call of the
// machine it finds but costs no round trip of that machine: the name service answers it, so an
// offline machine still resolves.
class LabResolver final : public Resolver {
 public:
  explicit LabResolver(std::shared_ptr<Lab> lab) : lab_(std::move(lab)) {}

  WinError Startup(std::uint16_t version) override {
    if ((version & 0xFF) == 0) return Fail(kWsaVerNotSupported);
    starts_.fetch_add(1);
    return kErrorSuccess;
  }

  WinError Cleanup() override {
    int starts = starts_.load();
    do {
      if (starts == 0) return Fail(kWsaNotInitialised);
    } while (!starts_.compare_exchange_weak(starts, starts - 1));
    return kErrorSuccess;
  }

  WinError NameToAddress(const std::string& name, std::uint32_t* address) override {
    if (auto dotted = ParseIpv4(name)) {
      *address = *dotted;
      return kErrorSuccess;
    }
    if (regfile::NamesEqual(name, "localhost")) {
      *address = kLoopback;
      return kErrorSuccess;
    }
    LabMachine* machine = name.empty() ? &lab_->LocalMachine() : FindByName(name);
    if (!machine) return Fail(kWsaHostNotFound);
    lab_->CountCall(*machine, Facility::Resolver);
    if (machine->config().address) {
      *address = *machine->config().address;
      return kErrorSuccess;
    }
    if (machine == &lab_->LocalMachine()) {
      *address = kLoopback;
      return kErrorSuccess;
    }
    return Fail(kWsaNoData);
  }

  WinError AddressToName(std::uint32_t address, std::string* name) override {
    if (IsLoopback(address)) {
      *name = "localhost";
      return kErrorSuccess;
    }
    LabMachine* machine = lab_->FindMachine(FormatIpv4(address));
    if (!machine) return Fail(kWsaHostNotFound);
    lab_->CountCall(*machine, Facility::Resolver);
    if (machine->config().reverseName.empty()) return Fail(kWsaHostNotFound);
    *name = machine->config().reverseName;
    return kErrorSuccess;
  }

 private:
  LabMachine* FindByName(const std::string& name) {
    // Host names carry no backslashes; FindMachine would accept them.
    if (name.find('\\') != std::string::npos) return nullptr;
    if (LabMachine* machine = lab_->FindMachine(name)) return machine;
    for (const auto& config : lab_->config().machines) {
      if (!config.reverseName.empty() && regfile::NamesEqual(config.reverseName, name)) {
        return lab_->FindMachine(config.name);
      }
    }
    return nullptr;
  }

  std::shared_ptr<Lab> lab_;
  std::atomic<int> starts_{0};
};

}  // namespace

std::shared_ptr<Icmp> Lab::CreateIcmp() {
  return std::make_shared<LabIcmp>(shared_from_this());
}

std::shared_ptr<Resolver> Lab::CreateResolver() {
  return std::make_shared<LabResolver>(shared_from_this());
}

void Lab::CountCall(LabMachine& machine, Facility facility) {
  machine.calls_[static_cast<std::size_t>(facility)].fetch_add(1, std::memory_order_relaxed);
}

}  // namespace lw::platform::lab
