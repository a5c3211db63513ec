// The land-use deadline popup: the notice drawn into its picture; it waits for the user and
// never closes by itself.
#pragma once

#include <QImage>

#include "clock/alarms/f_popupbase.h"

namespace kw {

class THousePop final : public TPopupBase {
  Q_OBJECT
 public:
  explicit THousePop(PopupEnv env, QWidget* parent = nullptr);

  // Puts the finished notice picture in and shows the popup.
  void ShowLand(const QImage& picture);
};

}  // namespace kw
