/*
 * Implements Files over SMB: a UNC path goes to libsmbclient, and any other path goes to the host
 * Files. UNC requests go through Run, which parses the path, checks that the machine answers,
 * takes this thread's context, holds the process-wide request lock only around the library call,
 * and diagnoses a failure after releasing it. Open files become SmbFileStream objects tied to the
 * opening thread's context. Copies and cross-share moves are built from OpenFile, Read, Write and
 * DeleteFile. Every failure is also stored as the thread's last error, as Win32 does.
 */
#include "platform/smb/SmbFiles.h"

#include <fcntl.h>
#include <libsmbclient.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/posix/DosMask.h"
#include "platform/smb/SmbDiagnosis.h"

namespace lw::platform::smb {
namespace {

// A file of this host (a link source the administrator chose here). Windows reads a backslash
// as a separator and the program joins names to a folder with one, so a POSIX path gets slashes.
std::string HostPath(std::string_view path) {
  std::string host(path);
  // Example: "/srv/links\a.txt" becomes "/srv/links/a.txt"; a path that does not start with a
  // slash, such as a drive path, is left as it is.
  if (!host.empty() && host.front() == '/') std::replace(host.begin(), host.end(), '\\', '/');
  return host;
}

// Win32 functions leave their failure in the thread's last error as well as returning it.
WinError Fail(WinError code) {
  SetThreadLastError(code);
  return code;
}

// The attributes libsmbclient folds into a stat's mode bits: read-only is a missing owner write
// bit, and for files archive, system and hidden are the three execute bits.
std::uint32_t AttributesOf(const struct stat& info) {
  // Example: mode 0544 has the owner execute bit and no owner write bit, so it reads as archive
  // and read-only. Mode 0644 sets no bit and reports NORMAL, which Win32 uses only on its own.
  std::uint32_t attributes = 0;
  if (S_ISDIR(info.st_mode)) {
    attributes |= kFileAttributeDirectory;
  } else {
    if (info.st_mode & S_IXUSR) attributes |= kFileAttributeArchive;
    if (info.st_mode & S_IXGRP) attributes |= kFileAttributeSystem;
    if (info.st_mode & S_IXOTH) attributes |= kFileAttributeHidden;
  }
  if (!(info.st_mode & S_IWUSR)) attributes |= kFileAttributeReadOnly;
  return attributes == 0 ? kFileAttributeNormal : attributes;
}

// An open file of a machine's share, on the context of the thread that opened it.
class SmbFileStream final : public FileStream {
 public:
  // Keeps the context the file was opened on and the opening thread; every operation checks the
  // thread first, because a context must stay on its own thread.
  SmbFileStream(SMBCCTX* context, SMBCFILE* file)
      : context_(context), file_(file), owner_(std::this_thread::get_id()) {}
  ~SmbFileStream() override {
    // Closing needs the owner's context, so only the owner thread closes the file.
    if (!OnOwnerThread()) return;
    auto serial = SmbClient::Serialize();
    smbc_getFunctionClose(context_)(context_, file_);
  }

  // Clears *read first, so a refused or failed read reports no bytes.
  WinError Read(std::span<std::uint8_t> buffer, std::size_t* read) override {
    *read = 0;
    if (!OnOwnerThread()) return Fail(kErrorInvalidHandle);
    auto serial = SmbClient::Serialize();
    const ssize_t got =
        smbc_getFunctionRead(context_)(context_, file_, buffer.data(), buffer.size());
    // A negative count fails with errno; zero is end of file and returns success with *read left
    // at zero.
    if (got < 0) return Fail(WinErrorFromSmbErrno(errno, SmbCall::Read));
    *read = static_cast<std::size_t>(got);
    return kErrorSuccess;
  }

  WinError Write(std::span<const std::uint8_t> bytes) override {
    if (!OnOwnerThread()) return Fail(kErrorInvalidHandle);
    auto serial = SmbClient::Serialize();
    std::size_t done = 0;
    // The lock is held across all partial writes, so no other request comes in between them. A
    // write that returns zero is taken as EIO, which maps to a write fault.
    while (done < bytes.size()) {
      const ssize_t wrote = smbc_getFunctionWrite(context_)(context_, file_, bytes.data() + done,
                                                            bytes.size() - done);
      if (wrote <= 0) return Fail(WinErrorFromSmbErrno(wrote < 0 ? errno : EIO, SmbCall::Write));
      done += static_cast<std::size_t>(wrote);
    }
    return kErrorSuccess;
  }

