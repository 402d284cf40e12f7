#include "app/ui/RunStatusView.h"

#include "app/ui/StatusBars.h"

namespace lw::app::ui {

void RunStatusView::RunStarted(std::string_view, bool, int) {
  status_.ResetProgress(true);
  if (stateChanged_) stateChanged_();
}

void RunStatusView::StatusPane(std::string_view text) {
  status_.message()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void RunStatusView::Progress(int percent) {
  status_.progress()->setValue(percent);
}

void RunStatusView::RunEnded() {
  status_.ResetProgress(false);
  status_.message()->setText({});
  if (stateChanged_) stateChanged_();
}

}  // namespace lw::app::ui
