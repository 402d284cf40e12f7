#pragma once

#include <QComboBox>
#include <QWidget>

#include "discovery/tools/ToolLists.h"
#include "platform/Platform.h"

namespace lw::app::ui {

/// The "Provider" and "Domain/Workgroup" boxes of the scan and add dialogs: editable, listing the
/// table's providers and domains.
class ProviderDomainBoxes : public QWidget {
  Q_OBJECT

 public:
  explicit ProviderDomainBoxes(QWidget* parent = nullptr);

  void Fill(const discovery::ProviderDomainChoice& choice);
  QComboBox* provider() const { return provider_; }
  QComboBox* domain() const { return domain_; }
  std::string providerText() const;
  std::string domainText() const;
  bool Complete() const { return !providerText().empty() && !domainText().empty(); }

 signals:
  void changed();

 private:
  QComboBox* provider_;
  QComboBox* domain_;
};

/// The choice a dialog starts with: the table's names and the first selected record's, with the
/// network's own provider as the default.
discovery::ProviderDomainChoice StartingChoice(platform::Platform& platform,
                                               const discovery::MachineTable& table,
                                               std::optional<std::int32_t> current);

}  // namespace lw::app::ui
