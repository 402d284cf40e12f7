#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "adminlib/FileOps.h"
#include "adminlib/LastError.h"
#include "tests/adminlib/LabPlatformFixture.h"

namespace lw::adminlib::test {

/// Files that pass every call on, for tests that change one answer of the lab.
class ForwardingFiles : public platform::Files {
 public:
  explicit ForwardingFiles(std::shared_ptr<platform::Files> inner) : inner_(std::move(inner)) {}

  platform::WinError CreateDirectory(std::string_view path) override {
    return inner_->CreateDirectory(path);
  }
  platform::WinError RemoveDirectory(std::string_view path) override {
    return inner_->RemoveDirectory(path);
  }
  platform::WinError CopyFile(std::string_view source, std::string_view destination,
                              bool failIfExists) override {
    return inner_->CopyFile(source, destination, failIfExists);
  }
  platform::WinError MoveFile(std::string_view source, std::string_view destination) override {
    return inner_->MoveFile(source, destination);
  }
  platform::WinError MoveFileReplacing(std::string_view source,
                                       std::string_view destination) override {
    return inner_->MoveFileReplacing(source, destination);
  }
  platform::WinError DeleteFile(std::string_view path) override { return inner_->DeleteFile(path); }
  std::uint32_t GetFileAttributes(std::string_view path) override {
    return inner_->GetFileAttributes(path);
  }
  platform::WinError SetFileAttributes(std::string_view path, std::uint32_t attributes) override {
    return inner_->SetFileAttributes(path, attributes);
  }
  platform::WinError FindFiles(std::string_view pattern,
                               std::vector<platform::FindData>* entries) override {
    return inner_->FindFiles(pattern, entries);
  }
  platform::WinError OpenFile(std::string_view path, const platform::OpenFileOptions& options,
                              std::unique_ptr<platform::FileStream>* stream) override {
    return inner_->OpenFile(path, options, stream);
  }

 private:
  std::shared_ptr<platform::Files> inner_;
};

/// The fixture lab with helpers that build and check files on its shares through the lab's own
/// Files backend, as a Windows administrator would see them.
class FilesLabFixture : public LabPlatformFixture {
 protected:
  static constexpr const char* kTemp = "\\\\XP01\\C$\\Temp";

  void SetUp() override {
    LabPlatformFixture::SetUp();
    MakeFolder(kTemp);
    // A code no operation here records, so a test sees whether anything was recorded.
    SetLastErrorCode(platform::kErrorNoMoreItems);
  }

  platform::Files& files() { return *platform_.files; }

  void MakeFolder(const std::string& path) {
    ASSERT_TRUE(ForceDirectories(platform_, path)) << path << ": " << GetLastErrorCode();
  }

  void Write(const std::string& path, const std::string& text) {
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    ASSERT_EQ(files().WriteWholeFile(path, bytes), platform::kErrorSuccess) << path;
  }

  /// The file's text, or "<missing>" when it cannot be read.
  std::string Read(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (files().ReadWholeFile(path, platform::kMaxLinkFileBytes, &bytes) != platform::kErrorSuccess)
      return "<missing>";
    return std::string(bytes.begin(), bytes.end());
  }

  bool Exists(const std::string& path) {
    return files().GetFileAttributes(path) != platform::kInvalidFileAttributes;
  }

  bool IsReadOnly(const std::string& path) {
    const auto attributes = files().GetFileAttributes(path);
    return attributes != platform::kInvalidFileAttributes &&
           (attributes & platform::kFileAttributeReadOnly) != 0;
  }

  void SetReadOnly(const std::string& path) {
    ASSERT_EQ(files().SetFileAttributes(path, platform::kFileAttributeReadOnly),
              platform::kErrorSuccess);
  }

  /// Folders (paths ending in a backslash) and files (holding their own name as text) below
  /// `root`, created in the order given.
  void Build(const std::string& root, std::initializer_list<std::string> entries) {
    MakeFolder(root);
    for (const std::string& entry : entries) {
      if (entry.ends_with("\\")) {
        MakeFolder(root + "\\" + entry.substr(0, entry.size() - 1));
      } else {
        Write(root + "\\" + entry, entry);
      }
    }
  }

  /// The real folder of a share path of the lab copy, for what the lab cannot express.
  std::filesystem::path RealPath(const std::string& machine, const std::string& relative) {
    return lab_->folder() / machine / "C" / relative;
  }
};

}  // namespace lw::adminlib::test
