/*
 * Client side of the server service's time-of-day call. It encodes a request with no server name,
 * sends it over an already bound channel, and decodes the optional time structure, followed by the
 * status word.
 */
#include "platform/smb/rpc/Srvsvc.h"

#include "platform/smb/rpc/Ndr.h"

namespace lw::platform::smb::rpc {
namespace {

constexpr std::uint16_t kRemoteTod = 28;

}  // namespace

SyntaxId SrvsvcInterface() {
  return SyntaxId::FromText("4b324fc8-1670-01d3-1278-5a47bf6ee188", 3, 0);
}

WinError RemoteTimeOfDay(RpcChannel& channel, TimeOfDayInfo* info) {
  NdrWriter out;
  out.Pointer(false);  // the machine the pipe leads to
  std::vector<std::uint8_t> answer;
  if (WinError error = channel.Call(kRemoteTod, out.bytes(), &answer)) return error;
  NdrReader in(answer);
  // A null pointer means no structure followed. In that case `info` stays untouched and only the
  // status is read.
  if (in.Pointer()) {
    in.U32();  // seconds since 1970
    in.U32();  // milliseconds since boot
    info->hours = in.U32();
    info->minutes = in.U32();
    info->seconds = in.U32();
    info->hundredths = in.U32();
    info->timezoneMinutesWest = static_cast<std::int32_t>(in.U32());
    in.U32();  // clock tick
    info->day = in.U32();
    info->month = in.U32();
    info->year = in.U32();
    in.U32();  // weekday
  }
  const WinError status = in.U32();
  return in.ok() ? status : kErrorRpcBadStubData;
}

}  // namespace lw::platform::smb::rpc
