/*
 * Builds the land-use deadline popup on the popup base, with no saved position. ShowLand takes a
 * finished picture and shows it.
 */
#include "clock/alarms/f_housepopupdlg.h"

#include <QPushButton>

namespace kw {

// Null left and top tie this popup to no position settings, unlike the other popups; at 200 ms per
// step, 150 steps are the commented 30 seconds.
THousePop::THousePop(PopupEnv env, QWidget* parent)
    : TPopupBase({.caption = QStringLiteral("土地利用有効期限アラーム"),
                  .clientSize = {315, 125},
                  .timerMs = 200,
                  .fadeAt = 150,  // 30 seconds
                  .closeAt = 0,
                  .counterCap = 300,
                  .alphaBlend = true,
                  .left = nullptr,
                  .top = nullptr},
                 std::move(env), parent) {
  Button1->setText(QStringLiteral("了　解"));
  Button1->setGeometry(248, 100, 67, 25);
}

void THousePop::ShowLand(const QImage& picture) {
  SetPicture(picture);
  ShowPopup();
}

}  // namespace kw
