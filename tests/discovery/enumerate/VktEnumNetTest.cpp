/*
 * Tests TVktEnumNet on a FakeBrowseNetwork. The fake's children map gives the entries of each
 * container, keyed by "" for the root, by the provider name, or by "provider|domain". Its other
 * fields inject open and enumeration errors, limit the entries per call, and record what was
 * opened and asked for. SetUp installs the program log in a temporary folder so tests can check
 * what a failure wrote. The tests cover which containers survive at each level, request sizes,
 * error texts and logging, the direct provider and domain entry points, lookup by name, and the
 * FindFirst/FindNext walk over machines.
 */
#include "discovery/enumerate/VktEnumNet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "adminlib/ErrorMessageException.h"
#include "adminlib/ProgramLog.h"
#include "platform/HostFacilities.h"
#include "tests/discovery/enumerate/FakeBrowseNetwork.h"
#include "tests/support/TestSupport.h"

namespace lw::discovery {
namespace {

using test::FakeBrowseNetwork;

constexpr const char* kMs = "Microsoft Windows Network";

// The catalogue as text: "P(D(M,M),D)" per provider, providers joined with ";".
std::string Describe(const TVktEnumNetList& list) {
  std::string text;
  for (const auto& item : list) {
    if (!text.empty()) text += ",";
    text += item.name;
    // A null children pointer prints the bare name, while an empty list prints "()", as the
    // empty-domain test shows with "Microsoft Windows Network()".
    if (item.children) text += "(" + Describe(*item.children) + ")";
  }
  return text;
}

class EnumNetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_.network = network_;
    platform_.files = platform::CreateHostFiles();
    platform_.system = platform::CreateHostSystem({"linkwright"});
    // Installed before each test and removed in TearDown, so each test logs into its own folder
    // and starts with no log.
    adminlib::InstallProgramLog(platform_, LogPath().string());
  }
  void TearDown() override { adminlib::UninstallProgramLog(); }

  std::filesystem::path LogPath() const { return dir_.path() / "enum.Log"; }
  std::string LogText() const {
    // No log file means nothing was logged, so tests that expect no failure compare against the
    // empty string.
    return std::filesystem::exists(LogPath()) ? lw::test::ReadText(LogPath()) : std::string();
  }

  // Two providers, one with a domain of two machines and an empty domain, and the entries the
  // walk must never list.
  void BuildNetwork() {
    auto& n = *network_;
    // Only kMs and its CORP domain get children: NetWare Services, vmware shared folders, EMPTY
    // and Shared have no entries, so none of them leads to a machine.
    n.children[""] = {FakeBrowseNetwork::Provider(kMs),
                      FakeBrowseNetwork::Provider("NetWare Services"),
                      FakeBrowseNetwork::Provider("vmware shared folders")};
    n.children[kMs] = {FakeBrowseNetwork::Domain(kMs, "CORP"),
                       FakeBrowseNetwork::Domain(kMs, "EMPTY"),
                       FakeBrowseNetwork::Domain(kMs, "Shared")};
    n.children[std::string(kMs) + "|CORP"] = {FakeBrowseNetwork::Server(kMs, "XP01"),
                                              FakeBrowseNetwork::Server(kMs, "VISTA01")};
  }

  lw::test::TempDir dir_;
  std::shared_ptr<FakeBrowseNetwork> network_ = std::make_shared<FakeBrowseNetwork>();
  platform::Platform platform_;
};

TEST_F(EnumNetTest, EachLevelKeepsOnlyContainersThatLeadToAMachine) {
  struct Case {
    std::uint8_t level;
    const char* catalogue;
    int machines;
  };
  // At level 2 only CORP survives with its machines. At level 1 CORP still stands while EMPTY and
  // Shared do not, and no machines are counted. Level 0 keeps just the provider. NetWare Services
  // and vmware shared folders appear at no level.
  const Case cases[] = {
      {2, "Microsoft Windows Network(CORP(XP01,VISTA01))", 2},
      {1, "Microsoft Windows Network(CORP)", 0},
      {0, "Microsoft Windows Network", 0},
  };
  BuildNetwork();
  for (const Case& c : cases) {
    TVktEnumNet enumNet(platform_);
    enumNet.Enumerate(c.level);
    EXPECT_EQ(Describe(enumNet.Providers()), c.catalogue) << int(c.level);
    EXPECT_EQ(enumNet.MachineCount(), c.machines) << int(c.level);
    EXPECT_EQ(enumNet.MaxLevel(), c.level);
  }
  // The fake's open and close counts must agree after all three walks.
  EXPECT_EQ(network_->opened, network_->closed) << "every opened container is closed";
  EXPECT_EQ(LogText(), "") << "empty containers are no failure";
}

