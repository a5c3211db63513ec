// The chaos popup: the chaos slot's picture and message, closing itself after 30 seconds.
#pragma once

#include <QImage>

#include "clock/alarms/f_popupbase.h"

namespace kw {

struct TAppInfos;

class TChaosPop final : public TPopupBase {
  Q_OBJECT
 public:
  TChaosPop(TAppInfos& settings, PopupEnv env, QWidget* parent = nullptr);

  // Sets the message and the background (also on a visible popup) and shows the popup.
  void ShowChaos(const QString& message, const QImage& background);

  QLabel* PopMessage = nullptr;
};

}  // namespace kw
