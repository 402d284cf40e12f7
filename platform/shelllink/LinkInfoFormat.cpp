#include "platform/shelllink/LinkInfoFormat.h"

#include <string>

#include "platform/shelllink/ByteWriter.h"
#include "platform/shelllink/LinkText.h"

namespace lw::platform::shelllink {
namespace {

constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr std::uint32_t kCommonNetworkRelativeLinkAndPathSuffix = 0x2;
constexpr std::uint32_t kDriveFixed = 3;
constexpr std::uint32_t kValidNetType = 0x2;
constexpr std::uint32_t kWnncNetLanman = 0x00020000;

// Header sizes: without, and with, the offsets of the Unicode strings.
constexpr std::uint32_t kLinkInfoHeader = 0x1C;
constexpr std::uint32_t kLinkInfoHeaderUnicode = 0x24;
constexpr std::uint32_t kNetworkLinkHeader = 0x14;
constexpr std::uint32_t kNetworkLinkHeaderUnicode = 0x1C;

// Field offsets inside the LinkInfo header.
constexpr std::size_t kVolumeIdOffsetField = 0x0C;
constexpr std::size_t kLocalBasePathOffsetField = 0x10;
constexpr std::size_t kNetworkLinkOffsetField = 0x14;
constexpr std::size_t kCommonPathSuffixOffsetField = 0x18;
constexpr std::size_t kLocalBasePathUnicodeOffsetField = 0x1C;
constexpr std::size_t kCommonPathSuffixUnicodeOffsetField = 0x20;

std::uint32_t Offset(const ByteWriter& writer) {
  return static_cast<std::uint32_t>(writer.size());
}

void AnsiZ(ByteWriter& writer, std::string_view text) {
  const std::string ansi = ToAnsi(text);
  writer.Bytes({reinterpret_cast<const std::uint8_t*>(ansi.data()), ansi.size()});
  writer.Zeros(1);
}

void UnicodeZ(ByteWriter& writer, std::string_view text) {
  writer.Bytes(ToUtf16Le(text));
  writer.Zeros(2);
}

std::vector<std::uint8_t> VolumeId(std::uint32_t serialNumber) {
  ByteWriter writer;
  writer.U32(0);  // size, patched below
  writer.U32(kDriveFixed);
  writer.U32(serialNumber);
  writer.U32(0x10);  // the label follows the four fields
  writer.Zeros(1);   // empty label: we cannot read the remote volume's
  writer.PatchU32(0, Offset(writer));
  return std::move(writer.bytes());
}

// The net name in the code page, and in UTF-16 too when the code page could misread it.
std::vector<std::uint8_t> NetworkLink(std::string_view netName) {
  const bool unicode = !IsAscii(netName);
  ByteWriter writer;
  writer.U32(0);  // size, patched below
  writer.U32(kValidNetType);
  writer.U32(unicode ? kNetworkLinkHeaderUnicode : kNetworkLinkHeader);  // NetNameOffset
  writer.U32(0);                                                         // no device name
  writer.U32(kWnncNetLanman);
  if (unicode) {
    writer.U32(0);  // NetNameOffsetUnicode, patched below
    writer.U32(0);  // no device name
  }
  AnsiZ(writer, netName);
  if (unicode) {
    writer.PatchU32(kNetworkLinkHeader, Offset(writer));
    UnicodeZ(writer, netName);
  }
  writer.PatchU32(0, Offset(writer));
  return std::move(writer.bytes());
}

}  // namespace

bool IsDrivePath(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return false;
  const char letter = path[0];
  const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  return isLetter && (path.size() == 2 || path[2] == '\\');
}

bool SplitUncPath(std::string_view path, UncParts* parts) {
  if (path.size() < 3 || path[0] != '\\' || path[1] != '\\') return false;
  const std::size_t serverEnd = path.find('\\', 2);
  if (serverEnd == std::string_view::npos || serverEnd == 2) return false;
  const std::string_view server = path.substr(2, serverEnd - 2);
  if (server == "?" || server == ".") return false;  // device paths, not shares
  std::size_t shareEnd = path.find('\\', serverEnd + 1);
  if (shareEnd == std::string_view::npos) shareEnd = path.size();
  if (shareEnd == serverEnd + 1) return false;
  parts->netName = path.substr(0, shareEnd);
  parts->suffix = shareEnd < path.size() ? path.substr(shareEnd + 1) : std::string_view();
  return true;
}

std::vector<std::uint8_t> EncodeLinkInfo(std::string_view targetPath,
                                         std::uint32_t driveSerialNumber) {
  UncParts unc;
  const bool local = IsDrivePath(targetPath);
  if (!local && !SplitUncPath(targetPath, &unc)) return {};

  // A bare "X:" names the drive's root.
  const std::string localBasePath =
      local ? std::string(targetPath) + (targetPath.size() == 2 ? "\\" : "") : std::string();
  const std::string_view suffix = local ? std::string_view() : unc.suffix;
  // The single-byte strings are read in the code page of the machine that opens the link; past
  // ASCII that may not be ours, so the UTF-16 forms go along.
  const bool unicode = local ? !IsAscii(localBasePath) : !IsAscii(suffix);
  const std::uint32_t headerSize = unicode ? kLinkInfoHeaderUnicode : kLinkInfoHeader;

  ByteWriter writer;
  writer.U32(0);  // size, patched below
  writer.U32(headerSize);
  writer.U32(local ? kVolumeIdAndLocalBasePath : kCommonNetworkRelativeLinkAndPathSuffix);
  writer.Zeros(headerSize - 12);  // offsets, patched as the parts are written; 0 = absent

  if (local) {
    writer.PatchU32(kVolumeIdOffsetField, Offset(writer));
    writer.Bytes(VolumeId(driveSerialNumber));
    writer.PatchU32(kLocalBasePathOffsetField, Offset(writer));
    AnsiZ(writer, localBasePath);
  } else {
    writer.PatchU32(kNetworkLinkOffsetField, Offset(writer));
    writer.Bytes(NetworkLink(unc.netName));
  }
  writer.PatchU32(kCommonPathSuffixOffsetField, Offset(writer));
  AnsiZ(writer, suffix);
  if (unicode) {
    if (local) {
      writer.PatchU32(kLocalBasePathUnicodeOffsetField, Offset(writer));
      UnicodeZ(writer, localBasePath);
    }
    writer.PatchU32(kCommonPathSuffixUnicodeOffsetField, Offset(writer));
    UnicodeZ(writer, suffix);
  }
  writer.PatchU32(0, Offset(writer));
  return std::move(writer.bytes());
}

}  // namespace lw::platform::shelllink