TEST_F(EnumNetTest, EveryCallAsksForAThousandEntriesInA32000ByteBuffer) {
  BuildNetwork();
  // Forces several calls per container, so the check below covers every repeated call and not just
  // the first.
  network_->entriesPerCall = 1;  // the network hands out one entry per call
  TVktEnumNet enumNet(platform_);
  enumNet.Enumerate(2);
  EXPECT_EQ(Describe(enumNet.Providers()), "Microsoft Windows Network(CORP(XP01,VISTA01))");
  ASSERT_FALSE(network_->requestedCounts.empty());
  for (std::size_t i = 0; i < network_->requestedCounts.size(); ++i) {
    EXPECT_EQ(network_->requestedCounts[i], 1000u);
    EXPECT_EQ(network_->bufferSizes[i], 32000u);
  }
}

TEST_F(EnumNetTest, MachinesKeepDuplicatesAndLoseTheirBackslashes) {
  network_->children[""] = {FakeBrowseNetwork::Provider(kMs)};
  network_->children[kMs] = {FakeBrowseNetwork::Domain(kMs, "CORP")};
  network_->children[std::string(kMs) + "|CORP"] = {FakeBrowseNetwork::Server(kMs, "XP01"),
                                                    FakeBrowseNetwork::Server(kMs, "XP01"),
                                                    FakeBrowseNetwork::Server(kMs, "Shared")};
  TVktEnumNet enumNet(platform_);
  enumNet.Enumerate(2);
  // "\\Shared" is no part of the skip list: only names that are get skipped.
  EXPECT_EQ(Describe(enumNet.Providers()), "Microsoft Windows Network(CORP(XP01,XP01,Shared))");
  // The duplicate XP01 counts twice, giving 3 machines.
  EXPECT_EQ(enumNet.MachineCount(), 3);
}

TEST_F(EnumNetTest, AnEmptyRootGivesAnEmptyCatalogueAndFindFirstSaysNo) {
  TVktEnumNet enumNet(platform_);
  // No BuildNetwork here, so the root has no children; one object is reused for all three levels.
  for (int level : {0, 1, 2}) {
    enumNet.Enumerate(static_cast<std::uint8_t>(level));
    EXPECT_TRUE(enumNet.Providers().empty());
    TVktEnumNetRec rec;
    EXPECT_FALSE(enumNet.FindFirst(rec)) << "no exception on an empty catalogue";
  }
  // Walks that find only empty containers leave the success text as the last error.
  EXPECT_EQ(enumNet.LastError(), "The operation completed successfully.");
}

TEST_F(EnumNetTest, OpenFailuresGiveTheirTextsAndAreLoggedUnlessQuiet) {
  struct Case {
    platform::WinError code;
    platform::WinError extendedResult;
    const char* text;
  };
  // Codes 6, 1222 and 5 give the texts listed. 1208 gets the provider's extended description and
  // name when the extended lookup succeeds (extendedResult 0), and "WNetGetLastError failed" when
  // that lookup returns 87. Each root failure, 1222 included, is logged with the text,
  // "<RESOURCETYPE_ANY>" as the resource, and the failing call's location.
  const Case cases[] = {
      {6, 0, "The handle specified by the hEnum parameter is not valid."},
      {1222, 0, "The network is unavailable."},
      {1208, 0, "Extended Error: No browse master from Provider: Microsoft Windows Network"},
      {1208, 87, "WNetGetLastError failed"},
      {5, 0, "Access is denied."},
  };
  for (const Case& c : cases) {
    network_->openErrors[""] = c.code;
    network_->extendedResult = c.extendedResult;
    network_->extendedDescription = "No browse master";
    network_->extendedProvider = kMs;
    TVktEnumNet enumNet(platform_);
    enumNet.Enumerate(2);
    EXPECT_TRUE(enumNet.Providers().empty());
    EXPECT_EQ(enumNet.LastError(), c.text) << c.code;
    EXPECT_NE(LogText().find(std::string("Error,\"") + c.text +
                             "\" for NetResource \"<RESOURCETYPE_ANY>\","
                             "TVktEnumNet.InternalEnumerate.WNetOpenEnum"),
              std::string::npos)
        << LogText();
  }
}

TEST_F(EnumNetTest, ExtendedErrorTextsAreCutToTheirBuffers) {
  network_->openErrors[""] = 1208;
  network_->extendedDescription = std::string(100, 'd');
  network_->extendedProvider = std::string(100, 'p');
  TVktEnumNet enumNet(platform_);
  enumNet.Enumerate(2);
  // Each 100-character text is cut to 79 characters before being joined into the message.
  EXPECT_EQ(enumNet.LastError(),
            "Extended Error: " + std::string(79, 'd') + " from Provider: " + std::string(79, 'p'));
}

