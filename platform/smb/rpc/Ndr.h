#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The Network Data Representation of DCE/RPC stubs, little-endian, as far as the operations of
// the backend need it: scalars aligned to their size, context handles, unique pointers,
// conformant (varying) arrays and the counted UTF-16 strings of the Windows interfaces.
namespace lw::platform::smb::rpc {

/// A context handle (a registry key, a service manager, an LSA policy): 20 opaque bytes.
struct ContextHandle {
  std::array<std::uint8_t, 20> bytes{};
  bool IsNull() const;
  bool operator==(const ContextHandle&) const = default;
};

/// UTF-8 as UTF-16LE code units, with a terminating NUL when asked.
std::vector<std::uint8_t> ToUtf16(std::string_view utf8, bool terminated);

class NdrWriter {
 public:
  /// Pads with zeros to a multiple of `boundary` counted from the stub's first byte.
  void Align(std::size_t boundary);
  void U8(std::uint8_t value);
  void U16(std::uint16_t value);
  void U32(std::uint32_t value);
  void U64(std::uint64_t value);
  void Bytes(std::span<const std::uint8_t> bytes);
  void Handle(const ContextHandle& handle);
  /// A unique or full pointer: a fresh referent id, or 0 for null. The pointee is the caller's
  /// to write where NDR defers it.
  void Pointer(bool present);
  /// A conformant varying array of UTF-16 code units: maximum count, offset 0, actual count,
  /// then the units. `terminated` adds the terminating NUL as Windows' [string] arrays carry it.
  void WideString(std::string_view utf8, bool terminated);
  /// A counted string (RPC_UNICODE_STRING, RRP_UNICODE_STRING) as a parameter of its own: length
  /// and maximum length in bytes, the buffer pointer, then its deferred buffer. `terminated`
  /// counts the NUL in both lengths, as the registry interface wants for key and value names.
  void CountedString(std::string_view utf8, bool terminated);
  /// The same for a null buffer with a maximum length (an out string the server fills).
  void EmptyCountedString(std::uint16_t maximumBytes);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint32_t nextReferent_ = 0x00020000;
};

/// Reads a stub, never past its end: a read beyond it, or a count that cannot be right, marks
/// the reader failed and yields zeros from then on, so a decoder checks ok() once at its end.
class NdrReader {
 public:
  explicit NdrReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  std::size_t remaining() const { return ok_ ? bytes_.size() - position_ : 0; }

  void Align(std::size_t boundary);
  std::uint8_t U8();
  std::uint16_t U16();
  std::uint32_t U32();
  std::uint64_t U64();
  std::vector<std::uint8_t> Bytes(std::size_t count);
  ContextHandle Handle();
  /// A referent id (0: null).
  std::uint32_t Pointer() { return U32(); }
  /// A conformant varying array of UTF-16 units as UTF-8, without a terminating NUL.
  std::string WideString();
  /// A counted string with its deferred buffer; empty for a null buffer.
  std::string CountedString();
  /// A conformant varying byte array (maximum, offset, actual count, bytes).
  std::vector<std::uint8_t> VaryingBytes();

 private:
  bool Take(std::size_t count, const std::uint8_t** data);

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace lw::platform::smb::rpc
