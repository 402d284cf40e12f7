/*
 * Creates the domain, user-name and password boxes shared by the credential dialogs. Each box is a
 * child of the given parent, with an object name, a 150-character limit on domain and user name,
 * and a masked password. The domain is upper-cased as the user types.
 */
#include "gui/window/dialogs/CredentialEdits.h"

#include "engine/credentials/AltCredentialRules.h"

namespace lw::app::ui {

CredentialEdits MakeCredentialEdits(QWidget* parent) {
  CredentialEdits edits{new QLineEdit(parent), new QLineEdit(parent), new QLineEdit(parent)};
  edits.domain->setObjectName(QStringLiteral("edDomain"));
  edits.domain->setMaxLength(150);
  edits.userName->setObjectName(QStringLiteral("edUserName"));
  edits.userName->setMaxLength(150);
  edits.password->setObjectName(QStringLiteral("edPassword"));
  edits.password->setEchoMode(QLineEdit::Password);
  // Domains are kept in upper case, as typed.
  QLineEdit* domain = edits.domain;
  // textEdited fires only on user input, so the setText below does not trigger it again; the
  // cursor is put back because setText moves it to the end.
  QObject::connect(domain, &QLineEdit::textEdited, domain, [domain](const QString& text) {
    const QString upper = QString::fromStdString(engine::UpperCaseDomain(text.toStdString()));
    if (upper == text) return;
    const int at = domain->cursorPosition();
    domain->setText(upper);
    domain->setCursorPosition(at);
  });
  return edits;
}

}  // namespace lw::app::ui
