#include "platform/win32/Win32ShellLink.h"

#include "platform/win32/WinHeaders.h"

#include "platform/api/Files.h"
#include "platform/win32/ComApartment.h"
#include "platform/win32/ShareLinkGuard.h"
#include "platform/win32/WideText.h"

namespace lw::platform::win32 {

WinError Win32ShellLink::Save(const ShellLinkFields& fields, std::string_view path) {
  ComApartment com;
  ComPtr<IShellLinkW> link;
  HRESULT result = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkW, link.outVoid());
  if (FAILED(result)) return FromHresult(result);

  const auto set = [&result](HRESULT step) {
    if (SUCCEEDED(result)) result = step;
  };
  // Only the fields that carry something, so the file holds no empty strings.
  set(link->SetPath(Widen(fields.targetPath).c_str()));
  if (!fields.arguments.empty()) set(link->SetArguments(Widen(fields.arguments).c_str()));
  if (!fields.workingDirectory.empty()) {
    set(link->SetWorkingDirectory(Widen(fields.workingDirectory).c_str()));
  }
  if (!fields.description.empty()) set(link->SetDescription(Widen(fields.description).c_str()));
  if (!fields.iconLocation.empty()) {
    set(link->SetIconLocation(Widen(fields.iconLocation).c_str(), fields.iconIndex));
  }
  set(link->SetShowCmd(fields.showCommand));
  set(link->SetHotkey(fields.hotKey));
  if (!fields.relativePath.empty()) {
    set(link->SetRelativePath(Widen(fields.relativePath).c_str(), 0));
  }
  if (FAILED(result)) return FromHresult(result);

  ComPtr<IPersistFile> file;
  result = link->QueryInterface(IID_IPersistFile, file.outVoid());
  if (FAILED(result)) return FromHresult(result);
  // Saved beside the link and moved over it: a failure or a killed process never leaves an
  // empty or half-written link, nor writes through a link planted on the share.
  const std::wstring target = Widen(path);
  if (WinError error = RefuseShareLinks(target)) return error;
  const std::wstring temporary = Widen(Files::TemporarySibling(path));
  result = file->Save(temporary.c_str(), TRUE);
  if (FAILED(result)) {
    ::DeleteFileW(temporary.c_str());
    return FromHresult(result);
  }
  if (::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
    return kErrorSuccess;
  const WinError error = FailWithLastError();
  ::DeleteFileW(temporary.c_str());
  return error;
}

}  // namespace lw::platform::win32
