/*
 * Answers file name requests through an installed FileDialogs or, when none is installed, through
 * a Qt implementation created on first use that runs one modal QFileDialog per call.
 * SetFileDialogs swaps the process-wide answerer and returns the old one, so a test can install
 * its own and put the previous one back. CurrentFileDialogs fills an empty slot before answering.
 */
#include "gui/widgets/FileDialogs.h"

#include <QFileDialog>

namespace lw::widgets {
namespace {

class QtFileDialogs : public FileDialogs {
 public:
  QString OpenFileName(QWidget* parent, const FileDialogRequest& request) override {
    QFileDialog dialog(parent, request.caption, request.directory, request.filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // value(0) gives an empty QString when nothing is selected, so an accepted dialog with no
    // selection reads the same as a cancel.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  }
  QString SaveFileName(QWidget* parent, const FileDialogRequest& request,
                       QString* selectedFilter) override {
    QFileDialog dialog(parent, request.caption, request.directory, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted) return {};
    // The filter is written only on acceptance; after a cancel the caller's string is left as it
    // was.
    if (selectedFilter) *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().value(0);
  }
  QString ExistingDirectory(QWidget* parent, const FileDialogRequest& request) override {
    return QFileDialog::getExistingDirectory(parent, request.caption, request.directory);
  }
};

std::shared_ptr<FileDialogs>& Installed() {
  static std::shared_ptr<FileDialogs> installed;
  return installed;
}

}  // namespace

std::shared_ptr<FileDialogs> SetFileDialogs(std::shared_ptr<FileDialogs> dialogs) {
  std::shared_ptr<FileDialogs> previous = std::move(Installed());
  Installed() = std::move(dialogs);
  return previous;
}

FileDialogs& CurrentFileDialogs() {
  // An empty slot, including one emptied by SetFileDialogs(nullptr), gets a fresh Qt answerer
  // here.
  if (!Installed()) Installed() = std::make_shared<QtFileDialogs>();
  return *Installed();
}

}  // namespace lw::widgets
