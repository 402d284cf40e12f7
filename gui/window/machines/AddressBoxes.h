#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QWidget>
#include <array>
#include <string>

namespace lw::app::ui {

/// An IPv4 address typed into four boxes of at most three digits; "." moves to the next box.
class AddressBoxes : public QWidget {
  Q_OBJECT

 public:
  explicit AddressBoxes(QWidget* parent = nullptr);

  /// "%d.%d.%d.%d" of the boxes (an empty box counts 0).
  std::string Text() const;
  /// At least one box holds a non-zero value.
  bool AnyNonZero() const;
  void Reset();
  void SetText(const std::string& dotted);
  QLineEdit* box(int index) const { return boxes_[static_cast<std::size_t>(index)]; }

 signals:
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::array<QLineEdit*, 4> boxes_{};
};

/// The "IP Range" group: a "From:" and a "To:" address.
class AddressRangeGroup : public QGroupBox {
  Q_OBJECT

 public:
  explicit AddressRangeGroup(QWidget* parent = nullptr);
  AddressBoxes* from() const { return from_; }
  AddressBoxes* to() const { return to_; }

 private:
  AddressBoxes* from_;
  AddressBoxes* to_;
};

}  // namespace lw::app::ui
