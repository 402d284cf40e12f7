#pragma once

#include <QString>
#include <memory>

class QWidget;

namespace lw::widgets {

struct FileDialogRequest {
  QString caption;
  /// "Machine Data (*.mdf)" style filters, ";;" between them.
  QString filter;
  QString defaultSuffix;
  QString directory;
};

/// Where the program asks for file names: the Qt file dialogs, or a test's queue of names. An
/// empty name means the user cancelled.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  /// The file must exist.
  virtual QString OpenFileName(QWidget* parent, const FileDialogRequest& request) = 0;
  /// Asks before overwriting. `selectedFilter` (may be null) gets the filter chosen.
  virtual QString SaveFileName(QWidget* parent, const FileDialogRequest& request,
                               QString* selectedFilter) = 0;
  /// A folder that exists (the request's filter and suffix are not used).
  virtual QString ExistingDirectory(QWidget* parent, const FileDialogRequest& request) = 0;
};

/// Installs the answerer (null restores the Qt dialogs) and returns the previous one.
std::shared_ptr<FileDialogs> SetFileDialogs(std::shared_ptr<FileDialogs> dialogs);
FileDialogs& CurrentFileDialogs();

}  // namespace lw::widgets
