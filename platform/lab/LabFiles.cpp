#include <algorithm>

#include "platform/lab/Lab.h"

namespace lw::platform::lab {
namespace {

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
    const WinError error = lab_->Reach(*machine_, Facility::Files, call);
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
    return host_->CreateDirectory(target.path);
  }

  WinError RemoveDirectory(std::string_view path) override {
    Mapped target;
    if (WinError error = Map(path, &target, calls::kFileRemoveDirectory)) return error;
    return host_->RemoveDirectory(target.path);
  }

  WinError CopyFile(std::string_view source, std::string_view destination,
                    bool failIfExists) override {
    Mapped from, to;
    if (WinError error = Map(source, &from, calls::kFileCopy)) return error;
    if (WinError error = Map(destination, &to, calls::kFileCopy)) return error;
    if (InUse(from) || InUse(to)) return kErrorSharingViolation;
    return host_->CopyFile(from.path, to.path, failIfExists);
  }

  WinError MoveFile(std::string_view source, std::string_view destination) override {
    Mapped from, to;
    if (WinError error = Map(source, &from, calls::kFileMove)) return error;
    if (WinError error = Map(destination, &to, calls::kFileMove)) return error;
    if (InUse(from)) return kErrorSharingViolation;
    return host_->MoveFile(from.path, to.path);
  }

  WinError DeleteFile(std::string_view path) override {
    Mapped target;
    if (WinError error = Map(path, &target, calls::kFileDelete)) return error;
    if (InUse(target)) return kErrorSharingViolation;
    return host_->DeleteFile(target.path);
  }

  std::uint32_t GetFileAttributes(std::string_view path) override {
    Mapped target;
    if (WinError error = Map(path, &target, calls::kFileAttributes)) {
      SetThreadLastError(error);
      return kInvalidFileAttributes;
    }
    return host_->GetFileAttributes(target.path);
  }

  WinError SetFileAttributes(std::string_view path, std::uint32_t attributes) override {
    Mapped target;
    if (WinError error = Map(path, &target, calls::kFileSetAttributes)) return error;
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
    std::filesystem::path real;
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
      if (WinError error = MapShare(path.substr(2), &real, &mapped->machine, call)) return error;
    } else {
      mapped->machine = &lab_->LocalMachine();
      lab_->Reach(*mapped->machine, Facility::Files, call);
      if (WinError error = lab_->MapDrivePath(*mapped->machine, path, &real)) return error;
    }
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
