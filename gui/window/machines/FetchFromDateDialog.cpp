/*
 * Builds the scan-date question of the Custom fetch and update: a label, a calendar date edit and
 * OK/Cancel buttons. The date edit opens 30 days before the `today` given and cannot go past it.
 * Days turns the chosen date and `today` into a day count through discovery::DaysBefore. The
 * caller runs the dialog and reads Days only after it is accepted.
 */
#include "gui/window/machines/FetchFromDateDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "discovery/tools/ToolLists.h"

namespace lw::app::ui {

FetchFromDateDialog::FetchFromDateDialog(bool update, QDate today, QWidget* parent)
    : QDialog(parent), today_(today) {
  setObjectName(QStringLiteral("TMachineFetchFromDateForm"));
  setWindowTitle(update ? QStringLiteral("Update with Scan Dates")
                        : QStringLiteral("Fetch with Scan Dates"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Scan Dates earlier than:"), this));
  date_ = new QDateEdit(this);
  date_->setCalendarPopup(true);
  // The shown format follows the user's locale long date format.
  date_->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
  // Capping at today keeps the chosen date from lying in the future.
  date_->setMaximumDate(today_);
  // The default choice is 30 days back from today.
  date_->setDate(today_.addDays(-30));
  layout->addWidget(date_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

int FetchFromDateDialog::Days() const {
  // Day numbers from any fixed origin serve: only their difference counts.
  return discovery::DaysBefore(static_cast<double>(date_->date().toJulianDay()),
                               static_cast<double>(today_.toJulianDay()));
}

}  // namespace lw::app::ui