TEST_F(EnumNetTest, TheWebClientProviderFailsQuietlyAndTheOthersStay) {
  BuildNetwork();
  network_->children[""].insert(network_->children[""].begin(),
                                FakeBrowseNetwork::Provider("Web Client Network"));
  // The Web Client provider sits first and fails with 1222 but leaves no line in the log. NetWare
  // Services fails with 1203 and is logged under its name. Both drop out, and the walk goes on to
  // kMs.
  network_->openErrors["Web Client Network"] = 1222;
  network_->openErrors["NetWare Services"] = 1203;
  TVktEnumNet enumNet(platform_);
  enumNet.Enumerate(2);
  EXPECT_EQ(Describe(enumNet.Providers()), "Microsoft Windows Network(CORP(XP01,VISTA01))");
  EXPECT_EQ(LogText().find("Web Client Network"), std::string::npos);
  EXPECT_NE(LogText().find("for NetResource \"NetWare Services\""), std::string::npos);
}

TEST_F(EnumNetTest, AnEnumerationErrorKeepsWhatCameBeforeIt) {
  BuildNetwork();
  network_->enumErrors[std::string(kMs) + "|CORP"] = 1222;
  network_->entriesPerCall = 1;
  TVktEnumNet enumNet(platform_);
  // CORP's enumeration fails, yet both of its machines stay in the catalogue, and the failure is
  // logged with its text.
  enumNet.Enumerate(2);
  EXPECT_EQ(Describe(enumNet.Providers()), "Microsoft Windows Network(CORP(XP01,VISTA01))");
  EXPECT_NE(LogText().find("Error,Error in TVktEnumNet.InternalEnumerate = The network is "
                           "unavailable."),
            std::string::npos)
      << LogText();
}

TEST_F(EnumNetTest, MoreDataWithoutEntriesEndsTheWalkInsteadOfAskingForever) {
  BuildNetwork();
  network_->moreDataForever = true;
  TVktEnumNet enumNet(platform_);
  enumNet.Enumerate(2);
  EXPECT_TRUE(enumNet.Providers().empty());
  // Exactly one request is made: a more-data answer that carries no entries stops the walk at the
  // root. This leaves an empty catalogue and that answer's text as the last error.
  EXPECT_EQ(network_->requestedCounts.size(), 1u);
  EXPECT_EQ(enumNet.LastError(), "More data is available.");
}

TEST_F(EnumNetTest, EnumerateProviderOpensTheProviderAsAReservedNetworkContainer) {
  struct Case {
    std::uint8_t level;
    const char* catalogue;
  };
  const Case cases[] = {
      {2, "Microsoft Windows Network(CORP(XP01,VISTA01))"},
      {1, "Microsoft Windows Network(CORP)"},
      {0, "Microsoft Windows Network"},  // the domains were discarded, the provider stays
  };
  BuildNetwork();
  for (const Case& c : cases) {
    TVktEnumNet enumNet(platform_);
    enumNet.EnumerateProvider(kMs, c.level);
    EXPECT_EQ(Describe(enumNet.Providers()), c.catalogue) << int(c.level);
  }
  // The first opened container is the provider as EnumerateProvider opens it: network display
  // type, usage 0x80000000, scope 2, no remote name, and the provider's name.
  const platform::NetResource& container = network_->openedContainers.front();
  EXPECT_EQ(container.displayType, platform::kResourceDisplayTypeNetwork);
  EXPECT_EQ(container.usage, 0x80000000u);
  EXPECT_EQ(container.scope, 2u);
  EXPECT_EQ(container.remoteName, "");
  EXPECT_EQ(container.provider, kMs);

  TVktEnumNet enumNet(platform_);
  enumNet.EnumerateProvider("NetWare Services", 2);
  // NetWare Services has no domains, so no machine keeps it.
  EXPECT_TRUE(enumNet.Providers().empty()) << "a provider without machines is removed again";
}

TEST_F(EnumNetTest, EnumerateDomainKeepsTheProviderEvenWhenTheDomainIsEmpty) {
  BuildNetwork();
  TVktEnumNet enumNet(platform_);
  enumNet.EnumerateDomain(kMs, "CORP");
  EXPECT_EQ(Describe(enumNet.Providers()), "Microsoft Windows Network(CORP(XP01,VISTA01))");
  const platform::NetResource& container = network_->openedContainers.back();
  EXPECT_EQ(container.displayType, platform::kResourceDisplayTypeDomain);
  EXPECT_EQ(container.usage, 2u);
  EXPECT_EQ(container.remoteName, "CORP");
  EXPECT_EQ(container.provider, kMs);

  // A second call on the same object replaces the catalogue. The provider stays with an empty
  // domain list, so GetDomains succeeds with nothing, GetMachines fails, and FindFirst answers
  // false.
  enumNet.EnumerateDomain(kMs, "EMPTY");
  EXPECT_EQ(Describe(enumNet.Providers()), "Microsoft Windows Network()");
  TVktEnumNetList list;
  EXPECT_TRUE(enumNet.GetDomains(kMs, list));
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(enumNet.GetMachines(kMs, "EMPTY", list));
  TVktEnumNetRec rec;
  EXPECT_FALSE(enumNet.FindFirst(rec));
}

