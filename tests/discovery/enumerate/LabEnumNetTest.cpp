/*
 * Tests TVktEnumNet against a platform whose network is a copy of the lab-basic fixture, which can
 * be patched as text before the platform is made. Load copies the fixture into a temporary folder,
 * splices each edit into lab.json, writes it back and creates the platform. Each test then
 * enumerates down to machines and reads them back through FindFirst and FindNext. The cases cover
 * the plain browse list, a domain whose browse list fails to open, and an added Web Client
 * provider that fails to open and leaves no trace.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "discovery/enumerate/VktEnumNet.h"
#include "platform/Platform.h"
#include "platform/lab/Lab.h"
#include "tests/support/TestSupport.h"

namespace lw::discovery {
namespace {

// Anchor for edits that add top-level keys to lab.json: text inserted after it lands right behind
// the format field.
constexpr const char* kTop = "\"format\": 1,";
// Every machine of the fixture lab's browse list, as a walk of the catalogue visits them.
constexpr const char* kWholeNetwork =
    "CORP\\ADMINPC CORP\\XP01 CORP\\VISTA01 CORP\\XP02 CORP\\OFFLINE01 CORP\\LOCKED01 "
    "CORP\\NT4SRV CORP\\W2K01 CORP\\DC01 WORKGROUP\\HOME01 ";

// The enumerator on a copy of the fixture lab. Each edit puts a text after the first occurrence
// of an anchor in lab.json.
class LabEnumNetTest : public ::testing::Test {
 protected:
  struct Edit {
    std::string anchor;
    std::string addition;
  };
  void Load(const std::vector<Edit>& edits = {}) {
    const auto folder = lw::test::CopyFixture("lab-basic", temp_.path());
    std::string json = lw::test::ReadText(folder / "lab.json");
    for (const Edit& edit : edits) {
      // Each edit searches the text as already edited, so a later edit can anchor on what an
      // earlier one added; a space separates the anchor from the addition.
      json.insert(json.find(edit.anchor) + edit.anchor.size(), " " + edit.addition);
    }
    lw::test::WriteText(folder / "lab.json", json);
    platform::PlatformOptions options;
    options.labFolder = folder.string();
    options.configFolder = (temp_.path() / "config").string();
    platform_ = platform::CreatePlatform(options);
  }

  std::string Machines(const TVktEnumNet& enumNet) {
    std::string text;
    TVktEnumNetRec rec;
    for (bool found = enumNet.FindFirst(rec); found; found = enumNet.FindNext(rec)) {
      // Every entry ends in a space, which is why kWholeNetwork and the other expected strings end
      // in one too.
      text += rec.DomainName + "\\" + rec.MachineName + " ";
    }
    return text;
  }

  lw::test::TempDir temp_;
  std::shared_ptr<platform::Platform> platform_;
};

TEST_F(LabEnumNetTest, TheWholeNetworkIsTheLabsBrowseListAndEveryCallIsARoundTrip) {
  Load();
  TVktEnumNet enumNet(*platform_);
  enumNet.Enumerate(2);
  EXPECT_EQ(Machines(enumNet), kWholeNetwork);
  EXPECT_EQ(enumNet.MachineCount(), 10);
  // Root, provider and two domains: an open, a call with entries and the closing empty call.
  EXPECT_EQ(platform_->lab->BrowseCalls(), 4u * 3u);
}

TEST_F(LabEnumNetTest, ADomainWhoseBrowseListFailsIsLeftOutWithTheProvidersText) {
  Load({{kTop, R"("browseFaults": [{ "provider": "Microsoft Windows Network", "domain": "CORP",
            "openError": 1208, "extendedError": "The browser service is not started." }],)"}});
  TVktEnumNet enumNet(*platform_);
  enumNet.Enumerate(2);
  // With CORP's open failing, only WORKGROUP's machine is left, and the direct EnumerateDomain
  // below fails with the provider's extended text.
  EXPECT_EQ(Machines(enumNet), "WORKGROUP\\HOME01 ");
  enumNet.EnumerateDomain("Microsoft Windows Network", "CORP");
  EXPECT_EQ(enumNet.LastError(),
            "Extended Error: The browser service is not started. from Provider: Microsoft "
            "Windows Network");
  TVktEnumNetList machines;
  EXPECT_FALSE(enumNet.GetMachines("Microsoft Windows Network", "CORP", machines));
}

TEST_F(LabEnumNetTest, AQuietProviderThatCannotBeOpenedLeavesNoTrace) {
  Load({{"\"providers\": [", R"({ "name": "Web Client Network", "domains": [] },)"},
        {kTop, R"("browseFaults": [{ "provider": "Web Client Network", "openError": 1222 }],)"}});
  TVktEnumNet enumNet(*platform_);
  enumNet.Enumerate(2);
  ASSERT_EQ(enumNet.Providers().size(), 1u);
  EXPECT_EQ(enumNet.Providers()[0].name, "Microsoft Windows Network");
  EXPECT_EQ(Machines(enumNet), kWholeNetwork);
}

}  // namespace
}  // namespace lw::discovery
