#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/api/Icmp.h"

namespace lw::discovery::test {

/// An ICMP facility that answers as the test says and remembers what was sent.
class FakeIcmp : public platform::Icmp {
 public:
  struct Echo {
    std::uint32_t address;
    std::vector<std::uint8_t> data;
    std::uint32_t timeoutMs;
  };

  platform::WinError openError = platform::kErrorSuccess;
  std::uint32_t replies = 1;
  std::uint32_t replyStatus = platform::kIpSuccess;
  platform::WinError lastErrorWithoutReply = platform::kIpReqTimedOut;

  std::vector<Echo> echoes;
  std::set<platform::IcmpHandle> openHandles;
  int opened = 0;

  platform::WinError Open(platform::IcmpHandle* handle) override {
    if (openError) {
      platform::SetThreadLastError(openError);
      return openError;
    }
    *handle = static_cast<platform::IcmpHandle>(++opened);
    openHandles.insert(*handle);
    return platform::kErrorSuccess;
  }

  std::uint32_t SendEcho(platform::IcmpHandle handle, std::uint32_t address,
                         std::span<const std::uint8_t> data, std::uint32_t timeoutMs,
                         platform::EchoReply* reply) override {
    if (!openHandles.count(handle)) {
      platform::SetThreadLastError(platform::kErrorInvalidHandle);
      return 0;
    }
    echoes.push_back({address, {data.begin(), data.end()}, timeoutMs});
    if (replies == 0) {
      platform::SetThreadLastError(lastErrorWithoutReply);
      return 0;
    }
    *reply = {address, replyStatus, 1, static_cast<std::uint16_t>(data.size()), 128};
    return replies;
  }

  platform::WinError Close(platform::IcmpHandle handle) override {
    return openHandles.erase(handle) ? platform::kErrorSuccess : platform::kErrorInvalidHandle;
  }
};

/// A name service of one name, and a sockets library whose start-up and clean-up answer as told.
class FakeResolver : public platform::Resolver {
 public:
  std::string knownName = "HOST01";
  std::uint32_t knownAddress = 0x0A000001;  // 10.0.0.1
  platform::WinError startupError = platform::kErrorSuccess;
  platform::WinError cleanupError = platform::kErrorSuccess;
  std::vector<std::string> lookedUp;
  std::vector<std::uint16_t> startedVersions;

  platform::WinError Startup(std::uint16_t version) override {
    startedVersions.push_back(version);
    return startupError;
  }
  platform::WinError Cleanup() override { return cleanupError; }
  platform::WinError NameToAddress(const std::string& name, std::uint32_t* address) override {
    lookedUp.push_back(name);
    if (name != knownName) {
      platform::SetThreadLastError(platform::kWsaHostNotFound);
      return platform::kWsaHostNotFound;
    }
    *address = knownAddress;
    return platform::kErrorSuccess;
  }
  platform::WinError AddressToName(std::uint32_t, std::string*) override {
    return platform::kWsaHostNotFound;
  }
};

}  // namespace lw::discovery::test
