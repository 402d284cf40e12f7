#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace lw::tables::detail {

/// CRC-32 as in zip and PNG (reflected polynomial 0xEDB88320).
class Crc32 {
 public:
  void Update(const void* data, std::size_t size);
  std::uint32_t Value() const { return ~state_; }

 private:
  std::uint32_t state_ = 0xFFFFFFFFu;
};

/// Writes little-endian values through a buffer and keeps a CRC of everything written.
/// Throws TableStreamError("cannot write <name>...") when the stream fails.
class StreamWriter {
 public:
  StreamWriter(std::ostream& out, std::string name);
  void U8(std::uint8_t value);
  void U16(std::uint16_t value);
  void U32(std::uint32_t value);
  void I32(std::int32_t value);
  void I64(std::int64_t value);
  void F64(double value);
  void Bytes(std::string_view bytes);
  /// Appends the CRC of everything so far (not itself covered) and flushes.
  void Finish();

 private:
  void Drain();
  std::ostream& out_;
  std::string name_;
  std::string buffer_;
  Crc32 crc_;
};

/// Reads little-endian values, never past the table's last byte, and keeps a CRC of everything
/// read. Running out of data throws TableStreamError("<name> is truncated").
class StreamReader {
 public:
  /// Measures the stream when it can seek, so that sizes and counts read later can be checked
  /// against what is left before anything is allocated for them.
  StreamReader(std::istream& in, std::string name);
  /// Reads as much of `size` bytes as there is; returns the count.
  std::size_t ReadUpTo(void* data, std::size_t size);
  void Read(void* data, std::size_t size);
  std::uint8_t U8();
  std::uint16_t U16();
  std::uint32_t U32();
  std::int32_t I32();
  std::int64_t I64();
  double F64();
  std::string Text(std::size_t size);
  /// Throws "<name> is truncated" unless `count` items of at least `itemSize` bytes each can
  /// still follow. Streams that cannot seek pass: their reads fail when the data runs out.
  void ExpectRoomFor(std::uint64_t count, std::uint64_t itemSize);
  std::uint32_t Checksum() const { return crc_.Value(); }
  bool AtEnd();

  const std::string& Name() const { return name_; }
  [[noreturn]] void Truncated() const;
  [[noreturn]] void Corrupt(const std::string& problem) const;

 private:
  std::istream& in_;
  std::string name_;
  Crc32 crc_;
  std::uint64_t consumed_ = 0;
  std::optional<std::uint64_t> size_;  // bytes from the start to the end, when known
};

}  // namespace lw::tables::detail
