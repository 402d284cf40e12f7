/*
 * Builds a three-level catalogue of the Windows network (providers, domains, machines) by a
 * recursive walk over the platform's network browse interface. Callers read it back by name or
 * walk it machine by machine. The three Enumerate methods clear the catalogue, set the depth limit
 * and call InternalEnumerate, which opens one container, reads its entries in batches and recurses
 * into each entry down to the machine level. Child lists are allocated separately and parked in
 * owned_ by Keep, so the raw children pointers stay valid until the next Clear. Lookups and the
 * FindFirst/FindNext walk only read these lists.
 */
#include "discovery/enumerate/VktEnumNet.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "adminlib/ErrorMessageException.h"
#include "adminlib/ProgramLog.h"
#include "adminlib/TextFormat.h"

namespace lw::discovery {
namespace {

using platform::NetResource;
using platform::WinError;

// Containers whose open failures are expected and not logged, and entries never listed.
constexpr std::string_view kQuietList = "Web Client Network;";
constexpr std::string_view kSkipList = "VmWare Shared Folders;";
constexpr std::string_view kRootName = "<RESOURCETYPE_ANY>";
constexpr std::string_view kWhere = "TVktEnumNet.InternalEnumerate";
// WNetGetLastError's two buffers hold this many characters with the terminating zero.
constexpr std::size_t kExtendedBufferChars = 80;

// Scope, type and usage values written by Container into the starting containers of the provider
// and domain walks.
constexpr std::uint32_t kScopeGlobalNet = 0x2;
constexpr std::uint32_t kTypeAny = 0;
constexpr std::uint32_t kUsageContainer = 0x2;
constexpr std::uint32_t kUsageReserved = 0x80000000;

char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool SameLetters(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return Upper(x) == Upper(y); });
}

// Whether `part` occurs in `list` ignoring case; an empty part occurs nowhere.
bool OccursIn(std::string_view part, std::string_view list) {
  if (part.empty()) return false;
  return !std::ranges::search(list, part, [](char x, char y) {
            return Upper(x) == Upper(y);
          }).empty();
}

// Only one leading pair of backslashes is removed: a name starting with two backslashes loses just
// those two, and any other name is kept as is.
std::string WithoutLeadingBackslashes(const std::string& name) {
  return name.starts_with("\\\\") ? name.substr(2) : name;
}

// Keeps 79 characters, what an 80-character buffer holds with its terminating zero.
std::string Cut(const std::string& text) {
  return text.substr(0, kExtendedBufferChars - 1);
}

// Builds the container a walk starts from. EnumerateProvider passes the provider with no remote
// name and reserved usage; EnumerateDomain passes the domain name with container usage.
NetResource Container(std::uint32_t displayType, std::uint32_t usage, std::string remoteName,
                      std::string_view provider) {
  NetResource container;
  container.scope = kScopeGlobalNet;
  container.type = kTypeAny;
  container.displayType = displayType;
  container.usage = usage;
  container.remoteName = std::move(remoteName);
  container.provider = std::string(provider);
  return container;
}

}  // namespace

