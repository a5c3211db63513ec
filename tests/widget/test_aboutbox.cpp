// The about box on the offscreen platform: the versions it tells, updating and the survey page.
#include "clock/options/f_aboutbox.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "tests/support/test_support.h"
#include "tests/support/widget_support.h"

namespace kw {

using test::Shot;

class TestAboutBox : public QObject {
  Q_OBJECT
 private slots:
  void aboutBoxTellsTheVersions() {
    test::RecordingNotifier notifier;
    test::TempDir dir;
    std::vector<std::string> opened;
    int saved = 0, restarted = 0;
    bool available = true, succeeds = true;
    const auto env = [&](TUpgradeInfo latest) {
      return AboutEnv{.fileVersion = "2.1.40.512", .latest = latest, .programFolder = dir.path(), .notifier = notifier,
                      .autoUpdateAvailable = [&] { return available; }, .autoUpdate = [&] { return succeeds; },
                      .saveSettings = [&] { ++saved; }, .restart = [&] { ++restarted; },
                      .openUrl = [&](const std::string& url) { opened.push_back(url); }};
    };
    TAboutBox box(nullptr, env({2, 1, 41, 1, 2008, 6, 19, "http://example.org/dl"}), {}, {});
    QCOMPARE(box.size(), QSize(273, 195));
    QCOMPARE(box.UpgradeInformation1->text(), QStringLiteral("新しい Kronwel が存在します！"));
    QVERIFY(box.OpenHPBtn->isVisibleTo(&box) && box.OpenHPBtn->isEnabled());
    Shot(box, "aboutbox");

    // Update now: the settings are saved first, then the clock restarts; no page is opened.
    notifier.answers = {true};
    box.OpenHPBtnClick();
    QCOMPARE(saved, 1);
    QCOMPARE(restarted, 1);
    QVERIFY(opened.empty());
    // A failed update stops there.
    succeeds = false;
    notifier.answers = {true};
    box.OpenHPBtnClick();
    QCOMPARE(restarted, 1);
    QVERIFY(opened.empty());
    // No self-update: the download page.
    available = false;
    notifier.answers = {true};
    box.OpenHPBtnClick();
    QCOMPARE(opened, std::vector<std::string>{"http://example.org/dl"});

    // The survey page comes from httpctrl.cfg; without it, an error.
    box.GotoQuestBtnClick();
    QCOMPARE(notifier.notices.back().text, std::string("アンケートページURLの取得に失敗しました。"));
    test::WriteWindowsFile(dir.File("httpctrl.cfg"), "[Quest]\nUrl=http://q/?v=$VERSION$\n");
    notifier.answers = {true};
    box.GotoQuestBtnClick();
    QCOMPARE(opened.back(), std::string("http://q/?v=2.1.40.512"));

    TAboutBox none(nullptr, env({}), {}, {});
    QCOMPARE(none.UpgradeInformation1->text(), QStringLiteral("ｱｯﾌﾟｸﾞﾚｰﾄﾞ情報が取得できませんでした"));
    QVERIFY(!none.OpenHPBtn->isVisibleTo(&none));

    // Only the first status line changes colour.
    const auto colours = [](const TAboutBox& b) {
      return std::pair{b.UpgradeInformation1->palette().color(QPalette::WindowText),
                       b.UpgradeInformation2->palette().color(QPalette::WindowText)};
    };
    QCOMPARE(colours(box), std::pair(QColor(Qt::red), QColor(Qt::red)));
    TAboutBox debug(nullptr, env({2, 1, 39, 900, 2008, 6, 19, ""}), {}, {});
    QCOMPARE(debug.UpgradeInformation1->text(), QStringLiteral("デバッグバージョン"));
    QCOMPARE(colours(debug), std::pair(QColor(Qt::blue), QColor(Qt::red)));
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestAboutBox)
#include "test_aboutbox.moc"
