// linkwright-update-sign: the distributor's side of the live update. Makes an Ed25519 key pair,
// writes the signed version information file of a package, and checks a package against one.
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

#include "app/update/PackageCheck.h"
#include "app/update/Version.h"
#include "app/update/VersionInfo.h"

namespace {

namespace fs = std::filesystem;
namespace update = lw::app::update;

// The size is checked before reading, so a file over the limit is refused without being loaded.
// Every failure is thrown as a runtime_error naming the path, and main turns it into exit code 2.
std::string ReadFile(const fs::path& path, std::uint64_t limit) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) throw std::runtime_error(path.string() + ": " + error.message());
  if (size > limit)
    throw std::runtime_error(path.string() + " is larger than " + std::to_string(limit) + " bytes");
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) throw std::runtime_error(path.string() + " cannot be read");
  return bytes.str();
}

// Only trailing whitespace is removed, such as the newline keygen writes after the key; leading
// spaces stay.
std::string Trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.pop_back();
  return text;
}

// Today's date by system_clock, which counts in UTC, written as YYYY-MM-DD with the year
// zero-padded to four digits and month and day to two.
std::string Today() {
  const std::chrono::year_month_day day{
      std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
  std::ostringstream text;
  text << std::setfill('0') << std::setw(4) << static_cast<int>(day.year()) << '-' << std::setw(2)
       << static_cast<unsigned>(day.month()) << '-' << std::setw(2)
       << static_cast<unsigned>(day.day());
  return text.str();
}

// An existing file is refused before any key is made. The secret key goes to the file as hex
// followed by a newline; the public key alone goes to stdout and the build hint to stderr, so
// stdout can be captured on its own.
int Keygen(const fs::path& secretFile) {
  if (fs::exists(secretFile))
    throw std::runtime_error(secretFile.string() + " exists; a key is never overwritten");
  const update::SigningKeys keys = update::MakeSigningKeys();
  {
    // Readable by its owner only, from the moment it exists.
    std::ofstream out(secretFile);
    ::chmod(secretFile.c_str(), S_IRUSR | S_IWUSR);
    out << keys.secretKeyHex << '\n';
    if (!out) throw std::runtime_error(secretFile.string() + " cannot be written");
  }
  std::cout << keys.publicKeyHex << '\n';
  std::cerr << "The secret key is in " << secretFile.string()
            << "; build with -DLINKWRIGHT_UPDATE_PUBLIC_KEY=" << keys.publicKeyHex << '\n';
  return 0;
}

int Sign(const fs::path& secretFile, const fs::path& package, const std::string& version,
         const std::string& url, const std::string& date, const fs::path& output) {
  // The version is only checked for its form; the string as given, not a parsed value, goes into
  // the information.
  if (!update::ParseVersion(version))
    throw std::runtime_error("the version \"" + version + "\" is not dotted numbers");
  const std::string bytes = ReadFile(package, update::kMaxPackageBytes);
  // The key file is read with a limit of 1024 bytes and trimmed. SignPackage returns nothing when
  // that text is not a usable secret key.
  const std::optional<std::string> signature =
      update::SignPackage(bytes, Trimmed(ReadFile(secretFile, 1024)));
  if (!signature)
    throw std::runtime_error(secretFile.string() + " holds no secret key (128 hex digits)");
  // An empty date becomes today and an empty url the package's file name. Size, SHA-256 hex digest
  // and signature all come from the same bytes that were signed.
  const update::VersionInfo info{
      version,      date.empty() ? Today() : date, url.empty() ? package.filename().string() : url,
      bytes.size(), update::Sha256Hex(bytes),      *signature};
  const std::string text = update::VersionInfoText(info);
  if (output.empty()) {
    std::cout << text;
  } else {
    std::ofstream out(output, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error(output.string() + " cannot be written");
  }
  return 0;
}

// A refused package returns 1, with the verdict's reason on stderr. An information file that does
// not parse throws instead, and so ends with 2.
int Verify(const std::string& publicKey, const fs::path& information, const fs::path& package) {
  std::string error;
  const std::optional<update::VersionInfo> info =
      update::ParseVersionInfo(ReadFile(information, update::kMaxVersionInfoBytes), error);
  if (!info) throw std::runtime_error(information.string() + ": " + error);
  const update::PackageVerdict verdict =
      update::CheckPackage(ReadFile(package, update::kMaxPackageBytes), *info, publicKey);
  if (!verdict.ok()) {
    std::cerr << package.string() << " is refused: " << verdict.reason << '\n';
    return 1;
  }
  std::cout << package.string() << " is version " << info->version << ", signed with the key\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Signs Linkwright's packages for the live update and writes their version "
      "information file (see docs/live-update.md).",
      "linkwright-update-sign"};
  app.require_subcommand(1);

  fs::path secretFile;
  CLI::App* keygen = app.add_subcommand(
      "keygen", "Make a key pair: the secret key goes to SECRET_FILE, the public key to stdout");
  keygen->add_option("SECRET_FILE", secretFile, "Where the secret key is written")->required();

  fs::path package;
  fs::path output;
  std::string version;
  std::string url;
  std::string date;
  CLI::App* sign = app.add_subcommand("sign", "Write the signed version information of PACKAGE");
  sign->add_option("--key", secretFile, "The secret key file keygen wrote")->required();
  sign->add_option("--version", version, "The package's version, dotted numbers")->required();
  sign->add_option("--url", url,
                   "Where the package is: absolute, or relative to the information file's address "
                   "(default: the package's file name)");
  sign->add_option("--date", date, "The version's date, YYYY-MM-DD (default: today)");
  sign->add_option("-o,--output", output, "The information file (default: stdout)");
  sign->add_option("PACKAGE", package, "The package file")->required();

  std::string publicKey;
  fs::path information;
  CLI::App* verify = app.add_subcommand(
      "verify", "Check PACKAGE against an information file and a public key, as the program does");
  verify->add_option("--public-key", publicKey, "The public key, hex or base64")->required();
  verify->add_option("INFO_FILE", information, "The version information file")->required();
  verify->add_option("PACKAGE", package, "The package file")->required();

  CLI11_PARSE(app, argc, argv);
  try {
    // Exactly one subcommand is required, so when neither keygen nor sign was given, verify was.
    if (*keygen) return Keygen(secretFile);
    if (*sign) return Sign(secretFile, package, version, url, date, output);
    return Verify(publicKey, information, package);
  } catch (const std::exception& error) {
    std::cerr << "linkwright-update-sign: " << error.what() << '\n';
    return 2;
  }
}
