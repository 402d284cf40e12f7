#pragma once

#include <QLineEdit>
#include <QWidget>

namespace lw::app::ui {

/// The domain, user name and password boxes every credential dialog asks with.
struct CredentialEdits {
  QLineEdit* domain;
  QLineEdit* userName;
  QLineEdit* password;
};

/// The three boxes, children of `parent`: the names tests find them by, the stored lengths, a
/// hidden password, and a domain kept in upper case as it is typed.
CredentialEdits MakeCredentialEdits(QWidget* parent);

}  // namespace lw::app::ui
