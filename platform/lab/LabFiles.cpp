#include <algorithm>

#include "platform/lab/Lab.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace lw::platform::lab {
namespace {

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// A DOS device name (CON, NUL, COM1 ...), also with an extension: Windows keeps them for its
// devices, and the file server refuses them as file names.
bool IsDeviceName(std::string_view name) {
  std::string base = UpperAscii(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ')
    base.pop_back();
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  if (std::find(kPlain.begin(), kPlain.end(), base) != kPlain.end()) return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

// What Windows answers for a path whose names it refuses: a reserved character or a control
// character is an invalid name, a device name on a share is refused by the server.
WinError CheckWindowsNames(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(start, end - start);
    for (const char c : name) {
      if (static_cast<unsigned char>(c) < 32 ||
          std::string_view("<>\"|?*").find(c) != std::string_view::npos)
        return kErrorInvalidName;
    }
    if (IsDeviceName(name)) return kErrorAccessDenied;
    start = end + 1;
  }
  return kErrorSuccess;
}

// The part of a Windows path after its root ("\\\\SERVER\\SHARE\\" or "X:\\").
std::string_view NamesAfterRoot(std::string_view path) {
  std::size_t skip = 0;
  if (path.starts_with("\\\\")) {
    skip = path.find_first_of("\\/", 2);
    if (skip != std::string_view::npos) skip = path.find_first_of("\\/", skip + 1);
  } else {
    skip = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  }
  return skip == std::string_view::npos || skip >= path.size() ? std::string_view()
                                                               : path.substr(skip);
}

// Win32 path normalisation drops the dots and blanks a path ends in: "Notepad.lnk. " names
// "Notepad.lnk".
std::string_view WithoutTrailingDotsAndBlanks(std::string_view path) {
  while (!path.empty() && (path.back() == '.' || path.back() == ' ')) {
    const std::size_t last = path.find_last_of("\\/");
    const std::string_view name = path.substr(last == std::string_view::npos ? 0 : last + 1);
    if (name == "." || name == "..") break;
    path.remove_suffix(1);
  }
  return path;
}

// An open file of a machine's share: every read, write and flush is a request to the machine,
// and so is the close.
class LabFileStream final : public FileStream {
 public:
  LabFileStream(std::shared_ptr<Lab> lab, LabMachine* machine, std::unique_ptr<FileStream> host)
      : lab_(std::move(lab)), machine_(machine), host_(std::move(host)) {}
  ~LabFileStream() override { Pay(calls::kFileClose); }

  WinError Read(std::span<std::uint8_t> buffer, std::size_t* read) override {
    *read = 0;
    if (WinError error = Pay(calls::kFileRead)) return error;
    return host_->Read(buffer, read);
  }
  WinError Write(std::span<const std::uint8_t> bytes) override {
    if (WinError error = Pay(calls::kFileWrite)) return error;
    return host_->Write(bytes);
  }
  WinError SeekToEnd() override { return host_->SeekToEnd(); }
  WinError Flush() override {
    if (WinError error = Pay(calls::kFileFlush)) return error;
    return host_->Flush();
  }

 private:
  WinError Pay(std::string_view call) {
    if (!machine_) return kErrorSuccess;
    WinError error = lab_->Reach(*machine_, Facility::Files, call);
    if (error == kErrorSuccess && call != calls::kFileClose)
      error = lab_->CallFault(*machine_, call);
    if (error != kErrorSuccess) SetThreadLastError(error);
    return error;
  }

  std::shared_ptr<Lab> lab_;
  LabMachine* machine_;
  std::unique_ptr<FileStream> host_;
};

// Files of the lab's machines: "\\MACHINE\X$\..." is the machine's drive folder X, "X:\..." a
// drive of the local computer, and a POSIX path a real file of the host. The host's Files
// backend does the real work once a path is mapped.
class LabFiles final : public Files {
 public:
  LabFiles(std::shared_ptr<Lab> lab, std::shared_ptr<Files> host)
      : lab_(std::move(lab)), host_(std::move(host)) {}

  WinError CreateDirectory(std::string_view path) override {
    Mapped target;
    if (WinError error = Map(path, &target, calls::kFileCreateDirectory)) return error;
    if (WinError error = RefuseLinks(target)) return error;
    return host_->CreateDirectory(target.path);
  }

  WinError RemoveDirectory(std::string_view path) override {
    Mapped target;
    if (WinError error = Map(path, &target, calls::kFileRemoveDirectory)) return error;
    if (WinError error = RefuseLinks(target)) return error;
    return host_->RemoveDirectory(target.path);
  }

  WinError CopyFile(std::string_view source, std::string_view destination,
                    bool failIfExists) override {
    Mapped from, to;
    if (WinError error = Map(source, &from, calls::kFileCopy)) return error;
    if (WinError error = Map(destination, &to, calls::kFileCopy)) return error;
    if (InUse(from) || InUse(to)) return kErrorSharingViolation;
    if (WinError error = RefuseLinks(from)) return error;
    if (WinError error = RefuseLinks(to)) return error;
    return host_->CopyFile(from.path, to.path, failIfExists);
  }

  WinError MoveFile(std::string_view source, std::string_view destination) override {
    Mapped from, to;
    if (WinError error = Map(source, &from, calls::kFileMove)) return error;
    if (WinError error = Map(destination, &to, calls::kFileMove)) return error;
    if (InUse(from)) return kErrorSharingViolation;
    if (WinError error = RefuseLinks(from)) return error;
    if (WinError error = RefuseLinks(to)) return error;
    return host_->MoveFile(from.path, to.path);
  }

  WinError MoveFileReplacing(std::string_view source, std::string_view destination) override {
    Mapped from, to;
    if (WinError error = Map(source, &from, calls::kFileMove)) return error;
    if (WinError error = Map(destination, &to, calls::kFileMove)) return error;
    if (InUse(from) || InUse(to)) return kErrorSharingViolation;
    if (WinError error = RefuseLinks(from)) return error;
    if (WinError error = RefuseLinks(to)) return error;
    return host_->MoveFileReplacing(from.path, to.path);
  }

  WinError DeleteFile(std::string_view path) override {
    Mapped target;
    if (WinError error = Map(path, &target, calls::kFileDelete)) return error;
    if (InUse(target)) return kErrorSharingViolation;
    if (WinError error = RefuseLinks(target)) return error;
    return host_->DeleteFile(target.path);
  }

  std::uint32_t GetFileAttributes(std::string_view path) override {
    Mapped target;
    if (WinError error = Map(path, &target, calls::kFileAttributes)) {
      SetThreadLastError(error);
      return kInvalidFileAttributes;
    }
    const std::uint32_t attributes = host_->GetFileAttributes(target.path);
    // Like Windows, the answer is about a link itself, which is no plain file or folder.
    std::error_code error;
    if (attributes != kInvalidFileAttributes && target.machine &&
        std::filesystem::is_symlink(std::filesystem::symlink_status(target.path, error)))
      return attributes | kFileAttributeReparsePoint;
    return attributes;
  }

  WinError SetFileAttributes(std::string_view path, std::uint32_t attributes) override {
    Mapped target;
    if (WinError error = Map(path, &target, calls::kFileSetAttributes)) return error;
    if (WinError error = RefuseLinks(target)) return error;
    return host_->SetFileAttributes(target.path, attributes);
  }

  WinError FindFiles(std::string_view pattern, std::vector<FindData>* entries) override {
    entries->clear();
    const std::size_t slash = pattern.find_last_of("\\/");
    if (slash == std::string_view::npos) return kErrorPathNotFound;
    Mapped folder;
    if (WinError error = Map(pattern.substr(0, slash + 1), &folder, calls::kFileFind)) return error;
    if (!folder.path.empty() && folder.path.back() == '/') folder.path.pop_back();
    return host_->FindFiles(folder.path + "/" + std::string(pattern.substr(slash + 1)), entries);
  }

  WinError OpenFile(std::string_view path, const OpenFileOptions& options,
                    std::unique_ptr<FileStream>* stream) override {
    Mapped target;
    if (WinError error = Map(path, &target, calls::kFileCreate)) return error;
    if (InUse(target)) return kErrorSharingViolation;
    if (WinError error = RefuseLinks(target)) return error;
    std::unique_ptr<FileStream> opened;
    if (WinError error = host_->OpenFile(target.path, options, &opened)) return error;
    *stream = std::make_unique<LabFileStream>(lab_, target.machine, std::move(opened));
    return kErrorSuccess;
  }

 private:
  // A path of the lab: the real file, and the machine it belongs to (none for a host path).
  struct Mapped {
    std::string path;
    LabMachine* machine = nullptr;
  };

  bool InUse(const Mapped& mapped) {
    return mapped.machine && lab_->IsFileInUse(*mapped.machine, mapped.path);
  }

  // Nothing is done through a symbolic link below a machine's folder (Windows: a symbolic link
  // or junction on the share), nor to a FIFO, socket or device there: the program refuses to
  // follow what someone planted on the machine. Every existing component is looked at.
  static WinError RefuseLinks(const Mapped& mapped) {
    if (!mapped.machine) return kErrorSuccess;
    std::error_code error;
    const std::filesystem::path relative =
        std::filesystem::path(mapped.path).lexically_relative(mapped.machine->folder());
    if (relative.empty() || *relative.begin() == "..") return kErrorSuccess;
    std::filesystem::path current = mapped.machine->folder();
    for (const auto& component : relative) {
      if (component.empty()) continue;
      current /= component;
      const std::filesystem::file_status status = std::filesystem::symlink_status(current, error);
      if (status.type() == std::filesystem::file_type::not_found || error)
        return kErrorSuccess;  // the rest is missing
      if (status.type() != std::filesystem::file_type::directory &&
          status.type() != std::filesystem::file_type::regular)
        return Refused();  // a link, FIFO, socket or device
    }
    return kErrorSuccess;
  }

  static WinError Refused() {
    SetThreadLastError(kErrorCantAccessFile);
    return kErrorCantAccessFile;
  }

  // Maps the path and pays the round trip of `call` on its machine.
  WinError Map(std::string_view path, Mapped* mapped, std::string_view call) {
    if (!path.empty() && path.front() == '/') {
      // A host file (a link source the administrator chose on this computer). Windows reads a
      // backslash as a separator, and the program joins names to it with one.
      mapped->path = std::string(path);
      std::replace(mapped->path.begin(), mapped->path.end(), '\\', '/');
      mapped->machine = nullptr;
      return kErrorSuccess;
    }
    path = WithoutTrailingDotsAndBlanks(path);
    if (path.empty()) return kErrorPathNotFound;
    std::filesystem::path real;
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
      if (WinError error = MapShare(path.substr(2), &real, &mapped->machine, call)) return error;
    } else {
      mapped->machine = &lab_->LocalMachine();
      lab_->Reach(*mapped->machine, Facility::Files, call);
      if (WinError error = lab_->MapDrivePath(*mapped->machine, path, &real)) return error;
    }
    if (WinError error = CheckWindowsNames(NamesAfterRoot(path))) return error;
    // A fault of the call (a full share answering WriteFile with 112, ...) names the file.
    const std::size_t nameStart = path.find_last_of("\\/");
    if (WinError error = lab_->CallFault(
            *mapped->machine, call,
            nameStart == std::string_view::npos ? path : path.substr(nameStart + 1)))
      return error;
    mapped->path = real.string();
    // A path that named a folder keeps its trailing separator for the host's checks.
    if (path.back() == '\\' || path.back() == '/') mapped->path += '/';
    return kErrorSuccess;
  }

  WinError MapShare(std::string_view unc, std::filesystem::path* real, LabMachine** found,
                    std::string_view call) {
    const std::size_t serverEnd = unc.find_first_of("\\/");
    const std::string_view server = unc.substr(0, serverEnd);
    LabMachine* machine = lab_->FindMachine(server);
    *found = machine;
    if (!machine) return kErrorBadNetPath;
    if (WinError error = lab_->Reach(*machine, Facility::Files, call)) return error;
    if (serverEnd == std::string_view::npos) return kErrorBadNetName;
    std::string_view rest = unc.substr(serverEnd + 1);
    const std::size_t shareEnd = rest.find_first_of("\\/");
    const std::string_view share = rest.substr(0, shareEnd);
    rest = shareEnd == std::string_view::npos ? std::string_view() : rest.substr(shareEnd + 1);
    const bool adminShare =
        share.size() == 2 && share[1] == '$' && std::isalpha(static_cast<unsigned char>(share[0]));
    if (!adminShare) return kErrorBadNetName;
    const std::filesystem::path drive =
        ResolveIgnoringCase(machine->folder(), {std::string(1, share[0])});
    std::error_code ignored;
    if (!std::filesystem::is_directory(drive, ignored)) return kErrorBadNetName;
    if (machine != &lab_->LocalMachine() && !lab_->HasAdminRights(*machine)) {
      return kErrorAccessDenied;  // administrative shares are for administrators only
    }
    *real = ResolveIgnoringCase(drive, SplitWindowsPath(rest));
    return kErrorSuccess;
  }

  std::shared_ptr<Lab> lab_;
  std::shared_ptr<Files> host_;
};

}  // namespace

std::shared_ptr<Files> Lab::CreateFiles(std::shared_ptr<Files> hostFiles) {
  return std::make_shared<LabFiles>(shared_from_this(), std::move(hostFiles));
}

}  // namespace lw::platform::lab
