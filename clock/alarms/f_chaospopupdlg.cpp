/*
 * Builds the chaos popup on the popup base, with a one-second timer and a large, white, bold,
 * word-wrapped message label over the right part of the picture. Each ShowChaos call replaces both
 * the message and the background, then shows the popup.
 */
#include "clock/alarms/f_chaospopupdlg.h"

#include <QLabel>
#include <QPushButton>

#include "clock/settings/u_appinfos.h"

namespace kw {

// With 1000 ms steps, 30 steps give the 30 seconds; there is no alpha blending.
TChaosPop::TChaosPop(TAppInfos& settings, PopupEnv env, QWidget* parent)
    : TPopupBase({.caption = QStringLiteral("カオス進行アラーム"),
                  .clientSize = {317, 125},
                  .timerMs = 1000,
                  .fadeAt = 0,
                  .closeAt = 30,  // 30 seconds
                  .counterCap = 0,
                  .alphaBlend = false,
                  .left = &settings.ChaospopL,
                  .top = &settings.ChaospopT},
                 std::move(env), parent) {
  PopMessage = new QLabel(this);
  PopMessage->setObjectName(QStringLiteral("PopMessage"));
  // The label spans x 104 to 312, leaving the left part of the picture uncovered.
  PopMessage->setGeometry(104, 20, 209, 69);
  PopMessage->setAlignment(Qt::AlignCenter);
  PopMessage->setWordWrap(true);
  QFont font = this->font();
  font.setPixelSize(21);
  font.setBold(true);
  PopMessage->setFont(font);
  QPalette palette = PopMessage->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  PopMessage->setPalette(palette);
  LetMouseThrough(PopMessage);

  Button1->setText(QStringLiteral("了　解"));
  Button1->setGeometry(232, 96, 85, 29);
  // Button1 comes from the base and the label is created later, so raising keeps the button on
  // top.
  Button1->raise();
}

void TChaosPop::ShowChaos(const QString& message, const QImage& background) {
  // The messages break their lines with "\r\n"; a label breaks at "\n".
  QString text = message;
  // The copy is edited because message is const; "A\r\nB" becomes "A\nB".
  PopMessage->setText(text.remove(QLatin1Char('\r')));
  SetPicture(background);
  ShowPopup();
}

}  // namespace kw