  WinError SeekToEnd() override {
    if (!OnOwnerThread()) return Fail(kErrorInvalidHandle);
    auto serial = SmbClient::Serialize();
    // Mapped with the Write call, so an EIO here becomes a write fault.
    if (smbc_getFunctionLseek(context_)(context_, file_, 0, SEEK_END) < 0) {
      return Fail(WinErrorFromSmbErrno(errno, SmbCall::Write));
    }
    return kErrorSuccess;
  }

  // Every write has reached the server when it returned; the server keeps its own cache.
  WinError Flush() override { return OnOwnerThread() ? kErrorSuccess : Fail(kErrorInvalidHandle); }

 private:
  bool OnOwnerThread() const { return std::this_thread::get_id() == owner_; }

  SMBCCTX* context_;
  SMBCFILE* file_;
  std::thread::id owner_;
};

class SmbFiles final : public Files {
 public:
  SmbFiles(std::shared_ptr<SmbClient> client, std::shared_ptr<Files> host)
      : client_(std::move(client)), host_(std::move(host)) {}

  WinError CreateDirectory(std::string_view path) override {
    // Paths that are not UNC go to the host, changed only in the separators HostPath adjusts.
    if (!IsUncPath(path)) return host_->CreateDirectory(HostPath(path));
    return Run(path, SmbCall::CreateDirectory, [](SMBCCTX* context, const std::string& url) {
      return smbc_getFunctionMkdir(context)(context, url.c_str(), 0755);
    });
  }

  WinError RemoveDirectory(std::string_view path) override {
    if (!IsUncPath(path)) return host_->RemoveDirectory(HostPath(path));
    return Run(path, SmbCall::RemoveDirectory, [](SMBCCTX* context, const std::string& url) {
      return smbc_getFunctionRmdir(context)(context, url.c_str());
    });
  }

  WinError DeleteFile(std::string_view path) override {
    if (!IsUncPath(path)) return host_->DeleteFile(HostPath(path));
    return Run(path, SmbCall::DeleteFile, [](SMBCCTX* context, const std::string& url) {
      // DeleteFile refuses a folder; an SMB unlink of one may answer success and do nothing.
      struct stat info {};
      // Each early return leaves errno for Run to read; a failing stat has already set it.
      if (smbc_getFunctionStat(context)(context, url.c_str(), &info) != 0) return -1;
      if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return -1;
      }
      // A read-only file stays, as on Windows (Samba's refusal comes back as EINVAL).
      if (!(info.st_mode & S_IWUSR)) {
        errno = EACCES;
        return -1;
      }
      return smbc_getFunctionUnlink(context)(context, url.c_str());
    });
  }

  std::uint32_t GetFileAttributes(std::string_view path) override {
    if (!IsUncPath(path)) return host_->GetFileAttributes(HostPath(path));
    struct stat info {};
    const WinError error =
        Run(path, SmbCall::GetAttributes, [&info](SMBCCTX* context, const std::string& url) {
          return smbc_getFunctionStat(context)(context, url.c_str(), &info);
        });
    // Any failure gives kInvalidFileAttributes; the code itself is in the thread's last error, set
    // by Run.
    return error == kErrorSuccess ? AttributesOf(info) : kInvalidFileAttributes;
  }

  WinError SetFileAttributes(std::string_view path, std::uint32_t attributes) override {
    if (!IsUncPath(path)) return host_->SetFileAttributes(HostPath(path), attributes);
    // SMB reads attributes 0 as "leave them as they are", and libsmbclient sends NORMAL as 0,
    // so the request that clears read-only, hidden and system (what the program sets NORMAL
    // for) leaves the archive bit alone set. The folder bit is not the caller's to change.
    std::uint32_t value = attributes & ~(kFileAttributeNormal | kFileAttributeDirectory);
    // Example: NORMAL alone masks to 0 and is sent as ARCHIVE; READONLY together with DIRECTORY is
    // sent as READONLY.
    if (value == 0) value = kFileAttributeArchive;
    char text[16];
    // Sent as hexadecimal text; sixteen bytes hold "0x", eight digits and the terminator.
    std::snprintf(text, sizeof text, "0x%x", value);
    return Run(path, SmbCall::SetAttributes, [&text](SMBCCTX* context, const std::string& url) {
      return smbc_getFunctionSetxattr(context)(context, url.c_str(), "system.dos_attr.mode", text,
                                               std::strlen(text), 0);
    });
  }

