#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace lw::discovery {

struct TVktEnumNetItem;

/// One level of the catalogue: names in the order the network gave them, each with the list of
/// the level below when the enumeration kept one. Lookups by name ignore letter case, first match.
using TVktEnumNetList = std::vector<TVktEnumNetItem>;

struct TVktEnumNetItem {
  std::string name;
  /// Owned by the enumerator and valid until its next Clear; null when the entry has none.
  const TVktEnumNetList* children = nullptr;
};

/// Index of the first item named `name` ignoring letter case; -1 when there is none.
int IndexOfName(const TVktEnumNetList& list, std::string_view name);

/// The position of a walk over every machine of a catalogue.
struct TVktEnumNetRec {
  std::string ProviderName;
  std::string DomainName;
  std::string MachineName;
  std::int32_t ProviderIndex = 0;
  std::int32_t DomainIndex = 0;
  std::int32_t MachineIndex = 0;
  const TVktEnumNetList* CurrentDomains = nullptr;
  const TVktEnumNetList* CurrentMachines = nullptr;
};

/// Walks the Windows network (providers, their domains or workgroups, their machines) through the
/// platform's browse walk and keeps what it found as a three-level catalogue. Failures go to the
/// program log and shrink the catalogue; nothing but FindFirst's misuse throws. One instance per
/// thread: it blocks for as long as the network takes to answer.
class TVktEnumNet {
 public:
  /// Levels of the catalogue.
  static constexpr std::uint8_t kProviderLevel = 0;
  static constexpr std::uint8_t kDomainLevel = 1;
  static constexpr std::uint8_t kMachineLevel = 2;
  /// One buffer per open container, asking for this many entries at a time.
  static constexpr std::uint32_t kBufferSize = 32000;
  static constexpr std::uint32_t kEntriesPerCall = 1000;

  explicit TVktEnumNet(platform::Platform& platform);
  ~TVktEnumNet();
  TVktEnumNet(const TVktEnumNet&) = delete;
  TVktEnumNet& operator=(const TVktEnumNet&) = delete;

  void Clear();
  /// The whole network down to `maxLevel` (0..2). With level 2 the catalogue holds only
  /// providers with a domain with a machine, and only domains with a machine.
  void Enumerate(std::uint8_t maxLevel);
  /// The domains of one provider, down to `maxLevel`.
  void EnumerateProvider(std::string_view providerName, std::uint8_t maxLevel);
  /// The machines of one domain of a provider (level 2).
  void EnumerateDomain(std::string_view providerName, std::string_view domainName);

  /// A copy of the provider's domain list; false when the level is 0 or the provider is unknown.
  bool GetDomains(std::string_view providerName, TVktEnumNetList& list) const;
  /// A copy of the domain's machine list; false unless the level is 2 and both names are known.
  bool GetMachines(std::string_view providerName, std::string_view domainName,
                   TVktEnumNetList& list) const;

  /// The first machine of the catalogue; false when there is none. Throws
  /// EErrorMessageException unless the catalogue was enumerated down to the machines.
  bool FindFirst(TVktEnumNetRec& rec) const;
  /// The next machine: of the domain, else of the next domains, else of the next providers.
  bool FindNext(TVktEnumNetRec& rec) const;
  void FindClose(TVktEnumNetRec& rec) const;

  const TVktEnumNetList& Providers() const { return providers_; }
  std::uint8_t MaxLevel() const { return maxLevel_; }
  std::int32_t MachineCount() const { return machineCount_; }
  /// The text of the last failure ("The operation completed successfully." after none).
  const std::string& LastError() const { return lastError_; }

 private:
  // 0: nothing kept; 1: something kept; 3: an entry deeper than the level was met.
  static constexpr int kNothingKept = 0;
  static constexpr int kKept = 1;
  static constexpr int kTooDeep = 3;

  int InternalEnumerate(std::uint8_t level, TVktEnumNetList& target,
                        const platform::NetResource* container);
  /// The text of a failure code of the browse walk.
  std::string ErrorText(platform::WinError code);
  const TVktEnumNetList* Keep(std::unique_ptr<TVktEnumNetList> list);

  platform::Platform& platform_;
  TVktEnumNetList providers_;
  std::vector<std::unique_ptr<TVktEnumNetList>> owned_;
  std::uint8_t maxLevel_ = kMachineLevel;
  std::int32_t machineCount_ = 0;
  std::string lastError_;
};

}  // namespace lw::discovery
