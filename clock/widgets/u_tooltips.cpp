#include "clock/widgets/u_tooltips.h"

#include <QApplication>
#include <QEvent>
#include <QProxyStyle>
#include <QWidget>

#include "common/tick_path.h"

namespace kw {
namespace {

// The style in use, with no wait before a tooltip shows.
class ToolTipStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == QStyle::SH_ToolTip_WakeUpDelay) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// Gives every control that has not chosen its own the same showing time, just before its
// tooltip shows.
class ToolTipDuration final : public QObject {
 public:
  using QObject::QObject;
  KW_TICK_PATH bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ToolTip)
      if (auto* w = qobject_cast<QWidget*>(watched); w && w->toolTipDuration() < 0) w->setToolTipDuration(kToolTipShowMs);
    return false;
  }
};

}  // namespace

void InstallToolTipTiming(QApplication& app) {
  app.setStyle(new ToolTipStyle);
  app.installEventFilter(new ToolTipDuration(&app));
}

}  // namespace kw
