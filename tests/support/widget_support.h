// Helpers for the widget tests: clicks as a user makes them, screenshots on request, and
// driving a modal dialog from inside its exec().
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>
#include <memory>

namespace kw::test {

// A left click in the middle of the widget.
inline void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
// A check box is clicked on its box.
inline void Click(QCheckBox* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

// Saves the widget as <name>.png into the folder KRONWEL_SCREENSHOTS names, if it is set.
inline void Shot(QWidget& w, const char* name) {
  if (const QByteArray dir = qgetenv("KRONWEL_SCREENSHOTS"); !dir.isEmpty())
    w.grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

// Acts on the next modal dialog of type T as soon as it shows (the act must close it). When
// none opens within two seconds, whatever modal widget there is gets closed and a warning
// tells why the test then fails.
template <class T>
void WhenOpen(std::function<void(T&)> act) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, act, tries] {
    if (auto* d = dynamic_cast<T*>(QApplication::activeModalWidget()); d && d->isVisible()) {
      poll->stop();
      poll->deleteLater();
      act(*d);
    } else if (++*tries > 400) {
      poll->stop();
      poll->deleteLater();
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
      qWarning("the expected dialog did not open");
    }
  });
  poll->start();
}

}  // namespace kw::test
