/*
 * Two editable combo boxes for provider and domain sit in a form, and each forwards its edit-text
 * changes as the changed signal. Fill replaces each box's items and sets its edit text. The text
 * getters trim whitespace, so Complete treats a box holding only spaces as empty. StartingChoice
 * asks discovery::ProviderDomainChoices for the names, with the Lanman provider name as the
 * default.
 */
#include "gui/window/machines/ProviderDomainBoxes.h"

#include <QFormLayout>

#include "adminlib/NetConnections.h"

namespace lw::app::ui {

ProviderDomainBoxes::ProviderDomainBoxes(QWidget* parent) : QWidget(parent) {
  auto* form = new QFormLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  provider_ = new QComboBox(this);
  domain_ = new QComboBox(this);
  provider_->setObjectName(QStringLiteral("cbProvider"));
  domain_->setObjectName(QStringLiteral("cbDomain"));
  for (QComboBox* box : {provider_, domain_}) {
    box->setEditable(true);
    // NoInsert: typed text is never added to the list; it is read only as the current text.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(24);
    // editTextChanged also fires while Fill sets the text, so listeners re-check their state after
    // each fill.
    connect(box, &QComboBox::editTextChanged, this, &ProviderDomainBoxes::changed);
  }
  form->addRow(QStringLiteral("&Provider"), provider_);
  form->addRow(QStringLiteral("&Domain/Workgroup"), domain_);
}

void ProviderDomainBoxes::Fill(const discovery::ProviderDomainChoice& choice) {
  const auto fill = [](QComboBox* box, const std::vector<std::string>& names,
                       const std::string& text) {
    box->clear();
    for (const std::string& name : names)
      box->addItem(QString::fromStdString(name));
    // The edit text is set after the items, so the given text replaces whatever item the box
    // showed after addItem.
    box->setEditText(QString::fromStdString(text));
  };
  fill(provider_, choice.providers, choice.provider);
  fill(domain_, choice.domains, choice.domain);
}

std::string ProviderDomainBoxes::providerText() const {
  return provider_->currentText().trimmed().toStdString();
}

std::string ProviderDomainBoxes::domainText() const {
  return domain_->currentText().trimmed().toStdString();
}

discovery::ProviderDomainChoice StartingChoice(platform::Platform& platform,
                                               const discovery::MachineTable& table,
                                               std::optional<std::int32_t> current) {
  return discovery::ProviderDomainChoices(table, current,
                                          adminlib::GetLanmanProviderName(platform));
}

}  // namespace lw::app::ui
