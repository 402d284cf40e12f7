#include <gtest/gtest.h>

#include <thread>

#include "tests/platform/lab/LabFixture.h"

namespace lw::platform::lab {
namespace {

constexpr const char* kMs = "Microsoft Windows Network";

class LabBrowseTest : public LabFixture {
 protected:
  /// Puts `browseFaults` into lab.json and reloads.
  void SetFaults(const std::string& faults) {
    auto json = test::ReadText(folder / "lab.json");
    json.insert(json.find("\"format\": 1,") + 12, " \"browseFaults\": " + faults + ",");
    test::WriteText(folder / "lab.json", json);
    Reload();
  }

  static NetResource ProviderContainer() {
    NetResource container;
    container.displayType = kResourceDisplayTypeNetwork;
    container.provider = kMs;
    return container;
  }
  static NetResource DomainContainer(const std::string& domain) {
    NetResource container;
    container.displayType = kResourceDisplayTypeDomain;
    container.remoteName = domain;
    container.provider = kMs;
    return container;
  }

  /// Opens the container and reads it to the end: the entries and the status that ended it.
  std::pair<std::vector<NetResource>, WinError> Walk(const NetResource* container,
                                                     std::uint32_t count = 1000,
                                                     std::uint32_t bufferSize = 32000) {
    EnumHandle handle = 0;
    const WinError opened = network->OpenEnum(container, &handle);
    if (opened != kErrorSuccess) return {{}, opened};
    std::vector<NetResource> entries;
    WinError status = kErrorSuccess;
    while ((status = network->EnumResource(handle, count, bufferSize, &entries)) == kErrorSuccess) {
    }
    network->CloseEnum(handle);
    return {entries, status};
  }
};

TEST_F(LabBrowseTest, EntriesComeAsManyAsTheCountAndTheBufferAllow) {
  const NetResource corp = DomainContainer("CORP");
  const auto all = Walk(&corp).first;
  ASSERT_EQ(all.size(), 9u);
  EXPECT_EQ(NetResourceSize(all[1]), 32u + 7u + 16u + 26u)  // "\\XP01", comment, provider
      << all[1].remoteName;
  const std::uint32_t two = NetResourceSize(all[0]) + NetResourceSize(all[1]);

  EnumHandle handle = 0;
  ASSERT_EQ(network->OpenEnum(&corp, &handle), kErrorSuccess);
  std::vector<NetResource> entries;
  EXPECT_EQ(network->EnumResource(handle, 1000, two, &entries), kErrorSuccess);
  EXPECT_EQ(entries.size(), 2u) << "as many as the buffer holds";
  EXPECT_EQ(network->EnumResource(handle, 1, 32000, &entries), kErrorSuccess);
  EXPECT_EQ(entries.size(), 3u) << "as many as asked for";
  EXPECT_EQ(network->EnumResource(handle, 1000, 31, &entries), kErrorMoreData)
      << "not even one entry fits";
  EXPECT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].remoteName, all[2].remoteName);
  network->CloseEnum(handle);
}

TEST_F(LabBrowseTest, EveryCallOfTheWalkIsCountedAsARoundTrip) {
  const NetResource corp = DomainContainer("CORP");
  Walk(&corp, 3);  // open, three calls of three or fewer, the empty call
  EXPECT_EQ(lab->BrowseCalls(), 1u + 3u + 1u);
  EXPECT_EQ(lab->TotalCounts()[Facility::Network], 5u);
  lab->ResetCounts();
  EXPECT_EQ(lab->BrowseCalls(), 0u);
}

TEST_F(LabBrowseTest, FaultsFailTheirOwnContainerOnly) {
  SetFaults(R"([
    { "openError": 1222 },
    { "provider": "Microsoft Windows Network", "openError": 1208,
      "extendedError": "No browse servers" },
    { "provider": "Microsoft Windows Network", "domain": "corp", "enumError": 1208,
      "afterEntries": 3, "extendedError": "Browse list cut", "extendedProvider": "LanMan" }
  ])");
  EXPECT_EQ(Walk(nullptr).second, kErrorNoNetwork);

  const NetResource provider = ProviderContainer();
  EXPECT_EQ(Walk(&provider).second, kErrorExtendedError);
  std::string description, name;
  EXPECT_EQ(network->GetLastExtendedError(&description, &name), kErrorSuccess);
  EXPECT_EQ(description, "No browse servers");
  EXPECT_EQ(name, kMs);

  const NetResource corp = DomainContainer("CORP");
  const auto [entries, status] = Walk(&corp, 2);
  EXPECT_EQ(entries.size(), 3u) << "the entries before the failure arrive";
  EXPECT_EQ(status, kErrorExtendedError);
  network->GetLastExtendedError(&description, &name);
  EXPECT_EQ(description, "Browse list cut");
  EXPECT_EQ(name, "LanMan");

  const NetResource workgroup = DomainContainer("WORKGROUP");
  const auto [machines, end] = Walk(&workgroup);
  EXPECT_EQ(machines.size(), 1u);
  EXPECT_EQ(end, kErrorNoMoreItems);

  // WNetGetLastError answers per thread.
  std::thread other([&] {
    std::string d, p;
    network->GetLastExtendedError(&d, &p);
    EXPECT_EQ(d, "");
  });
  other.join();
}

TEST_F(LabBrowseTest, MalformedFaultsAreRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {R"([{ "provider": "Nope", "openError": 5 }])", "browseFaults[0].provider: no provider"},
      {R"([{ "domain": "CORP", "openError": 5 }])", "browseFaults[0].domain: needs a"},
      {R"([{ "provider": "Microsoft Windows Network", "domain": "X", "openError": 5 }])",
       "browseFaults[0].domain: no domain or workgroup \"X\""},
      {R"([{ "provider": "Microsoft Windows Network" }])", "needs an \"openError\""},
      {R"([{ "openError": -1 }])", "browseFaults[0].openError: must be a whole number"},
  };
  int attempt = 0;
  for (const auto& [faults, message] : cases) {
    const auto parent = temp.path() / ("copy" + std::to_string(++attempt));
    std::filesystem::create_directories(parent);
    folder = test::CopyFixture("lab-basic", parent);
    try {
      SetFaults(faults);
      ADD_FAILURE() << "accepted: " << faults;
    } catch (const LabError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace lw::platform::lab
