#include "platform/regfile/RegFilePreferences.h"
#include "platform/posix/UniqueFd.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace lw::platform::regfile {
namespace {

constexpr char kFileName[] = "HKCU.reg";
constexpr char kLockFileName[] = "HKCU.reg.lock";
constexpr char kRootName[] = "HKEY_CURRENT_USER";

WinError FromErrno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrorDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return kErrorAccessDenied;
    case ENOENT:
    case ENOTDIR:
      return kErrorPathNotFound;
    case ENAMETOOLONG:
      return kErrorFilenameExcedRange;
    default:
      return kErrorWriteFault;
  }
}

std::string ErrnoText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

RegDocument EmptyDocument() {
  RegDocument document;
  document.version = RegFileVersion::Version5;
  document.encoding = RegFileEncoding::Utf8;
  document.rootName = kRootName;
  document.root = std::make_shared<RegKey>(kRootName);
  return document;
}

bool HasComponents(std::string_view keyPath) {
  return keyPath.find_first_not_of('\\') != std::string_view::npos;
}

// Fills a FileStamp (private to the class, hence the template) from a file's status.
template <typename Stamp>
void FillStamp(Stamp& stamp, const struct stat& status) {
  stamp.exists = true;
  stamp.device = static_cast<unsigned long long>(status.st_dev);
  stamp.inode = static_cast<unsigned long long>(status.st_ino);
  stamp.size = static_cast<long long>(status.st_size);
  stamp.modifiedSeconds = static_cast<long long>(status.st_mtim.tv_sec);
  stamp.modifiedNanoseconds = static_cast<long long>(status.st_mtim.tv_nsec);
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

namespace {
// The settings take a few kilobytes; a file far beyond that is no settings file.
constexpr std::size_t kMaxFileBytes = 16 * 1048576;
}  // namespace

RegFilePreferences::RegFilePreferences(std::filesystem::path folder)
    : folder_(std::move(folder)),
      file_(folder_ / kFileName),
      lockFile_(folder_ / kLockFileName),
      document_(EmptyDocument()) {}

void RegFilePreferences::RefreshLocked() {
  FileStamp current;
  struct stat status {};
  if (::stat(file_.c_str(), &status) == 0) {
    FillStamp(current, status);
  }
  if (loaded_ && current == stamp_) return;
  LoadLocked();
}

void RegFilePreferences::LoadLocked() {
  loaded_ = true;
  stamp_ = {};
  loadError_.clear();
  loadFailure_ = kErrorBadDbConfig;
  document_ = EmptyDocument();

  // Without blocking: a FIFO put in the file's place answers at once and is refused below.
  posix::UniqueFd fd(::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    if (errno != ENOENT) {
      loadFailure_ = FromErrno(errno);
      loadError_ = file_.string() + ": cannot read: " + ErrnoText(errno);
    }
    return;
  }
  // The stamp is taken from the descriptor read, so it always describes the bytes parsed.
  struct stat status {};
  std::vector<std::uint8_t> bytes;
  if (::fstat(fd.get(), &status) == 0) {
    FillStamp(stamp_, status);
    if (!S_ISREG(status.st_mode)) {
      loadError_ = file_.string() + ": is not a plain file";
      return;
    }
  }
  std::size_t total = 0;
  std::uint8_t buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      loadFailure_ = FromErrno(errno);
      loadError_ = file_.string() + ": cannot read: " + ErrnoText(errno);
      return;
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
    if (total > kMaxFileBytes) {
      loadError_ = file_.string() + ": is larger than " + std::to_string(kMaxFileBytes / 1048576) +
                   " MiB, more than the settings ever fill";
      return;
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }

  try {
    RegDocument parsed = ParseRegFile(bytes);
    if (parsed.rootName.empty()) {
      parsed.rootName = kRootName;  // a file with no key yet
    } else if (!NamesEqual(parsed.rootName, kRootName)) {
      loadError_ = file_.string() + ": its keys are not below " + kRootName;
      return;
    }
    // The store always writes its own format, whatever an editor saved the file as.
    parsed.version = RegFileVersion::Version5;
    parsed.encoding = RegFileEncoding::Utf8;
    parsed.rootName = kRootName;
    document_ = std::move(parsed);
  } catch (const RegFileError& error) {
    loadError_ = file_.string() + ": " + error.what();
  }
}

std::shared_ptr<RegKey> RegFilePreferences::FindKeyLocked(std::string_view keyPath) const {
  if (!HasComponents(keyPath)) return document_.root;
  return document_.root->FindPath(keyPath);
}

WinError RegFilePreferences::QueryValue(std::string_view keyPath, std::string_view name,
                                        RegData* data) {
  std::lock_guard lock(mutex_);
  RefreshLocked();
  const auto key = FindKeyLocked(keyPath);
  if (!key) return kErrorFileNotFound;
  const RegValue* value = key->FindValue(name);
  if (!value) return kErrorFileNotFound;
  if (data) *data = ToApiData(*value);
  return kErrorSuccess;
}

WinError RegFilePreferences::SetValue(std::string_view keyPath, std::string_view name,
                                      const RegData& data) {
  std::lock_guard lock(mutex_);
  return ModifyLocked([&](RegKey& root) {
    RegKey* key = &root;
    std::shared_ptr<RegKey> created;
    if (HasComponents(keyPath)) {
      created = root.CreatePath(keyPath);
      key = created.get();
    }
    key->SetValue(FromApiData(std::string(name), data));
    return kErrorSuccess;
  });
}

WinError RegFilePreferences::DeleteValue(std::string_view keyPath, std::string_view name) {
  std::lock_guard lock(mutex_);
  return ModifyLocked([&](RegKey& root) {
    RegKey* key = &root;
    std::shared_ptr<RegKey> found;
    if (HasComponents(keyPath)) {
      found = root.FindPath(keyPath);
      key = found.get();
    }
    if (!key || !key->DeleteValue(name)) return kErrorFileNotFound;
    return kErrorSuccess;
  });
}

WinError RegFilePreferences::EnumValues(std::string_view keyPath, std::vector<std::string>* names) {
  std::lock_guard lock(mutex_);
  RefreshLocked();
  const auto key = FindKeyLocked(keyPath);
  if (!key) return kErrorFileNotFound;
  names->clear();
  for (const auto& value : key->values())
    names->push_back(value.name);
  return kErrorSuccess;
}

WinError RegFilePreferences::EnumKeys(std::string_view keyPath, std::vector<std::string>* names) {
  std::lock_guard lock(mutex_);
  RefreshLocked();
  const auto key = FindKeyLocked(keyPath);
  if (!key) return kErrorFileNotFound;
  names->clear();
  for (const auto& subKey : key->subKeys())
    names->push_back(subKey->name());
  return kErrorSuccess;
}

std::string RegFilePreferences::LoadError() {
  std::lock_guard lock(mutex_);
  RefreshLocked();
  return loadError_;
}

WinError RegFilePreferences::ModifyLocked(const std::function<WinError(RegKey& root)>& change) {
  std::error_code created;
  std::filesystem::create_directories(folder_, created);
  if (created) return FromErrno(created.value());

  posix::UniqueFd lock(::open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.get() < 0) return FromErrno(errno);
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return FromErrno(errno);
  }

  // Another process may have written since we last read; start from its version.
  RefreshLocked();
  // Never overwrite a file we could not read: it may hold settings a person can still repair.
  if (!loadError_.empty()) return loadFailure_;

  RegDocument next = document_;
  next.root = document_.root->Clone();
  if (const WinError result = change(*next.root); result != kErrorSuccess) return result;
  if (const WinError result = SaveLocked(next); result != kErrorSuccess) return result;
  document_ = std::move(next);
  return kErrorSuccess;
}

WinError RegFilePreferences::SaveLocked(const RegDocument& document) {
  const std::vector<std::uint8_t> bytes = WriteRegFile(document);
  std::string temporary = (folder_ / (std::string(kFileName) + ".XXXXXX")).string();
  posix::UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0) return FromErrno(errno);

  const auto fail = [&](int error) {
    ::close(fd.release());
    ::unlink(temporary.c_str());
    return FromErrno(error);
  };
  if (!WriteAll(fd.get(), bytes)) return fail(errno);
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (::close(fd.release()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return FromErrno(error);
  }
  if (::rename(temporary.c_str(), file_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return FromErrno(error);
  }

  // We hold the lock, so the file on disk is the one just written.
  struct stat status {};
  if (::stat(file_.c_str(), &status) == 0) {
    FillStamp(stamp_, status);
  } else {
    loaded_ = false;  // read it again next time
  }
  return kErrorSuccess;
}

}  // namespace lw::platform::regfile
