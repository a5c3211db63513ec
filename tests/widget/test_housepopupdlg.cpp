// The land-use deadline popup on the offscreen platform: the notice it shows.
#include "clock/alarms/f_housepopupdlg.h"

#include <QPushButton>
#include <QtTest>
#include <vector>

#include "clock/alarms/u_alarmcheck.h"
#include "clock/face/u_facefonts.h"
#include "tests/support/popup_support.h"
#include "tests/support/test_support.h"
#include "tests/support/widget_support.h"

namespace kw {

using test::Shot;

class TestHousePopupDlg : public QObject, test::PopupFixture {
  Q_OBJECT

 private slots:
  void initTestCase() {
    test::QuietOffscreenWarnings();
    InstallFaceFontSubstitutions();
  }
  void init() { ResetPopupEnv(); }

  // Three lands with limit dates 46000, 46002 and 46007 are made into notice lines counted from
  // day 46000, then rendered as a picture that ShowLand puts in the popup.
  void landPopupShowsTheNotice() {
    std::vector<HList> lands(3);
    lands[0].Caption = "風車の丘", lands[0].LimitDate = 46000;
    lands[1].Caption = "湖畔の家", lands[1].LimitDate = 46002;
    lands[2].Caption = "市場の角", lands[2].LimitDate = 46007;
    THousePop pop(Env());
    QCOMPARE(pop.size(), QSize(315, 125));
    pop.ShowLand(LandNoticePicture(LandNoticeLines(lands, 46000)));
    // The button sits flush with the bottom-right corner: 248 + 67 = 315 wide and 100 + 25 = 125
    // high, matching the dialog size checked before showing.
    QCOMPARE(pop.Button1->geometry(), QRect(248, 100, 67, 25));
    Shot(pop, "housepopup");
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestHousePopupDlg)
#include "test_housepopupdlg.moc"