TEST_F(EnumNetTest, GetDomainsAndGetMachinesIgnoreCaseAndRefuseWhatTheLevelLacks) {
  BuildNetwork();
  TVktEnumNet enumNet(platform_);
  enumNet.Enumerate(2);
  TVktEnumNetList list;
  // Provider and domain names match regardless of case. A provider or domain missing from the
  // catalogue, or a level that stopped above it, makes the lookup fail.
  ASSERT_TRUE(enumNet.GetDomains("MICROSOFT windows network", list));
  EXPECT_EQ(Describe(list), "CORP(XP01,VISTA01)");
  ASSERT_TRUE(enumNet.GetMachines("microsoft windows network", "corp", list));
  EXPECT_EQ(Describe(list), "XP01,VISTA01");
  EXPECT_FALSE(enumNet.GetDomains("NetWare Services", list));
  EXPECT_FALSE(enumNet.GetMachines(kMs, "EMPTY", list));

  enumNet.Enumerate(1);
  EXPECT_TRUE(enumNet.GetDomains(kMs, list));
  EXPECT_FALSE(enumNet.GetMachines(kMs, "CORP", list)) << "level 1 has no machines";
  enumNet.Enumerate(0);
  EXPECT_FALSE(enumNet.GetDomains(kMs, list)) << "level 0 has no domains";
}

TEST_F(EnumNetTest, FindFirstAndFindNextVisitEveryMachineOnceInCatalogueOrder) {
  network_->children[""] = {FakeBrowseNetwork::Provider(kMs), FakeBrowseNetwork::Provider("P2")};
  network_->children[kMs] = {FakeBrowseNetwork::Domain(kMs, "CORP"),
                             FakeBrowseNetwork::Domain(kMs, "WORKGROUP")};
  network_->children[std::string(kMs) + "|CORP"] = {FakeBrowseNetwork::Server(kMs, "A"),
                                                    FakeBrowseNetwork::Server(kMs, "B")};
  network_->children[std::string(kMs) + "|WORKGROUP"] = {FakeBrowseNetwork::Server(kMs, "C")};
  network_->children["P2"] = {FakeBrowseNetwork::Domain("P2", "NW")};
  network_->children["P2|NW"] = {FakeBrowseNetwork::Server("P2", "D")};
  TVktEnumNet enumNet(platform_);
  enumNet.Enumerate(2);

  std::string visited;
  TVktEnumNetRec rec;
  for (bool found = enumNet.FindFirst(rec); found; found = enumNet.FindNext(rec)) {
    visited += rec.ProviderName + "/" + rec.DomainName + "/" + rec.MachineName + " ";
  }
  EXPECT_EQ(visited,
            "Microsoft Windows Network/CORP/A Microsoft Windows Network/CORP/B "
            "Microsoft Windows Network/WORKGROUP/C P2/NW/D ");
  // ProviderIndex ends at 1, the second provider P2, where the walk found its last machine.
  // FindClose then clears the name, the machine list pointer and the index.
  EXPECT_EQ(rec.ProviderIndex, 1);
  enumNet.FindClose(rec);
  EXPECT_EQ(rec.ProviderName, "");
  EXPECT_EQ(rec.CurrentMachines, nullptr);
  EXPECT_EQ(rec.MachineIndex, 0);
}

TEST_F(EnumNetTest, FindFirstOnACatalogueWithoutMachinesIsMisuse) {
  BuildNetwork();
  TVktEnumNet enumNet(platform_);
  enumNet.Enumerate(1);
  TVktEnumNetRec rec;
  try {
    enumNet.FindFirst(rec);
    FAIL() << "no exception";
  } catch (const adminlib::EErrorMessageException& error) {
    // A catalogue built at level 1 that has providers throws, whereas an empty catalogue only
    // returns false at any level; the exception also writes its message to the log.
    EXPECT_STREQ(error.what(), "TVktEnumNet.FindFirst only works with Machine Level enumeration");
  }
  EXPECT_NE(LogText().find("FindFirst only works"), std::string::npos) << "the exception logs";
}

TEST_F(EnumNetTest, ClearForgetsTheCatalogue) {
  BuildNetwork();
  TVktEnumNet enumNet(platform_);
  enumNet.Enumerate(2);
  enumNet.Clear();
  EXPECT_TRUE(enumNet.Providers().empty());
  EXPECT_EQ(enumNet.MachineCount(), 0);
}

}  // namespace
}  // namespace lw::discovery