  WinError FindFiles(std::string_view pattern, std::vector<FindData>* entries) override {
    entries->clear();
    if (!IsUncPath(pattern)) return host_->FindFiles(HostPath(pattern), entries);
    // Example: \\M\S\dir\*.txt splits into the mask *.txt and the folder \\M\S\dir. The folder is
    // listed whole and filtered here by the DOS mask.
    const std::size_t slash = pattern.find_last_of("\\/");
    const std::string_view mask = pattern.substr(slash + 1);
    UncPath folder;
    if (WinError error = ParseUncPath(pattern.substr(0, slash), &folder)) return Fail(error);
    // The reachability check runs before the context is made and the lock is taken, as in Run.
    if (WinError error = client_->Reach(folder.machine)) return Fail(error);
    SMBCCTX* context = client_->Context();
    if (!context) return Fail(WinErrorFromSmbErrno(errno, SmbCall::FindFiles));
    const std::string url = SmbUrl(folder);
    auto serial = SmbClient::Serialize();
    SMBCFILE* listing = smbc_getFunctionOpendir(context)(context, url.c_str());
    if (!listing) {
      // errno is saved and the lock dropped before diagnosis, because the diagnosis takes the lock
      // again for its own probes.
      const int error = errno;
      serial = {};
      return Fail(DiagnoseSmbFailure(*client_, error, SmbCall::FindFiles, folder));
    }
    struct stat info {};
    while (const libsmb_file_info* entry =
               smbc_getFunctionReaddirPlus2(context)(context, listing, &info)) {
      if (!entry->name || !posix::MatchesDosMask(mask, entry->name)) continue;
      FindData data;
      data.name = entry->name;
      // Attributes of 0 become NORMAL, as in AttributesOf, and folders report a size of 0.
      data.attributes = entry->attrs == 0 ? kFileAttributeNormal : entry->attrs;
      data.size = (entry->attrs & kFileAttributeDirectory) ? 0 : entry->size;
      data.lastWriteUnixSeconds = entry->mtime_ts.tv_sec;
      entries->push_back(std::move(data));
    }
    smbc_getFunctionClosedir(context)(context, listing);
    serial = {};
    // An empty match is a failure, as FindFirstFile reports when nothing matches.
    if (entries->empty()) return Fail(kErrorFileNotFound);
    return kErrorSuccess;
  }

  WinError OpenFile(std::string_view path, const OpenFileOptions& options,
                    std::unique_ptr<FileStream>* stream) override {
    if (!IsUncPath(path)) return host_->OpenFile(HostPath(path), options, stream);
    // Asking for neither read nor write opens read-only; asking for both gives O_RDWR.
    int flags = options.read && options.write ? O_RDWR : options.write ? O_WRONLY : O_RDONLY;
    // Example: CreateNew with write only gives O_WRONLY|O_CREAT|O_EXCL, so an existing file fails
    // with EEXIST, which OpenFile maps to ERROR_FILE_EXISTS.
    switch (options.disposition) {
      case CreateDisposition::CreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
      case CreateDisposition::CreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
      case CreateDisposition::OpenAlways:
        flags |= O_CREAT;
        break;
      case CreateDisposition::OpenExisting:
        break;
    }
    SMBCFILE* file = nullptr;
    SMBCCTX* opener = nullptr;
    if (WinError error =
            Run(path, SmbCall::OpenFile, [&](SMBCCTX* context, const std::string& url) {
              file = smbc_getFunctionOpen(context)(context, url.c_str(), flags, 0644);
              // The context is captured so the stream keeps the one the file was opened on.
              opener = context;
              return file ? 0 : -1;
            })) {
      return error;
    }
    *stream = std::make_unique<SmbFileStream>(opener, file);
    return kErrorSuccess;
  }

  WinError CopyFile(std::string_view source, std::string_view destination,
                    bool failIfExists) override {
    if (!IsUncPath(source) && !IsUncPath(destination)) {
      return host_->CopyFile(HostPath(source), HostPath(destination), failIfExists);
    }
    // The source is checked first: a folder is refused with access denied, and a failed lookup
    // returns the code left in the thread's last error.
    const std::uint32_t sourceAttributes = GetFileAttributes(source);
    if (sourceAttributes == kInvalidFileAttributes) return GetThreadLastError();
    if (sourceAttributes & kFileAttributeDirectory) return Fail(kErrorAccessDenied);
    std::unique_ptr<FileStream> from, to;
    OpenFileOptions reading;
    // Either end may be a host path; OpenFile routes each one, so a copy can run between the host
    // and a share.
    if (WinError error = OpenFile(source, reading, &from)) return error;
    OpenFileOptions writing;
    writing.disposition =
        failIfExists ? CreateDisposition::CreateNew : CreateDisposition::CreateAlways;
    writing.read = false;
    writing.write = true;
    // A create-new clash reported as ERROR_ALREADY_EXISTS is turned into CopyFile's wording,
    // ERROR_FILE_EXISTS.
    if (WinError error = OpenFile(destination, writing, &to)) {
      return Fail(error == kErrorAlreadyExists ? kErrorFileExists : error);
    }
    // Copies in 64 KiB blocks until a read returns zero. Each stream has already stored its own
    // failure as the last error, and both streams close when the function returns.
    std::vector<std::uint8_t> buffer(65536);
    while (true) {
      std::size_t read = 0;
      if (WinError error = from->Read(buffer, &read)) return error;
      if (read == 0) return kErrorSuccess;
      if (WinError error = to->Write(std::span(buffer.data(), read))) return error;
    }
  }

