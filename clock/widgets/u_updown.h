// A horizontal up-down beside a read-only edit that shows its position, as a Windows edit and
// its buddy up-down: the left arrow steps down, the right one up, and so do the arrow keys
// while the edit has the focus.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace kw {

class TUpDown final : public QWidget {
  Q_OBJECT
 public:
  // The buddy edit is made read-only and shows the position.
  TUpDown(QLineEdit* buddy, int minimum, int maximum, QWidget* parent);

  int value() const { return value_; }
  // Clamped to the range; valueChanged follows when the position changed.
  void setValue(int value);
  void stepBy(int steps) { setValue(value_ + steps); }

  QToolButton* Down = nullptr;
  QToolButton* Up = nullptr;

 signals:
  void valueChanged(int value);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit* buddy_;
  int minimum_, maximum_, value_;
};

}  // namespace kw
