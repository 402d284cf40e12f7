/*
 * Encodes and decodes little-endian NDR stubs. NdrWriter appends to one growing byte vector:
 * scalars padded to their own size from the stub's start, handles, referent ids and UTF-16
 * strings. NdrReader walks a span with a position and a sticky failure flag. Every reader
 * primitive goes through Take, so one out-of-range read fails the reader and every later read
 * yields zero or empty, and a decoder can check ok() once. The string readers check the maximum,
 * offset and actual counts before taking any bytes, and hand the code units to Utf8, which drops
 * one trailing NUL.
 */
#include "platform/smb/rpc/Ndr.h"

#include <algorithm>

#include "platform/regfile/TextCodec.h"

namespace lw::platform::smb::rpc {
namespace {

std::string Utf8(const std::vector<std::uint8_t>& units) {
  // Masking off the low bit drops a stray odd byte so that only whole code units are converted;
  // for example, 7 bytes become 6.
  std::size_t size = units.size() & ~std::size_t{1};
  // One terminating NUL is the string's end, not part of it.
  if (size >= 2 && units[size - 1] == 0 && units[size - 2] == 0) size -= 2;
  return regfile::codec::Utf16LeToUtf8(units.data(), size);
}

}  // namespace

std::vector<std::uint8_t> ToUtf16(std::string_view utf8, bool terminated) {
  std::vector<std::uint8_t> units;
  regfile::codec::AppendUtf16Le(units, utf8);
  // Two zero bytes make one UTF-16 NUL unit.
  if (terminated) units.insert(units.end(), {0, 0});
  return units;
}

bool ContextHandle::IsNull() const {
  // An all-zero handle counts as null, so a default-constructed ContextHandle is null.
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

void NdrWriter::Align(std::size_t boundary) {
  // Padding is measured from this writer's own vector, so alignment is relative to the stub's
  // first byte; for example, size 5 with boundary 4 adds 3 zeros.
  while (bytes_.size() % boundary != 0)
    bytes_.push_back(0);
}

void NdrWriter::U8(std::uint8_t value) {
  bytes_.push_back(value);
}

void NdrWriter::U16(std::uint16_t value) {
  Align(2);
  bytes_.push_back(static_cast<std::uint8_t>(value));
  bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void NdrWriter::U32(std::uint32_t value) {
  // The value is aligned, then written low byte first: 0x12345678 goes out as 78 56 34 12.
  Align(4);
  for (int shift = 0; shift < 32; shift += 8)
    bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
}

void NdrWriter::U64(std::uint64_t value) {
  Align(8);
  for (int shift = 0; shift < 64; shift += 8)
    bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
}

void NdrWriter::Bytes(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

// A handle is aligned to 4 and written as its 20 raw bytes, untouched by byte order.
void NdrWriter::Handle(const ContextHandle& handle) {
  Align(4);
  Bytes(handle.bytes);
}

void NdrWriter::Pointer(bool present) {
  // Each present pointer takes the current referent id and then advances it by 4, so successive
  // pointers from one writer get distinct ids; a null pointer writes 0 and uses no id.
  U32(present ? nextReferent_ : 0);
  if (present) nextReferent_ += 4;
}

void NdrWriter::WideString(std::string_view utf8, bool terminated) {
  const std::vector<std::uint8_t> units = ToUtf16(utf8, terminated);
  // The count is in code units, not bytes: "ab" with its terminator is 6 bytes, count 3, written
  // as maximum, offset 0 and actual.
  const auto count = static_cast<std::uint32_t>(units.size() / 2);
  U32(count);
  U32(0);
  U32(count);
  Bytes(units);
}

void NdrWriter::CountedString(std::string_view utf8, bool terminated) {
  const std::vector<std::uint8_t> units = ToUtf16(utf8, terminated);
  // Both lengths are in bytes and are capped at 0xFFFE to fit the 16-bit fields and stay even; a
  // longer string is cut to that many bytes.
  const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(units.size(), 0xFFFE));
  U16(length);
  U16(length);
  Pointer(true);
  // The deferred buffer's counts are in units, half the byte length, and match the possibly capped
  // bytes written after them.
  const std::uint32_t count = length / 2u;
  U32(count);
  U32(0);
  U32(count);
  Bytes(std::span(units.data(), length));
}

void NdrWriter::EmptyCountedString(std::uint16_t maximumBytes) {
  U16(0);
  U16(maximumBytes);
  Pointer(true);
  // The maximum count is in units while offset and actual are 0, so the server sees a buffer of
  // that capacity holding nothing.
  U32(maximumBytes / 2u);
  U32(0);
  U32(0);
}

bool NdrReader::Take(std::size_t count, const std::uint8_t** data) {
  // Comparing count with the remainder, rather than computing position_ + count, cannot overflow,
  // because position_ never passes the span's size.
  if (!ok_ || count > bytes_.size() - position_) {
    ok_ = false;
    return false;
  }
  *data = bytes_.data() + position_;
  position_ += count;
  return true;
}

void NdrReader::Align(std::size_t boundary) {
  // Padding is (boundary - position mod boundary) mod boundary: at position 6 with boundary 4 it
  // is 2, at 8 it is 0; padding past the end fails the reader like any other read.
  const std::size_t padding = (boundary - position_ % boundary) % boundary;
  const std::uint8_t* ignored = nullptr;
  Take(padding, &ignored);
}

std::uint8_t NdrReader::U8() {
  const std::uint8_t* data = nullptr;
  return Take(1, &data) ? data[0] : 0;
}

std::uint16_t NdrReader::U16() {
  Align(2);
  const std::uint8_t* data = nullptr;
  if (!Take(2, &data)) return 0;
  return static_cast<std::uint16_t>(data[0] | (data[1] << 8));
}

std::uint32_t NdrReader::U32() {
  Align(4);
  const std::uint8_t* data = nullptr;
  if (!Take(4, &data)) return 0;
  return static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
         (static_cast<std::uint32_t>(data[2]) << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
}

std::uint64_t NdrReader::U64() {
  Align(8);
  // Aligning to 8 first makes the inner U32 alignments no-ops; the low word comes first on the
  // wire.
  const std::uint64_t low = U32();
  const std::uint64_t high = U32();
  return low | (high << 32);
}

std::vector<std::uint8_t> NdrReader::Bytes(std::size_t count) {
  const std::uint8_t* data = nullptr;
  if (!Take(count, &data)) return {};
  return {data, data + count};
}

ContextHandle NdrReader::Handle() {
  Align(4);
  ContextHandle handle;
  const std::uint8_t* data = nullptr;
  // On failure the handle stays all zeros, which IsNull reports as null.
  if (Take(handle.bytes.size(), &data))
    std::copy_n(data, handle.bytes.size(), handle.bytes.begin());
  return handle;
}

std::vector<std::uint8_t> NdrReader::VaryingBytes() {
  const std::uint32_t maximum = U32();
  const std::uint32_t offset = U32();
  const std::uint32_t actual = U32();
  // Offset plus actual must fit within the maximum; the subtraction form cannot overflow, and
  // Bytes fails by itself if actual exceeds what remains.
  if (offset > maximum || actual > maximum - offset) {
    ok_ = false;
    return {};
  }
  std::vector<std::uint8_t> bytes = Bytes(actual);
  // Trailing padding to 4, so the field after the array starts aligned.
  Align(4);
  return bytes;
}

std::string NdrReader::WideString() {
  const std::uint32_t maximum = U32();
  const std::uint32_t offset = U32();
  const std::uint32_t actual = U32();
  // Rejecting an actual count larger than half the remaining bytes fails the read before any units
  // are taken.
  if (offset > maximum || actual > maximum - offset || actual > remaining() / 2) {
    ok_ = false;
    return {};
  }
  const std::vector<std::uint8_t> units = Bytes(std::size_t{actual} * 2);
  return Utf8(units);
}

std::string NdrReader::CountedString() {
  const std::uint16_t length = U16();
  U16();  // maximum length
  const std::uint32_t referent = Pointer();
  // A null buffer pointer means no deferred array follows, so nothing more is read.
  if (referent == 0) return {};
  const std::uint32_t maximum = U32();
  const std::uint32_t offset = U32();
  const std::uint32_t actual = U32();
  if (offset > maximum || actual > maximum - offset || actual > remaining() / 2 ||
      std::size_t{length} > std::size_t{actual} * 2) {
    ok_ = false;
    return {};
  }
  std::vector<std::uint8_t> units = Bytes(std::size_t{actual} * 2);
  units.resize(length);  // the string is its length; the rest of the array is room
  return Utf8(units);
}

}  // namespace lw::platform::smb::rpc
