#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "discovery/loaders/TBaseDataSetThread.h"

namespace lw::discovery {

/// Fetch: adds the machines of a provider's domains (or of one domain) that the table does not
/// hold yet in that domain (names compared ignoring case) and, in age mode, rescans the known
/// ones whose scan date is more than `days` old. Reports no progress.
class TFetchDataSetThread : public TBaseDataSetThread {
 public:
  /// An empty `domainName` fetches every domain of the provider.
  TFetchDataSetThread(LoaderContext context, std::string providerName, std::string domainName,
                      bool agedMode, std::int16_t days);
  std::string Description() const override {
    return domainName_.empty() ? "provider " + providerName_ : "domain " + domainName_;
  }
  /// When the fetch began: the machines it touched carry a LastUpdateDateTime not before it.
  double StartMoment() const { return startMoment_; }

 protected:
  void Execute() override;

 private:
  void FetchDomain(const class TVktEnumNet& net, const std::string& domain);

  const std::string providerName_;
  const std::string domainName_;
  const bool agedMode_;
  const std::int16_t days_;
  const double startMoment_;
};

/// The machines a fetch touched ("Fetched Machines"): every record whose LastUpdateDateTime is
/// not before `since`, in table order. The caller holds the table's lock.
std::vector<std::int32_t> FetchedMachines(const MachineTable& table, double since);

}  // namespace lw::discovery
