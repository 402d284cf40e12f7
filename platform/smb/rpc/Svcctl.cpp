/*
 * Hand-encoded client for the service control manager. Each method builds an NDR request, sends it
 * under one opnum over the shared channel into the reused answer_ buffer, and decodes the reply in
 * wire order, ending with the status word. Handles flow in order: OpenManager yields the manager
 * handle that OpenService takes, and the service handle it returns feeds the query, start and
 * close calls.
 */
#include "platform/smb/rpc/Svcctl.h"

namespace lw::platform::smb::rpc {
namespace {

enum Opnum : std::uint16_t {
  kCloseServiceHandle = 0,
  kQueryServiceStatus = 6,
  kOpenSCManager = 15,
  kOpenService = 16,
  kQueryServiceConfig = 17,
  kStartService = 19,
};

// The configuration's texts are at most 8 kB each; the whole answer fits this.
constexpr std::uint32_t kConfigBytes = 8192;

// A reply that did not decode becomes bad stub data; otherwise the server's status passes through.
// Callers read the status before this check, so a short reply still yields the decoding error.
WinError Finish(NdrReader& in, WinError status) {
  return in.ok() ? status : kErrorRpcBadStubData;
}

}  // namespace

SyntaxId SvcctlInterface() {
  return SyntaxId::FromText("367abb81-9844-35f1-ad32-98f038001003", 2, 0);
}

WinError SvcctlClient::OpenManager(std::uint32_t access, ContextHandle* manager) {
  NdrWriter out;
  out.Pointer(false);  // the machine the pipe leads to
  out.Pointer(true);   // the active services database
  out.WideString("ServicesActive", true);
  out.U32(access);
  // A transport or fault code returns early, before answer_ is read, and leaves `manager`
  // unchanged.
  if (WinError error = channel_.Call(kOpenSCManager, out.bytes(), &answer_)) return error;
  NdrReader in(answer_);
  *manager = in.Handle();
  const WinError status = in.U32();
  return Finish(in, status);
}

WinError SvcctlClient::OpenService(const ContextHandle& manager, std::string_view name,
                                   std::uint32_t access, ContextHandle* service) {
  NdrWriter out;
  out.Handle(manager);
  out.WideString(name, true);
  out.U32(access);
  if (WinError error = channel_.Call(kOpenService, out.bytes(), &answer_)) return error;
  NdrReader in(answer_);
  *service = in.Handle();
  const WinError status = in.U32();
  return Finish(in, status);
}

WinError SvcctlClient::QueryStatus(const ContextHandle& service, ServiceStatus* status) {
  NdrWriter out;
  out.Handle(service);
  if (WinError error = channel_.Call(kQueryServiceStatus, out.bytes(), &answer_)) return error;
  NdrReader in(answer_);
  status->serviceType = in.U32();
  status->state = static_cast<ServiceState>(in.U32());
  in.U32();  // controls accepted
  in.U32();  // exit code
  in.U32();  // the service's own exit code
  status->checkPoint = in.U32();
  status->waitHint = in.U32();
  const WinError result = in.U32();
  return Finish(in, result);
}

WinError SvcctlClient::QueryConfig(const ContextHandle& service, ServiceConfig* config) {
  NdrWriter out;
  out.Handle(service);
  out.U32(kConfigBytes);
  if (WinError error = channel_.Call(kQueryServiceConfig, out.bytes(), &answer_)) return error;
  NdrReader in(answer_);
  config->serviceType = in.U32();
  config->startType = in.U32();
  config->errorControl = in.U32();
  // Only non-null pointers have a string in the deferred part, so these flags decide which texts
  // are read below. Group, dependencies and start name are read only to step past them.
  const bool hasPath = in.Pointer() != 0;
  const bool hasGroup = in.Pointer() != 0;
  in.U32();  // tag
  const bool hasDependencies = in.Pointer() != 0;
  const bool hasStartName = in.Pointer() != 0;
  const bool hasDisplayName = in.Pointer() != 0;
  // The texts follow the structure, in the order of their pointers.
  config->binaryPath = hasPath ? in.WideString() : std::string();
  if (hasGroup) in.WideString();
  if (hasDependencies) in.WideString();
  if (hasStartName) in.WideString();
  config->displayName = hasDisplayName ? in.WideString() : std::string();
  in.U32();  // bytes needed
  const WinError status = in.U32();
  return Finish(in, status);
}

WinError SvcctlClient::Start(const ContextHandle& service) {
  NdrWriter out;
  out.Handle(service);
  // A zero count together with a null array pointer starts the service with no arguments.
  out.U32(0);  // no arguments
  out.Pointer(false);
  if (WinError error = channel_.Call(kStartService, out.bytes(), &answer_)) return error;
  NdrReader in(answer_);
  const WinError status = in.U32();
  return Finish(in, status);
}

WinError SvcctlClient::Close(ContextHandle* handle) {
  NdrWriter out;
  out.Handle(*handle);
  if (WinError error = channel_.Call(kCloseServiceHandle, out.bytes(), &answer_)) return error;
  NdrReader in(answer_);
  *handle = in.Handle();
  const WinError status = in.U32();
  return Finish(in, status);
}

}  // namespace lw::platform::smb::rpc
