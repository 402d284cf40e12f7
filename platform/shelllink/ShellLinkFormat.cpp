#include "platform/shelllink/ShellLinkFormat.h"

#include <array>
#include <string>

#include "platform/api/Files.h"
#include "platform/shelllink/ByteWriter.h"
#include "platform/shelllink/LinkInfoFormat.h"
#include "platform/shelllink/LinkText.h"

namespace lw::platform::shelllink {
namespace {

constexpr std::uint32_t kHeaderSize = 0x4C;
// {00021401-0000-0000-C000-000000000046}, in its stored byte order.
constexpr std::array<std::uint8_t, 16> kShellLinkClsid = {
    0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// LinkFlags.
constexpr std::uint32_t kHasLinkInfo = 0x00000002;
constexpr std::uint32_t kHasName = 0x00000004;
constexpr std::uint32_t kHasRelativePath = 0x00000008;
constexpr std::uint32_t kHasWorkingDir = 0x00000010;
constexpr std::uint32_t kHasArguments = 0x00000020;
constexpr std::uint32_t kHasIconLocation = 0x00000040;
constexpr std::uint32_t kIsUnicode = 0x00000080;
constexpr std::uint32_t kHasExpString = 0x00000200;
constexpr std::uint32_t kHasExpIcon = 0x00004000;

constexpr std::uint32_t kSwShowNormal = 1;
constexpr std::uint32_t kSwShowMaximized = 3;
constexpr std::uint32_t kSwShowMinNoActive = 7;

constexpr std::uint32_t kEnvironmentBlockSize = 0x314;
constexpr std::uint32_t kEnvironmentVariableSignature = 0xA0000001;
constexpr std::uint32_t kIconEnvironmentSignature = 0xA0000007;
constexpr std::size_t kMaxPath = 260;  // characters of an environment block field, NUL included

constexpr std::size_t kMaxStringUnits = 0xFFFF;

// The shell link object keeps minimized windows from taking the focus; any value the file format
// does not know opens normally.
std::uint32_t StoredShowCommand(int showCommand) {
  switch (showCommand) {
    case 3:
      return kSwShowMaximized;
    case 2:  // SW_SHOWMINIMIZED
    case 6:  // SW_MINIMIZE
    case 7:
      return kSwShowMinNoActive;
    default:
      return kSwShowNormal;
  }
}

bool FitsStringData(const std::string& text) {
  return ToUtf16Le(text).size() / 2 <= kMaxStringUnits;
}

// A StringData: the count of UTF-16 units, then the units, no terminator.
void AppendStringData(ByteWriter& writer, const std::string& text) {
  const std::vector<std::uint8_t> units = ToUtf16Le(text);
  writer.U16(static_cast<std::uint16_t>(units.size() / 2));
  writer.Bytes(units);
}

bool FitsEnvironmentBlock(const std::string& path) {
  return ToAnsi(path).size() < kMaxPath && ToUtf16Le(path).size() / 2 < kMaxPath;
}

// EnvironmentVariableDataBlock and IconEnvironmentDataBlock share one layout: the path in the
// code page and in UTF-16, each in a fixed MAX_PATH field, zero-filled after the text.
void AppendEnvironmentBlock(ByteWriter& writer, std::uint32_t signature, const std::string& path) {
  const std::string ansi = ToAnsi(path);
  const std::vector<std::uint8_t> unicode = ToUtf16Le(path);
  writer.U32(kEnvironmentBlockSize);
  writer.U32(signature);
  writer.Bytes({reinterpret_cast<const std::uint8_t*>(ansi.data()), ansi.size()});
  writer.Zeros(kMaxPath - ansi.size());
  writer.Bytes(unicode);
  writer.Zeros(2 * kMaxPath - unicode.size());
}

}  // namespace

WinError EncodeShellLink(const ShellLinkFields& fields, const LinkTargetInfo& target,
                         std::vector<std::uint8_t>* bytes) {
  bytes->clear();
  const std::string& path = fields.targetPath;

  // A path with variables keeps them: the machine that opens the link expands them. A path that
  // is neither on a drive nor on a share has no LinkInfo form; the environment block is the one
  // place that carries it as text for the opening machine to parse.
  std::vector<std::uint8_t> linkInfo;
  if (!HasEnvironmentVariable(path)) linkInfo = EncodeLinkInfo(path, target.driveSerialNumber);
  const bool pathInEnvironmentBlock = !path.empty() && linkInfo.empty();
  const bool iconInEnvironmentBlock = HasEnvironmentVariable(fields.iconLocation);

  if ((pathInEnvironmentBlock && !FitsEnvironmentBlock(path)) ||
      (iconInEnvironmentBlock && !FitsEnvironmentBlock(fields.iconLocation))) {
    return kErrorFilenameExcedRange;
  }
  for (const std::string* text :
       {&fields.description, &fields.relativePath, &fields.workingDirectory, &fields.arguments,
        &fields.iconLocation}) {
    if (!FitsStringData(*text)) return kErrorInvalidParameter;
  }

  std::uint32_t flags = kIsUnicode;
  if (!linkInfo.empty()) flags |= kHasLinkInfo;
  if (!fields.description.empty()) flags |= kHasName;
  if (!fields.relativePath.empty()) flags |= kHasRelativePath;
  if (!fields.workingDirectory.empty()) flags |= kHasWorkingDir;
  if (!fields.arguments.empty()) flags |= kHasArguments;
  if (!fields.iconLocation.empty()) flags |= kHasIconLocation;
  if (pathInEnvironmentBlock) flags |= kHasExpString;
  if (iconInEnvironmentBlock) flags |= kHasExpIcon;

  ByteWriter writer;
  writer.U32(kHeaderSize);
  writer.Bytes(kShellLinkClsid);
  writer.U32(flags);
  // A target we could not look at is recorded as a plain file with nothing else known of it.
  writer.U32(target.known ? target.attributes : kFileAttributeNormal);
  writer.U64(target.known ? target.creationTime : 0);
  writer.U64(target.known ? target.accessTime : 0);
  writer.U64(target.known ? target.writeTime : 0);
  writer.U32(target.known ? static_cast<std::uint32_t>(target.size) : 0);  // low 32 bits
  writer.U32(static_cast<std::uint32_t>(fields.iconIndex));
  writer.U32(StoredShowCommand(fields.showCommand));
  writer.U16(fields.hotKey);
  writer.Zeros(2 + 4 + 4);  // reserved

  writer.Bytes(linkInfo);

  // StringData in the format's order; only the present ones, as the flags say.
  if (flags & kHasName) AppendStringData(writer, fields.description);
  if (flags & kHasRelativePath) AppendStringData(writer, fields.relativePath);
  if (flags & kHasWorkingDir) AppendStringData(writer, fields.workingDirectory);
  if (flags & kHasArguments) AppendStringData(writer, fields.arguments);
  if (flags & kHasIconLocation) AppendStringData(writer, fields.iconLocation);

  if (pathInEnvironmentBlock) AppendEnvironmentBlock(writer, kEnvironmentVariableSignature, path);
  if (iconInEnvironmentBlock) {
    AppendEnvironmentBlock(writer, kIconEnvironmentSignature, fields.iconLocation);
  }
  writer.U32(0);  // terminal block

  *bytes = std::move(writer.bytes());
  return kErrorSuccess;
}

}  // namespace lw::platform::shelllink