// A linear scan, so the first of several names with the same letters wins.
int IndexOfName(const TVktEnumNetList& list, std::string_view name) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (SameLetters(list[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

TVktEnumNet::TVktEnumNet(platform::Platform& platform) : platform_(platform) {}

TVktEnumNet::~TVktEnumNet() = default;

// Clearing owned_ frees every kept child list, so children pointers copied out earlier, including
// those held in a TVktEnumNetRec, must not be used afterwards.
void TVktEnumNet::Clear() {
  providers_.clear();
  owned_.clear();
  machineCount_ = 0;
}

void TVktEnumNet::Enumerate(std::uint8_t maxLevel) {
  Clear();
  maxLevel_ = maxLevel;
  // The root walk has no container and fills providers_ directly, so the top level needs no Keep.
  InternalEnumerate(kProviderLevel, providers_, nullptr);
}

void TVktEnumNet::EnumerateProvider(std::string_view providerName, std::uint8_t maxLevel) {
  Clear();
  maxLevel_ = maxLevel;
  auto domains = std::make_unique<TVktEnumNetList>();
  const NetResource container =
      Container(platform::kResourceDisplayTypeNetwork, kUsageReserved, std::string(), providerName);
  const int result = InternalEnumerate(kDomainLevel, *domains, &container);
  // kNothingKept adds nothing. kTooDeep (maxLevel 0) adds the provider without domains. kKept adds
  // it with its kept domain list.
  if (result == kNothingKept) return;
  TVktEnumNetItem& provider =
      providers_.emplace_back(TVktEnumNetItem{std::string(providerName), nullptr});
  if (result == kKept) provider.children = Keep(std::move(domains));
}

void TVktEnumNet::EnumerateDomain(std::string_view providerName, std::string_view domainName) {
  Clear();
  maxLevel_ = kMachineLevel;
  auto machines = std::make_unique<TVktEnumNetList>();
  const NetResource container = Container(platform::kResourceDisplayTypeDomain, kUsageContainer,
                                          std::string(domainName), providerName);
  const int result = InternalEnumerate(kMachineLevel, *machines, &container);
  // The provider stays even when the domain had no machines, so GetMachines answers false.
  auto domains = std::make_unique<TVktEnumNetList>();
  // Without kept machines the domain is left out, so the provider holds an empty domain list.
  if (result == kKept) {
    domains->push_back(TVktEnumNetItem{std::string(domainName), Keep(std::move(machines))});
  }
  providers_.push_back(TVktEnumNetItem{std::string(providerName), Keep(std::move(domains))});
}

// The returned pointer stays valid while owned_ grows, because growing the vector moves the
// unique_ptrs, not the lists they own.
const TVktEnumNetList* TVktEnumNet::Keep(std::unique_ptr<TVktEnumNetList> list) {
  owned_.push_back(std::move(list));
  return owned_.back().get();
}

std::string TVktEnumNet::ErrorText(WinError code) {
  switch (code) {
    case platform::kErrorInvalidHandle:
      return "The handle specified by the hEnum parameter is not valid.";
    case platform::kErrorNoNetwork:
      return "The network is unavailable.";
    // The extended error asks the network layer for the provider's own description and name. Both
    // are cut to the buffer size before formatting.
    case platform::kErrorExtendedError: {
      std::string description;
      std::string provider;
      if (!platform_.network || platform_.network->GetLastExtendedError(&description, &provider) !=
                                    platform::kErrorSuccess) {
        return "WNetGetLastError failed";
      }
      return adminlib::FormatText("Extended Error: %s from Provider: %s",
                                  {Cut(description), Cut(provider)});
    }
    default:
      return platform::WindowsErrorText(code);
  }
}

int TVktEnumNet::InternalEnumerate(std::uint8_t level, TVktEnumNetList& target,
                                   const NetResource* container) {
  // Every call, nested ones included, resets the text first, so LastError reports the outcome of
  // the most recent container walked.
  lastError_ = platform::WindowsErrorText(platform::kErrorSuccess);
  platform::EnumHandle handle = 0;
  // Without a network interface the open fails as if no network were present, and there is no
  // handle to close.
  const WinError openError = platform_.network ? platform_.network->OpenEnum(container, &handle)
                                               : platform::kErrorNoNetwork;
  if (openError != platform::kErrorSuccess) {
    lastError_ = ErrorText(openError);
    // The root walk has no container, so the log names it <RESOURCETYPE_ANY>.
    const std::string name = container ? container->remoteName : std::string(kRootName);
    if (!OccursIn(name, kQuietList)) {
      adminlib::LogError(adminlib::FormatText("\"%s\" for NetResource \"%s\"", {lastError_, name}),
                         "TVktEnumNet.InternalEnumerate.WNetOpenEnum");
    }
    return kNothingKept;
  }
  // The handle is closed on every way out, exceptions included.
  struct Closer {
    platform::Network& network;
    platform::EnumHandle handle;
    ~Closer() { network.CloseEnum(handle); }
  } closer{*platform_.network, handle};

  // The result stays kNothingKept until a machine is counted or a child walk keeps something. The
  // caller uses it to drop empty containers.
  int result = kNothingKept;
  try {
    std::vector<NetResource> entries;
    entries.reserve(kEntriesPerCall);
    while (true) {
      entries.clear();
      const WinError status =
          platform_.network->EnumResource(handle, kEntriesPerCall, kBufferSize, &entries);
      if (status == platform::kErrorNoMoreItems) break;
      // A "more data" answer that brings nothing means an entry never fits: asking again would
      // never end, so it ends the walk like any other failure.
      const bool progress = status == platform::kErrorSuccess ||
                            (status == platform::kErrorMoreData && !entries.empty());
      if (!progress) {
        lastError_ = ErrorText(status);
        adminlib::LogError(adminlib::FormatText("Error in %s = %s", {kWhere, lastError_}));
        break;
      }
      for (const NetResource& entry : entries) {
        if (OccursIn(entry.remoteName, kSkipList)) continue;
        target.push_back(TVktEnumNetItem{WithoutLeadingBackslashes(entry.remoteName), nullptr});
        // The entry is pushed before this check, so an entry below the depth limit stays as a name
        // without children. This container's walk stops at that first entry and answers kTooDeep,
        // which the caller counts as kept but with no child list. For example, Enumerate(0) keeps
        // each provider that has at least one domain, with no domain lists.
        if (maxLevel_ < level) return kTooDeep;
        // At the machine level there is nothing to recurse into; each listed machine counts and
        // makes the container kept.
        if (level == kMachineLevel) {
          ++machineCount_;
          result = kKept;
          continue;
        }
        auto children = std::make_unique<TVktEnumNetList>();
        // The entry itself becomes the container opened one level down.
        const int childResult =
            InternalEnumerate(static_cast<std::uint8_t>(level + 1), *children, &entry);
        if (childResult == kNothingKept) {
          target.pop_back();  // the container holds no machines
        } else {
          // kTooDeep from the child keeps the entry and marks this container kept, but stores no
          // child list.
          if (childResult == kKept) target.back().children = Keep(std::move(children));
          result = kKept;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    lastError_ = "Out of memory";
    adminlib::LogError(adminlib::FormatText("Error in %s = %s", {kWhere, lastError_}));
  }
  return result;
}

bool TVktEnumNet::GetDomains(std::string_view providerName, TVktEnumNetList& list) const {
  // Level 0 keeps no domain lists. A provider known but kept without a domain list gives an empty
  // copy and true.
  if (maxLevel_ == kProviderLevel) return false;
  const int provider = IndexOfName(providers_, providerName);
  if (provider < 0) return false;
  const TVktEnumNetList* domains = providers_[static_cast<std::size_t>(provider)].children;
  list = domains ? *domains : TVktEnumNetList{};
  return true;
}

bool TVktEnumNet::GetMachines(std::string_view providerName, std::string_view domainName,
                              TVktEnumNetList& list) const {
  if (maxLevel_ != kMachineLevel) return false;
  const int provider = IndexOfName(providers_, providerName);
  if (provider < 0) return false;
  const TVktEnumNetList* domains = providers_[static_cast<std::size_t>(provider)].children;
  // A provider without a domain list holds no machines, so the answer is false, not an empty copy.
  if (!domains) return false;
  const int domain = IndexOfName(*domains, domainName);
  if (domain < 0) return false;
  const TVktEnumNetList* machines = (*domains)[static_cast<std::size_t>(domain)].children;
  list = machines ? *machines : TVktEnumNetList{};
  return true;
}

namespace {

bool HasItems(const TVktEnumNetList* list) {
  return list && !list->empty();
}

}  // namespace

bool TVktEnumNet::FindFirst(TVktEnumNetRec& rec) const {
  // An empty catalogue answers false before the level check, so it never throws.
  if (providers_.empty()) return false;
  if (maxLevel_ != kMachineLevel) {
    adminlib::RaiseErrorMessage("TVktEnumNet.FindFirst only works with Machine Level enumeration");
  }
  rec.ProviderIndex = 0;
  rec.ProviderName = providers_[0].name;
  rec.CurrentDomains = providers_[0].children;
  // Only the first provider's first domain is examined; when it holds no machines the answer is
  // false.
  if (!HasItems(rec.CurrentDomains)) return false;
  rec.DomainIndex = 0;
  rec.DomainName = (*rec.CurrentDomains)[0].name;
  rec.CurrentMachines = (*rec.CurrentDomains)[0].children;
  if (!HasItems(rec.CurrentMachines)) return false;
  rec.MachineIndex = 0;
  rec.MachineName = (*rec.CurrentMachines)[0].name;
  return true;
}

// Works only from the indices and list pointers stored in rec, so rec must come from FindFirst or
// FindNext on the same catalogue with no Clear in between.
bool TVktEnumNet::FindNext(TVktEnumNetRec& rec) const {
  auto inRange = [](const TVktEnumNetList* list, std::int32_t index) {
    return list && index >= 0 && static_cast<std::size_t>(index) < list->size();
  };
  // The next machine of the current domain.
  if (inRange(rec.CurrentMachines, rec.MachineIndex + 1)) {
    ++rec.MachineIndex;
    rec.MachineName = (*rec.CurrentMachines)[static_cast<std::size_t>(rec.MachineIndex)].name;
    return true;
  }
  // The first machine of a later domain of this provider, then of a later provider.
  std::int32_t provider = rec.ProviderIndex;
  // The search starts at the domain after the current one and skips domains without machines. For
  // example, with provider A holding d1{m1} and d2{} and provider B holding d3{m2}, the call after
  // m1 skips d2 and lands on m2 of d3.
  std::int32_t domain = rec.DomainIndex + 1;
  const TVktEnumNetList* domains = rec.CurrentDomains;
  while (true) {
    for (; inRange(domains, domain); ++domain) {
      const TVktEnumNetItem& item = (*domains)[static_cast<std::size_t>(domain)];
      if (!HasItems(item.children)) continue;
      // CurrentDomains changes only when a later provider is reached; within the same provider it
      // already points at these domains.
      if (provider != rec.ProviderIndex) {
        rec.ProviderIndex = provider;
        rec.ProviderName = providers_[static_cast<std::size_t>(provider)].name;
        rec.CurrentDomains = domains;
      }
      rec.DomainIndex = domain;
      rec.DomainName = item.name;
      rec.CurrentMachines = item.children;
      rec.MachineIndex = 0;
      rec.MachineName = (*item.children)[0].name;
      return true;
    }
    // Past the last provider the walk ends with false, and rec still describes the last machine
    // found.
    if (!inRange(&providers_, ++provider)) return false;
    domains = providers_[static_cast<std::size_t>(provider)].children;
    domain = 0;
  }
}

void TVktEnumNet::FindClose(TVktEnumNetRec& rec) const {
  // Resetting drops the list pointers, so a closed rec cannot continue a walk.
  rec = TVktEnumNetRec{};
}

}  // namespace lw::discovery
