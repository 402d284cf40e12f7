// The SMB backend's DCE/RPC answers: whatever a server (or anything that answers on its pipe)
// sends back is parsed as a fragment header, a bind answer and a response, and a response's stub
// is read as NDR the way the interfaces read theirs. Nothing may read past what was received.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/smb/rpc/Ndr.h"
#include "platform/smb/rpc/RpcPdu.h"

namespace rpc = lw::platform::smb::rpc;

namespace {

// Reads the stub as a sequence of NDR items chosen by the stub's own bytes, as an interface
// would read a reply of some shape; the reader must stop at the end without reading beyond it.
void ReadStub(std::span<const std::uint8_t> stub) {
  rpc::NdrReader reader(stub);
  for (int item = 0; item < 64 && reader.ok() && reader.remaining() > 0; ++item) {
    const std::size_t before = reader.remaining();
    switch (reader.U8() % 9) {
      case 0:
        reader.U16();
        break;
      case 1:
        reader.U32();
        break;
      case 2:
        reader.U64();
        break;
      case 3:
        reader.Handle();
        break;
      case 4:
        reader.WideString();
        break;
      case 5:
        reader.CountedString();
        break;
      case 6:
        reader.VaryingBytes();
        break;
      case 7:
        reader.Bytes(reader.U8());
        break;
      default:
        reader.Align(8);
        break;
    }
    if (reader.remaining() > before) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  rpc::PduHeader header;
  rpc::ParseHeader(bytes, &header);
  rpc::BindResult bind;
  rpc::ParseBindAnswer(bytes, &bind);
  std::vector<std::uint8_t> stub;
  if (rpc::ParseResponse(bytes, &stub) == 0) {
    if (stub.size() > size) std::abort();
    ReadStub(stub);
  }
  ReadStub(bytes);
  return 0;
}
