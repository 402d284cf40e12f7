#include "platform/win32/ComApartment.h"

#include "platform/win32/WinHeaders.h"

#include "platform/win32/WideText.h"

namespace lw::platform::win32 {

ComApartment::ComApartment() {
  // S_FALSE: already started on this thread, still to be balanced. RPC_E_CHANGED_MODE: started
  // by the thread's owner in another model, which serves as well.
  const HRESULT result = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  started_ = SUCCEEDED(result);
}

ComApartment::~ComApartment() {
  if (started_) ::CoUninitialize();
}

WinError FromHresult(long hresult) {
  if (HRESULT_FACILITY(hresult) == FACILITY_WIN32) return Fail(HRESULT_CODE(hresult));
  return Fail(static_cast<unsigned long>(hresult));
}

}  // namespace lw::platform::win32
