/*
 * TUpDown keeps value_ within minimum..maximum. Both arrow buttons and the buddy's arrow keys go
 * through stepBy to setValue, which writes the buddy's text and emits valueChanged.
 */
#include "clock/widgets/u_updown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace kw {

TUpDown::TUpDown(QLineEdit* buddy, int minimum, int maximum, QWidget* parent)
    : QWidget(parent), buddy_(buddy), minimum_(minimum), maximum_(maximum), value_(minimum) {
  buddy_->setReadOnly(true);
  buddy_->setAlignment(Qt::AlignRight);
  buddy_->installEventFilter(this);
  auto arrow = [this](Qt::ArrowType type, int step) {
    auto* b = new QToolButton(this);
    b->setArrowType(type);
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
    // Auto-repeat makes a held button fire clicked repeatedly, one step each time.
    connect(b, &QToolButton::clicked, this, [this, step] { stepBy(step); });
    return b;
  };
  Down = arrow(Qt::LeftArrow, -1);
  Up = arrow(Qt::RightArrow, 1);
  buddy_->setText(QString::number(value_));
}

void TUpDown::setValue(int value) {
  value = std::clamp(value, minimum_, maximum_);
  buddy_->setText(QString::number(value));
  // The text is written before this check, so it always shows the clamped value; at 10 of 1..10,
  // stepBy(1) clamps to 10 and emits nothing.
  if (value == value_) return;
  value_ = value;
  emit valueChanged(value_);
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
  // Arrow keys are consumed only while enabled; other keys reach the read-only buddy.
  if (watched == buddy_ && event->type() == QEvent::KeyPress && isEnabled()) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Up:
      case Qt::Key_Right:
        stepBy(1);
        return true;
      case Qt::Key_Down:
      case Qt::Key_Left:
        stepBy(-1);
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TUpDown::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A width of 41 gives Down 20 pixels and Up 21.
  const int half = width() / 2;
  Down->setGeometry(0, 0, half, height());
  Up->setGeometry(half, 0, width() - half, height());
}

}  // namespace kw
