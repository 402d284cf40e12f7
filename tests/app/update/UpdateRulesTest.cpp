// The live update's decisions: versions, the information file, the package checks, the bypass
// list and which outcome a failed transfer is.
#include <gtest/gtest.h>

#include "app/update/PackageCheck.h"
#include "app/update/ProxyBypass.h"
#include "app/update/UpdateTexts.h"
#include "app/update/Version.h"
#include "app/update/VersionInfo.h"

namespace lw::app::update {
namespace {

TEST(UpdateVersionTest, ComparesNumberByNumber) {
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"2.0.30.5", "2.0.30.5", 0}, {"2.0.30.6", "2.0.30.5", 1}, {"2.0.31", "2.0.30.5", 1},
      {"2.1", "2.1.0.0", 0},       {"10.0", "9.9.9.9", 1},      {"2.0.3", "2.0.30", -1},
  };
  for (const auto& c : cases) {
    const auto a = ParseVersion(c.a);
    const auto b = ParseVersion(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    const int order = CompareVersions(*a, *b);
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
  }
  for (const char* bad : {"", "2.", ".2", "2..1", "v2", "2.0-beta", "1.2.3.4.5", "-1", "2.0 "})
    EXPECT_FALSE(ParseVersion(bad)) << '"' << bad << '"';
}

VersionInfo SignedInfo(const std::string& package, const SigningKeys& keys) {
  VersionInfo info{"2.1.0",        "2026-12-01",       "linkwright_2.1.0_amd64.deb",
                   package.size(), Sha256Hex(package), ""};
  info.signature = *SignPackage(package, keys.secretKeyHex);
  return info;
}

TEST(UpdateVersionInfoTest, ReadsWhatTheSigningToolWritesAndRefusesBrokenFiles) {
  const SigningKeys keys = MakeSigningKeys();
  const VersionInfo info = SignedInfo("package bytes", keys);
  std::string error;
  const auto read = ParseVersionInfo(VersionInfoText(info), error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->version, "2.1.0");
  EXPECT_EQ(read->size, info.size);
  EXPECT_EQ(read->sha256, info.sha256);
  EXPECT_EQ(read->signature, info.signature);

  const std::string sha = std::string(64, 'a');
  const std::string good =
      R"("version":"2.1","date":"d","url":"u","signature":"s","sha256":")" + sha + "\"";
  EXPECT_TRUE(ParseVersionInfo("{" + good + R"(,"size":5})", error)) << error;
  const struct {
    std::string text;
    const char* says;
  } broken[] = {
      {"<html>Not here</html>", "not a JSON object"},
      {"[1,2]", "not a JSON object"},
      {"{" + good + "}", "package size"},
      {"{" + good + R"(,"size":0})", "package size"},
      {"{" + good + R"(,"size":-5})", "package size"},
      {"{" + good + R"(,"size":"5"})", "package size"},
      {R"({"version":"2.1","date":"d","url":"u","sha256":")" + sha + R"(","size":5})",
       "\"signature\""},
      {R"({"version":"new","date":"d","url":"u","signature":"s","sha256":")" + sha +
           R"(","size":5})",
       "not dotted numbers"},
      {R"({"version":"2.1","date":"d","url":"u","signature":"s","sha256":"abc","size":5})",
       "64 hex"},
      {std::string(kMaxVersionInfoBytes + 1, ' '), "larger than"},
  };
  for (const auto& c : broken) {
    error.clear();
    EXPECT_FALSE(ParseVersionInfo(c.text, error)) << c.text.substr(0, 80);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(UpdatePackageCheckTest, OnlyTheAnnouncedPackageSignedWithTheBuiltInKeyPasses) {
  const SigningKeys keys = MakeSigningKeys();
  const SigningKeys other = MakeSigningKeys();
  const std::string package(100000, 'p');
  const VersionInfo info = SignedInfo(package, keys);
  EXPECT_TRUE(CheckPackage(package, info, keys.publicKeyHex).ok());

  std::string tampered = package;
  tampered[500] = 'q';
  VersionInfo rehashed = info;  // a changed package with a matching hash: only the key stops it
  rehashed.sha256 = Sha256Hex(tampered);
  VersionInfo unsigned_ = info;
  unsigned_.signature = "";
  VersionInfo foreign = info;
  foreign.signature = *SignPackage(package, other.secretKeyHex);
  const struct {
    std::string bytes;
    VersionInfo info;
    std::string key;
    const char* says;
  } refused[] = {
      {package.substr(0, 99999), info, keys.publicKeyHex, "99999 bytes where 100000"},
      {tampered, info, keys.publicKeyHex, "SHA-256"},
      {tampered, rehashed, keys.publicKeyHex, "not made with the distributor's key"},
      {package, unsigned_, keys.publicKeyHex, "not signed"},
      {package, foreign, keys.publicKeyHex, "not made with the distributor's key"},
      {package, info, other.publicKeyHex, "not made with the distributor's key"},
      {package, info, "", "no valid public key"},
  };
  for (const auto& c : refused) {
    const PackageVerdict verdict = CheckPackage(c.bytes, c.info, c.key);
    EXPECT_NE(verdict.reason.find(c.says), std::string::npos) << verdict.reason;
  }
}

TEST(UpdatePackageCheckTest, KeysAndSignaturesAreReadAsHexOrBase64) {
  const SigningKeys keys = MakeSigningKeys();
  const auto raw = ParsePublicKey(keys.publicKeyHex);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->size(), 32u);
  EXPECT_FALSE(ParsePublicKey(keys.publicKeyHex.substr(2)));
  EXPECT_FALSE(ParsePublicKey("not a key"));
  EXPECT_FALSE(SignPackage("x", keys.publicKeyHex));  // a public key cannot sign
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(UpdateProxyBypassTest, MatchesNamesAddressesAndPatterns) {
  const struct {
    const char* host;
    const char* list;
    bool bypass;
  } cases[] = {
      {"127.0.0.1", "127.0.0.1;", true},
      {"127.0.0.2", "127.0.0.1;", false},
      {"Updates.Corp.Example", "*.corp.example", true},
      {"corp.example", "*.corp.example", false},
      {"10.1.2.3", "192.168.*; 10.1.*", true},
      {"intranet", "<local>", true},
      {"intranet.example", "<local>", false},
      {"a.example", "b.example,a.example", true},
      {"a.example", "", false},
      {"", "*", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BypassesProxy(c.host, c.list), c.bypass) << c.host << " / " << c.list;
}

TEST(UpdateOutcomeTest, EachFailedTransferHasItsOutcome) {
  const struct {
    TransferEnd end;
    UpdateOutcome information;
    UpdateOutcome download;
  } cases[] = {
      {TransferEnd::Unreachable, UpdateOutcome::Unreachable, UpdateOutcome::Unreachable},
      {TransferEnd::Dropped, UpdateOutcome::ConnectionLost, UpdateOutcome::ConnectionLost},
      {TransferEnd::NotFound, UpdateOutcome::NoInformationFile, UpdateOutcome::ConnectionLost},
      {TransferEnd::PasswordRefused, UpdateOutcome::PasswordRefused,
       UpdateOutcome::PasswordRefused},
      {TransferEnd::Cancelled, UpdateOutcome::Aborted, UpdateOutcome::Aborted},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OutcomeOfInformationFetch(c.end), c.information) << static_cast<int>(c.end);
    EXPECT_EQ(OutcomeOfDownload(c.end), c.download) << static_cast<int>(c.end);
  }
}

}  // namespace
}  // namespace lw::app::update
