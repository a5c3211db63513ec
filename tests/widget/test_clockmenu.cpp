// The clock menu: its items and checks as the settings have them, rebuilt on each refresh.
#include "clock/menu/u_clockmenu.h"

#include <QtTest>

#include "clock/settings/u_appinfos.h"

namespace kw {

// Builds the menu without a parent and drives it only through Refresh, checking the actions it
// returns and the checks, enabled states and owner drawing it sets.
class TestClockMenu : public QObject {
  Q_OBJECT
 private slots:
  void menuFollowsTheSettings() {
    TClockMenu menu(nullptr);
    TAppInfos a;
    a.FServer = 1;
    a.FMode = 2;
    a.FAlpha = 50;
    a.Rotate = 1;
    a.Skeleton = true;
    // Refresh returns the server actions: an "all" item first, one per name numbered from 1 in its
    // mnemonic, and an automatic item last, so three names give five actions. FServer 1 checks
    // Pallas, which sits at index 2 behind the "all" item.
    const auto servers = menu.Refresh(a, {"Diana", "Pallas", "Elmo"});
    QCOMPARE(servers.size(), size_t{5});
    QCOMPARE(servers[0]->text(), QStringLiteral("全て(&A)"));
    QCOMPARE(servers[2]->text(), QStringLiteral("Pallas(&2)"));
    QCOMPARE(servers[4]->text(), QStringLiteral("自動(&U)"));
    QCOMPARE(servers[4]->data().toInt(), 999);
    QVERIFY(servers[2]->isChecked() && !servers[0]->isChecked());
    QVERIFY(menu.mMode2->isChecked() && !menu.mMode0->isChecked());
    QVERIFY(menu.mAlpha50->isChecked());
    QVERIFY(menu.mRotateNum1->isChecked());
    QVERIFY(menu.mSkelt->isChecked() && !menu.mSkelt->isEnabled());  // greyed in the analog face
    QVERIFY(!menu.mDirectURLs->menuAction()->isEnabled());
    QVERIFY(menu.ClockPopMenu->OwnerDraw() && menu.mSelectServer->OwnerDraw());
    QCOMPARE(menu.T1->Depth(), 3);

    // Refreshed again: the server list is rebuilt, not doubled; owner drawing follows Custom.
    a.Custom = false;
    a.FServer = 99;
    // A second Refresh rebuilds the submenu instead of appending to it, so one name gives three
    // actions; FServer 99 matches no server, and the first item ends up checked.
    QCOMPARE(menu.Refresh(a, {"Diana"}).size(), size_t{3});
    QCOMPARE(menu.mSelectServer->actions().size(), 3);
    QVERIFY(menu.mSelectServer->actions()[0]->isChecked());
    QVERIFY(!menu.T1->OwnerDraw());

    // The screenshot is taken only when KRONWEL_SCREENSHOTS names a directory, so ordinary runs
    // write no files.
    if (const QByteArray dir = qgetenv("KRONWEL_SCREENSHOTS"); !dir.isEmpty()) {
      a.Custom = true;
      menu.Refresh(a, {"Diana", "Pallas", "Elmo"});
      menu.ClockPopMenu->adjustSize();
      menu.ClockPopMenu->setActiveAction(menu.mMode0);
      menu.ClockPopMenu->grab().save(QString::fromLocal8Bit(dir) + "/clockmenu.png");
    }
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestClockMenu)
#include "test_clockmenu.moc"
