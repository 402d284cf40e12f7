/*
 * Runs one WQL query against root\cimv2 on this or a named computer and returns only the first
 * row, each property as text. QueryFirst tells four outcomes apart: WMI unavailable, a connection
 * error, no row (the query or its first fetch failed, or nothing matched) and a found row. Errors
 * are turned into text by WMI's own status texts, then the system's messages, then the hexadecimal
 * code. Bstr and Variant release their COM values when they go out of scope.
 */
#include "platform/win32/Win32Wmi.h"

#include <cstdio>

#include "platform/win32/WinHeaders.h"

#include "platform/win32/ComApartment.h"
#include "platform/win32/WideText.h"

namespace lw::platform::win32 {
namespace {

class Bstr {
 public:
  // Owns the copy SysAllocString makes and frees it on destruction.
  explicit Bstr(const std::wstring& text) : text_(::SysAllocString(text.c_str())) {}
  Bstr() = default;
  ~Bstr() { ::SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return text_; }
  // For out-parameters only: whatever the callee writes is freed later, but a value already held
  // would be overwritten without being freed.
  BSTR* out() { return &text_; }

 private:
  BSTR text_ = nullptr;
};

class Variant {
 public:
  Variant() { ::VariantInit(&value_); }
  // VariantClear releases any string or interface the variant holds.
  ~Variant() { ::VariantClear(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* get() { return &value_; }

 private:
  VARIANT value_;
};

WmiResult Ended(WmiStatus status, std::string message = {}) {
  WmiResult result;
  result.status = status;
  result.message = std::move(message);
  return result;
}

// Drops only trailing line breaks and spaces, which message texts usually end with.
std::string WithoutLineBreaks(std::wstring text) {
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  return Narrow(text);
}

// WMI's own wording of an error (its status texts cover the WBEM codes), the system's otherwise.
std::string ErrorText(HRESULT error) {
  ComPtr<IWbemStatusCodeText> texts;
  if (SUCCEEDED(::CoCreateInstance(CLSID_WbemStatusCodeText, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWbemStatusCodeText, texts.outVoid()))) {
    Bstr text;
    // An empty text from WMI counts as no text and falls through to the system message.
    if (SUCCEEDED(texts->GetErrorCodeText(error, 0, 0, text.out())) && text.get() && *text.get()) {
      return WithoutLineBreaks(text.get());
    }
  }
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // The system allocates the buffer, which is released here whether or not a message was found.
  std::wstring message = length ? std::wstring(buffer, length) : std::wstring();
  if (buffer) ::LocalFree(buffer);
  if (!message.empty()) return WithoutLineBreaks(std::move(message));
  char code[24];
  // The last resort: the raw code in hexadecimal, for example 0x80004005 prints as "0x80004005".
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(error));
  return code;
}

// Every non-system property of the row that has a value convertible to text; a null or an
// array is left out, as the row does not have a text for it.
std::vector<std::pair<std::string, std::string>> Properties(IWbemClassObject& row) {
  std::vector<std::pair<std::string, std::string>> properties;
  if (FAILED(row.BeginEnumeration(WBEM_FLAG_NONSYSTEM_ONLY))) return properties;
  while (true) {
    Bstr name;
    Variant value;
    // Anything other than WBEM_S_NO_ERROR, including the end of the properties, stops the walk.
    if (row.Next(0, name.out(), value.get(), nullptr, nullptr) != WBEM_S_NO_ERROR) break;
    // Converts in place; the converted string is freed by the Variant's destructor.
    if (SUCCEEDED(::VariantChangeType(value.get(), value.get(), 0, VT_BSTR))) {
      properties.emplace_back(Narrow(name.get()), Narrow(value.get()->bstrVal));
    }
  }
  // Ends the enumeration even when the loop stopped early.
  row.EndEnumeration();
  return properties;
}

}  // namespace

WmiResult Win32Wmi::QueryFirst(std::string_view machine, std::string_view query) {
  // Kept alive until the return, after every COM object here has been released.
  ComApartment com;
  ComPtr<IWbemLocator> locator;
  HRESULT result = ::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IWbemLocator, locator.outVoid());
  if (FAILED(result)) return Ended(WmiStatus::NotAvailable);

  // Leading backslashes are stripped so "\\srv" and "srv" give the same path.
  while (!machine.empty() && machine.front() == '\\')
    machine.remove_prefix(1);
  const std::wstring resource =
      machine.empty() ? L"root\\cimv2" : L"\\\\" + Widen(machine) + L"\\root\\cimv2";
  const Bstr resourceText(resource);
  ComPtr<IWbemServices> services;
  // Null user and password make the connection use the caller's own credentials.
  result = locator->ConnectServer(resourceText.get(), nullptr, nullptr, nullptr, 0, nullptr,
                                  nullptr, services.out());
  if (FAILED(result)) return Ended(WmiStatus::Error, ErrorText(result));
  // Calls on the proxy act as the caller.
  result =
      ::CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                          RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
  if (FAILED(result)) return Ended(WmiStatus::Error, ErrorText(result));

  // From here on the connection stands: a failing query or no first row is "no row".
  const Bstr language(L"WQL");
  const Bstr queryText(Widen(query));
  ComPtr<IEnumWbemClassObject> rows;
  result = services->ExecQuery(language.get(), queryText.get(),
                               WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                               rows.out());
  if (FAILED(result)) return Ended(WmiStatus::NoRow, ErrorText(result));
  ComPtr<IWbemClassObject> row;
  ULONG returned = 0;
  // Waits without limit for the first row but reads only one.
  result = rows->Next(static_cast<long>(WBEM_INFINITE), 1, row.out(), &returned);
  if (FAILED(result)) return Ended(WmiStatus::NoRow, ErrorText(result));
  // A query that matched nothing ends here without an error text.
  if (returned == 0 || !row.get()) return Ended(WmiStatus::NoRow);

  WmiResult found = Ended(WmiStatus::Row);
  found.row = Properties(*row.get());
  return found;
}

}  // namespace lw::platform::win32
