#pragma once

#include <memory>
#include <string_view>

#include "platform/api/Files.h"
#include "platform/api/ShellLink.h"

namespace lw::platform::shelllink {

/// The shell link object of systems without the Windows shell: looks at the target the way
/// setting the path does (attributes, size, write time), encodes the Shell Link file and writes
/// it through the given Files, so a path on an administrative share ("\\PC17\C$\...") of the lab
/// works like a local one. An existing file of that name is replaced; folders are not created.
class FileShellLink final : public ShellLink {
 public:
  explicit FileShellLink(std::shared_ptr<Files> files) : files_(std::move(files)) {}

  WinError Save(const ShellLinkFields& fields, std::string_view path) override;
  WinError Encode(const ShellLinkFields& fields, std::vector<std::uint8_t>* bytes) override;

 private:
  std::shared_ptr<Files> files_;
};

}  // namespace lw::platform::shelllink