  WinError MoveFile(std::string_view source, std::string_view destination) override {
    if (!IsUncPath(source) && !IsUncPath(destination)) {
      return host_->MoveFile(HostPath(source), HostPath(destination));
    }
    UncPath from, to;
    // Only a move within one share of one machine, compared without regard to case, becomes a
    // server-side rename; a parse failure falls through to the copy path.
    if (IsUncPath(source) && IsUncPath(destination) && ParseUncPath(source, &from) == 0 &&
        ParseUncPath(destination, &to) == 0 && SameShare(from, to)) {
      return Run(source, SmbCall::MoveFile, [&to](SMBCCTX* context, const std::string& url) {
        const std::string target = SmbUrl(to);
        return smbc_getFunctionRename(context)(context, url.c_str(), context, target.c_str());
      });
    }
    // Between machines, shares or the host: a copy that keeps an existing target, then the
    // source goes.
    if (WinError error = CopyFile(source, destination, true)) {
      // ERROR_FILE_EXISTS from the copy goes back to ERROR_ALREADY_EXISTS, MoveFile's wording. The
      // source is deleted only after the copy succeeds.
      return Fail(error == kErrorFileExists ? kErrorAlreadyExists : error);
    }
    return DeleteFile(source);
  }

  WinError MoveFileReplacing(std::string_view source, std::string_view destination) override {
    if (!IsUncPath(source) && !IsUncPath(destination)) {
      return host_->MoveFileReplacing(HostPath(source), HostPath(destination));
    }
    UncPath from, to;
    if (IsUncPath(source) && IsUncPath(destination) && ParseUncPath(source, &from) == 0 &&
        ParseUncPath(destination, &to) == 0 && SameShare(from, to)) {
      // libsmbclient's rename replaces an existing target (it removes it and renames again when
      // the server refuses to overwrite).
      return Run(source, SmbCall::MoveFile, [&to](SMBCCTX* context, const std::string& url) {
        const std::string target = SmbUrl(to);
        return smbc_getFunctionRename(context)(context, url.c_str(), context, target.c_str());
      });
    }
    // For a replacing move, failIfExists is false, so an existing target is truncated and
    // overwritten before the source is deleted.
    if (WinError error = CopyFile(source, destination, false)) return Fail(error);
    return DeleteFile(source);
  }

 private:
  static bool SameShare(const UncPath& a, const UncPath& b) {
    const auto same = [](const std::string& x, const std::string& y) {
      // Sizes must match first. Each char goes through unsigned char because toupper is undefined
      // for negative values other than EOF.
      return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) {
               return std::toupper(static_cast<unsigned char>(p)) ==
                      std::toupper(static_cast<unsigned char>(q));
             });
    };
    return same(a.machine, b.machine) && same(a.share, b.share);
  }

  // Runs one request on the path's URL with this thread's context; a failure is diagnosed,
  // recorded as the thread's last error and returned.
  template <typename Request>
  WinError Run(std::string_view path, SmbCall call, Request request) {
    UncPath unc;
    if (WinError error = ParseUncPath(path, &unc)) return Fail(error);
    // A parse failure or a machine that does not answer returns before any context is made.
    if (WinError error = client_->Reach(unc.machine)) return Fail(error);
    SMBCCTX* context = client_->Context();
    if (!context) return Fail(WinErrorFromSmbErrno(errno, call));
    int error = 0;
    {
      auto serial = SmbClient::Serialize();
      // Cleared so that a request which fails without setting errno is not read with an older
      // value.
      errno = 0;
      // The URL is built inside the lock; as with libsmbclient's calls, the request returns 0 for
      // success.
      if (request(context, SmbUrl(unc)) == 0) return kErrorSuccess;
      error = errno;
    }
    // The lock was released at the end of the block above, because the diagnosis probes take it
    // again.
    return Fail(DiagnoseSmbFailure(*client_, error, call, unc));
  }

  std::shared_ptr<SmbClient> client_;
  std::shared_ptr<Files> host_;
};

}  // namespace

std::shared_ptr<Files> CreateSmbFiles(std::shared_ptr<SmbClient> client,
                                      std::shared_ptr<Files> host) {
  // The returned object shares the client and the host Files; nothing is opened until the first
  // call.
  return std::make_shared<SmbFiles>(std::move(client), std::move(host));
}

}  // namespace lw::platform::smb
