#include "platform/win32/Win32Wmi.h"

#include "platform/win32/WinHeaders.h"

#include "platform/win32/ComApartment.h"
#include "platform/win32/WideText.h"

namespace lw::platform::win32 {
namespace {

class Bstr {
 public:
  explicit Bstr(const std::wstring& text) : text_(::SysAllocString(text.c_str())) {}
  ~Bstr() { ::SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return text_; }

 private:
  BSTR text_;
};

class Variant {
 public:
  Variant() { ::VariantInit(&value_); }
  ~Variant() { ::VariantClear(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* get() { return &value_; }

 private:
  VARIANT value_;
};

}  // namespace

WinError Win32Wmi::QueryFirst(std::string_view machine, std::string_view query,
                              std::string_view property, std::string* value) {
  ComApartment com;
  ComPtr<IWbemLocator> locator;
  HRESULT result = ::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IWbemLocator, locator.outVoid());
  if (FAILED(result)) return FromHresult(result);

  while (!machine.empty() && machine.front() == '\\')
    machine.remove_prefix(1);
  const std::wstring resource =
      machine.empty() ? L"root\\cimv2" : L"\\\\" + Widen(machine) + L"\\root\\cimv2";
  const Bstr resourceText(resource);
  ComPtr<IWbemServices> services;
  result = locator->ConnectServer(resourceText.get(), nullptr, nullptr, nullptr, 0, nullptr,
                                  nullptr, services.out());
  if (FAILED(result)) return FromHresult(result);
  // Calls on the proxy act as the caller.
  result =
      ::CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                          RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
  if (FAILED(result)) return FromHresult(result);

  const Bstr language(L"WQL");
  const Bstr queryText(Widen(query));
  ComPtr<IEnumWbemClassObject> rows;
  result = services->ExecQuery(language.get(), queryText.get(),
                               WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                               rows.out());
  if (FAILED(result)) return FromHresult(result);
  ComPtr<IWbemClassObject> row;
  ULONG returned = 0;
  result = rows->Next(static_cast<long>(WBEM_INFINITE), 1, row.out(), &returned);
  if (FAILED(result)) return FromHresult(result);
  if (returned == 0) return Fail(ERROR_NO_MORE_ITEMS);

  Variant field;
  result = row->Get(Widen(property).c_str(), 0, field.get(), nullptr, nullptr);
  if (FAILED(result)) return FromHresult(result);
  result = ::VariantChangeType(field.get(), field.get(), 0, VT_BSTR);
  if (FAILED(result)) return FromHresult(result);
  *value = Narrow(field.get()->bstrVal);
  return kErrorSuccess;
}

}  // namespace lw::platform::win32
