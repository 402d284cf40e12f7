/*
 * Hand-encoded client for the remote registry. Each public method writes its parameters in NDR
 * order, Exchange sends them over the bound channel into the reused answer_ buffer, and the reply
 * is decoded in the same fixed order with the status word last. StatusOnly serves calls whose
 * reply is only that status, and OpenHive serves the two hive openers. Keys come from
 * OpenLocalMachine or OpenUsers, flow into OpenKey, CreateKey and the value calls, and end with
 * CloseKey. Because answer_ is shared, calls on one client must not overlap.
 */
#include "platform/smb/rpc/Winreg.h"

namespace lw::platform::smb::rpc {
namespace {

// Operation numbers of the interface.
enum Opnum : std::uint16_t {
  kOpenLocalMachine = 2,
  kOpenUsers = 4,
  kCloseKey = 5,
  kCreateKey = 6,
  kDeleteKey = 7,
  kDeleteValue = 8,
  kEnumKey = 9,
  kEnumValue = 10,
  kLoadKey = 13,
  kOpenKey = 15,
  kQueryInfoKey = 16,
  kQueryValue = 17,
  kSetValue = 22,
  kUnLoadKey = 23,
};

// The data room the first QueryValue attempt offers; larger values need the second attempt.
constexpr std::uint32_t kFirstQueryBytes = 4096;
// The interface's own limit for value data.
constexpr std::uint32_t kMaxValueBytes = 0x4000000;

// An empty counted string with a null buffer: length and maximum length both zero, then a null
// pointer.
void NullCountedString(NdrWriter& out) {
  out.U16(0);
  out.U16(0);
  out.Pointer(false);
}

WinError Finish(NdrReader& in, WinError status) {
  return in.ok() ? status : kErrorRpcBadStubData;
}

}  // namespace

SyntaxId WinregInterface() {
  return SyntaxId::FromText("338cd001-2244-31f1-aaaa-900038001003", 1, 0);
}

WinError WinregClient::Exchange(std::uint16_t opnum, const NdrWriter& request) {
  return channel_.Call(opnum, request.bytes(), &answer_);
}

WinError WinregClient::StatusOnly(std::uint16_t opnum, const NdrWriter& request) {
  if (WinError error = Exchange(opnum, request)) return error;
  NdrReader in(answer_);
  const WinError status = in.U32();
  return Finish(in, status);
}

// Both hive openers send a null server name and the access mask, and get back a context handle.
WinError WinregClient::OpenHive(std::uint16_t opnum, std::uint32_t access, ContextHandle* key) {
  NdrWriter out;
  out.Pointer(false);  // no server name
  out.U32(access);
  if (WinError error = Exchange(opnum, out)) return error;
  NdrReader in(answer_);
  *key = in.Handle();
  const WinError status = in.U32();
  return Finish(in, status);
}

WinError WinregClient::OpenLocalMachine(std::uint32_t access, ContextHandle* key) {
  return OpenHive(kOpenLocalMachine, access, key);
}

WinError WinregClient::OpenUsers(std::uint32_t access, ContextHandle* key) {
  return OpenHive(kOpenUsers, access, key);
}

WinError WinregClient::OpenKey(const ContextHandle& parent, std::string_view subKey,
                               std::uint32_t access, ContextHandle* key) {
  NdrWriter out;
  out.Handle(parent);
  out.CountedString(subKey, true);
  out.U32(0);  // options
  out.U32(access);
  if (WinError error = Exchange(kOpenKey, out)) return error;
  NdrReader in(answer_);
  *key = in.Handle();
  const WinError status = in.U32();
  return Finish(in, status);
}

WinError WinregClient::CreateKey(const ContextHandle& parent, std::string_view subKey,
                                 std::uint32_t access, ContextHandle* key, bool* created) {
  NdrWriter out;
  out.Handle(parent);
  out.CountedString(subKey, true);
  NullCountedString(out);  // no class
  out.U32(0);              // a key that lasts
  out.U32(access);
  out.Pointer(false);  // default security
  out.Pointer(true);   // disposition, answered
  out.U32(0);
  if (WinError error = Exchange(kCreateKey, out)) return error;
  NdrReader in(answer_);
  *key = in.Handle();
  // Stays 0 when the server sends a null disposition pointer, so `created` then reads false.
  std::uint32_t disposition = 0;
  if (in.Pointer()) disposition = in.U32();
  const WinError status = in.U32();
  // `created` may be null; when given, it is set even if the status is a failure.
  if (created) *created = disposition == 1;  // REG_CREATED_NEW_KEY
  return Finish(in, status);
}

WinError WinregClient::CloseKey(ContextHandle* key) {
  NdrWriter out;
  out.Handle(*key);
  if (WinError error = Exchange(kCloseKey, out)) return error;
  NdrReader in(answer_);
  *key = in.Handle();
  const WinError status = in.U32();
  return Finish(in, status);
}

WinError WinregClient::DeleteKey(const ContextHandle& parent, std::string_view subKey) {
  NdrWriter out;
  out.Handle(parent);
  out.CountedString(subKey, true);
  return StatusOnly(kDeleteKey, out);
}

WinError WinregClient::DeleteValue(const ContextHandle& key, std::string_view name) {
  NdrWriter out;
  out.Handle(key);
  out.CountedString(name, true);
  return StatusOnly(kDeleteValue, out);
}

WinError WinregClient::QueryValue(const ContextHandle& key, std::string_view name,
                                  std::uint32_t* type, std::vector<std::uint8_t>* data) {
  // The first attempt offers 4096 bytes. If the server answers ERROR_MORE_DATA with a larger
  // needed size no greater than 0x4000000 (64 MiB), the second attempt offers exactly that.
  // Example: a 10000-byte value reports needed 10000 > 4096, so room becomes 10000 and the loop
  // asks once more.
  std::uint32_t room = kFirstQueryBytes;
  for (int attempt = 0; attempt < 2; ++attempt) {
    NdrWriter out;
    out.Handle(key);
    out.CountedString(name, true);
    out.Pointer(true);  // type
    out.U32(0);
    out.Pointer(true);  // data: room for `room` bytes, none sent
    out.U32(room);
    out.U32(0);
    out.U32(0);
    // The room goes out as the size and zero as the length; the server answers how many bytes it
    // needed and how many it wrote.
    out.Pointer(true);  // size of the room
    out.U32(room);
    out.Pointer(true);  // length of the data
    out.U32(0);
    if (WinError error = Exchange(kQueryValue, out)) return error;
    NdrReader in(answer_);
    *type = in.Pointer() ? in.U32() : 0;
    *data = in.Pointer() ? in.VaryingBytes() : std::vector<std::uint8_t>();
    const std::uint32_t needed = in.Pointer() ? in.U32() : 0;
    const std::uint32_t length = in.Pointer() ? in.U32() : 0;
    const WinError status = in.U32();
    // A reply that did not decode ends the call at once, with no retry.
    if (!in.ok()) return kErrorRpcBadStubData;
    // A second ERROR_MORE_DATA, a needed size not larger than the room, or one beyond the limit
    // falls through and is returned as is.
    if (status == kErrorMoreData && attempt == 0 && needed > room && needed <= kMaxValueBytes) {
      room = needed;
      continue;
    }
    // If more bytes were decoded than the reported length, a successful call cuts them to that
    // length; a longer length leaves them as they are.
    if (status == kErrorSuccess && length < data->size()) data->resize(length);
    return status;
  }
  return kErrorMoreData;
}

WinError WinregClient::SetValue(const ContextHandle& key, std::string_view name, std::uint32_t type,
                                const std::vector<std::uint8_t>& data) {
  NdrWriter out;
  out.Handle(key);
  out.CountedString(name, true);
  out.U32(type);
  // The size is written twice: as the conformant array's count before the bytes, and as the
  // separate length after them.
  out.U32(static_cast<std::uint32_t>(data.size()));  // the data, a conformant array
  out.Bytes(data);
  out.U32(static_cast<std::uint32_t>(data.size()));
  return StatusOnly(kSetValue, out);
}

WinError WinregClient::EnumKey(const ContextHandle& key, std::uint32_t index,
                               std::uint16_t nameBytes, std::string* name) {
  NdrWriter out;
  out.Handle(key);
  out.U32(index);
  // `nameBytes` sets the room offered for the returned name, which comes back as a counted string.
  out.EmptyCountedString(nameBytes);
  // Room for the class, empty: servers want the pointer there even when the class is not read.
  out.Pointer(true);
  NullCountedString(out);
  out.Pointer(false);  // no write time
  if (WinError error = Exchange(kEnumKey, out)) return error;
  NdrReader in(answer_);
  *name = in.CountedString();
  if (in.Pointer()) {  // class: a pointer to a counted string
    in.CountedString();
  }
  // The write time, when present, is read only to step past it and reach the status.
  if (in.Pointer()) in.U64();
  const WinError status = in.U32();
  return Finish(in, status);
}

WinError WinregClient::EnumValue(const ContextHandle& key, std::uint32_t index,
                                 std::uint16_t nameBytes, std::string* name) {
  NdrWriter out;
  out.Handle(key);
  out.U32(index);
  out.EmptyCountedString(nameBytes);
  out.Pointer(false);  // type, data, sizes: not asked for
  out.Pointer(false);
  out.Pointer(false);
  out.Pointer(false);
  if (WinError error = Exchange(kEnumValue, out)) return error;
  NdrReader in(answer_);
  *name = in.CountedString();
  // Any of the four that the server still sends are stepped past, so the status word is read at
  // its place.
  if (in.Pointer()) in.U32();
  if (in.Pointer()) in.VaryingBytes();
  if (in.Pointer()) in.U32();
  if (in.Pointer()) in.U32();
  const WinError status = in.U32();
  return Finish(in, status);
}

WinError WinregClient::QueryInfoKey(const ContextHandle& key, WinregKeyInfo* info) {
  NdrWriter out;
  out.Handle(key);
  NullCountedString(out);
  if (WinError error = Exchange(kQueryInfoKey, out)) return error;
  NdrReader in(answer_);
  in.CountedString();  // class
  info->subKeys = in.U32();
  info->maxSubKeyBytes = in.U32();
  in.U32();  // longest class
  info->values = in.U32();
  info->maxValueNameBytes = in.U32();
  info->maxValueBytes = in.U32();
  in.U32();  // security descriptor size
  // The last write time comes as two 32-bit halves, low first; for example, low 0x1 and high 0x2
  // give 0x200000001.
  const std::uint64_t low = in.U32();
  const std::uint64_t high = in.U32();
  info->lastWriteTime = low | (high << 32);
  const WinError status = in.U32();
  return Finish(in, status);
}

WinError WinregClient::LoadKey(const ContextHandle& key, std::string_view subKey,
                               std::string_view file) {
  NdrWriter out;
  out.Handle(key);
  out.CountedString(subKey, true);
  out.CountedString(file, true);
  return StatusOnly(kLoadKey, out);
}

WinError WinregClient::UnLoadKey(const ContextHandle& key, std::string_view subKey) {
  NdrWriter out;
  out.Handle(key);
  out.CountedString(subKey, true);
  return StatusOnly(kUnLoadKey, out);
}

}  // namespace lw::platform::smb::rpc
