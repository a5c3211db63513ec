// The web-page and radio submenus: built from the lists, their items, and what they open.
#include "clock/window/u_onlinemenus.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

#include "clock/online/u_orvradisensor.h"
#include "common/clock.h"
#include "tests/support/peers.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

// "caption [disabled]" per item, sub-menus with their items indented.
QStringList Tree(const QMenu& menu, const QString& indent = {}) {
  // Walks the menu depth-first: each action gives one line, a separator shows as "---", and a
  // sub-menu's items follow its own line indented two more spaces, so one comparison checks both
  // order and nesting.
  QStringList out;
  for (QAction* a : menu.actions()) {
    QString line = indent + (a->isSeparator() ? QStringLiteral("---") : a->text());
    if (!a->isEnabled()) line += QStringLiteral(" [disabled]");
    out << line;
    if (QMenu* sub = a->menu()) out << Tree(*sub, indent + QStringLiteral("  "));
  }
  return out;
}

}  // namespace

// Every slot starts from init(), which gives it a fresh temporary folder and an emptied log, so no
// list file or log line carries over from one test to the next.
class TestOnlineMenus : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempDir> dir_;
  test::MemoryLog log_;

  // Writes with Windows line endings to the same urllist.cfg path that Build reads, so a test
  // changes the list only through this call.
  void WriteUrlList(const char* text) { test::WriteWindowsFile(dir_->File("urllist.cfg"), text); }
  // Passes on what BuildDirectURLMenu returns: true when the list gave items, false for a list
  // with none or a missing file. The click handler records each triggered action's objectName, and
  // drops it when no list is given.
  bool Build(QMenu& menu, std::vector<TDirectURLList>& entries, QStringList* clicked = nullptr) {
    return BuildDirectURLMenu(menu, entries, dir_->File("urllist.cfg"), log_,
                              [clicked](QAction* a) { if (clicked) *clicked << a->objectName(); });
  }

 private slots:
  void initTestCase() { test::QuietOffscreenWarnings(); }
  void init() {
    dir_ = std::make_unique<test::TempDir>();
    log_.lines.clear();
  }

  // Level 0 is a root item, level 1 a sub-menu, and level 2 an item inside the most recent
  // sub-menu; "-" as a caption gives a separator. Quests lands under "Nothing inside", the
  // sub-menu named Empty, while "攻略 情報" gets no item and shows disabled.
  void directUrlTree() {
    WriteUrlList(
        "2,x,Orphan,https://example.org/orphan\n"   // before any sub-menu: nowhere
        "0,x,\"公式 サイト\",https://example.org/\n"
        "1,x,\"Early page\",https://example.org/e\n"   // a page of level 1: nowhere
        "0,x,-,https://example.org/\n"
        "1,Guides,\"攻略 情報\"\n"
        "1,Empty,\"Nothing inside\"\n"
        "2,x,Quests,https://example.org/q\n"
        "0,x,Two words,https://example.org/\n"     // unquoted blank: ignored
        "1,Guides2,Tools\n"
        "2,x,Calc,https://example.org/c\n");
    QMenu menu;
    std::vector<TDirectURLList> entries;
    QStringList clicked;
    QVERIFY(Build(menu, entries, &clicked));
    QVERIFY(menu.menuAction()->isEnabled());
    QCOMPARE(Tree(menu), QStringList({"公式 サイト", "---", "攻略 情報 [disabled]", "Nothing inside",
                                      "  Quests", "Tools", "  Calc"}));
    QCOMPARE(entries.size(), size_t(9));  // every line of 3 or 4 fields, placed or not
    // Names are "DirectURL" plus the entry's index, so with the orphan as entry 0, the first menu
    // item "公式 サイト" carries DirectURL1, which is what the click below records.
    QCOMPARE(entries[6].Name, std::string("DirectURL6"));
    QVERIFY(log_.Contains(":Initialize DirectURL...\r"));
    QVERIFY(log_.Contains(":Add Item to Root=公式 サイト\r"));
    QVERIFY(log_.Contains(":Add Parent to Root=攻略 情報\r"));
    QVERIFY(log_.Contains(":Add Item to Empty=Quests\r"));
    QCOMPARE(log_.lines.back(), std::string(":Initialize DirectURL...Done\r"));

    // A click reaches the handler with the item's name; the rebuild starts from scratch.
    menu.actions()[0]->trigger();
    QCOMPARE(clicked, QStringList({"DirectURL1"}));
    // A list holding only a comment line gives no entries, so the rebuild leaves no actions,
    // empties the vector and disables the menu's own action.
    WriteUrlList("# nothing\n");
    QVERIFY(!Build(menu, entries));
    QVERIFY(menu.actions().isEmpty());
    QVERIFY(!menu.menuAction()->isEnabled());
    QVERIFY(entries.empty());
    // A missing file is refused the same way as an empty list.
    QVERIFY(QFile::remove(QString::fromStdString(dir_->File("urllist.cfg"))));
    QVERIFY(!Build(menu, entries));
  }

  // OpenDirectURL looks the entry up by name, so "Unknown" opens nothing. Only the https address
  // reaches the opener; the file path and the program path are logged as refused.
  void openDirectUrlOnlyForWebAddresses() {
    const std::vector<TDirectURLList> entries = {
        {"0", "DirectURL0", "Web", "https://example.org/a"},
        {"0", "DirectURL1", "Local", "file:///etc/passwd"},
        {"0", "DirectURL2", "Empty", ""},
        {"0", "DirectURL3", "Program", "/usr/bin/xterm"},
    };
    test::RecordingUrlOpener opener;
    for (const char* name : {"DirectURL0", "DirectURL1", "DirectURL2", "DirectURL3", "Unknown"})
      OpenDirectURL(entries, QString::fromLatin1(name), opener, log_);
    QCOMPARE(opener.opened, std::vector<std::string>({"https://example.org/a"}));
    QVERIFY(log_.Contains(">Not opened, not a web address: file:///etc/passwd\r"));
    QVERIFY(log_.Contains(">Not opened, not a web address: /usr/bin/xterm\r"));
  }

  void radioMenu() {
    test::NginxPeer web;
    QVERIFY2(web.ok(), web.ErrorLog().c_str());
    // The page holds three bold names, but the menu below lists only Morning and Night for each
    // station.
    web.Put("/a.html", "<b>Morning</b><b>Secret</b> OFFRECO<b>Night</b>");
    // Both stations read the same page, and B's station address is not a web address, which the
    // click checks below rely on.
    test::WriteWindowsFile(dir_->File("mrlist.cfg"),
                           "[OrvRadiSensor]\nStationNum=2\n[Server1]\nStationName=A\nStationURL=https://a.example/listen\n"
                           "ProcURL=" + web.url("/a.html") + "\nProcNameKey=<b>\n"
                           "[Server2]\nStationName=B\nStationURL=javascript:alert(1)\nProcURL=" + web.url("/a.html") +
                           "\nProcNameKey=<b>\n");
    // The clock moves only through AdvanceMs, so the one-minute reuse of fetched pages is
    // controlled by the test.
    ManualClock clock(test::At(2026, 12, 11, 21, 0));
    TOrvRadi radi(dir_->path(), clock, &log_);
    test::RecordingTray tray;
    std::vector<int> slept;
    QStringList clicked;
    // sleepMs and onItem record instead of acting, so the 2000 ms pause and the clicks can be
    // checked without waiting.
    RadioMenuEnv env{.log = log_, .tray = tray, .globalBalloon = true,
                     .sleepMs = [&](int ms) { slept.push_back(ms); },
                     .onItem = [&](QAction* a) { clicked << a->text(); }};
    QMenu menu;

    // Off: hidden, nothing fetched.
    UpdateRadioMenu(menu, &radi, false, env);
    QVERIFY(!menu.menuAction()->isVisible());
    QVERIFY(web.AccessLines().empty());

    UpdateRadioMenu(menu, &radi, true, env);
    QVERIFY(menu.menuAction()->isVisible());
    QVERIFY(menu.menuAction()->isEnabled());
    // Items are "(station) programme" for each station in list order; each item's status tip holds
    // its station's address.
    QCOMPARE(Tree(menu), QStringList({"(A) Morning", "(A) Night", "(B) Morning", "(B) Night"}));
    QCOMPARE(menu.actions()[0]->statusTip(), QStringLiteral("https://a.example/listen"));
    const std::string announced = "(A) Morning 放送中\r\n(A) Night 放送中\r\n(B) Morning 放送中\r\n(B) Night 放送中\r\n";
    QVERIFY(log_.Contains(":OrvRadi Sensor > " + announced + "\r"));
    QCOMPARE(tray.balloons.size(), size_t(1));
    QCOMPARE(tray.balloons[0].title, std::string("Orvラジ情報"));
    QCOMPARE(tray.balloons[0].text, announced + "\r\n「放送中のOrvラジ」メニューから直行できます");
    QCOMPARE(tray.balloons[0].kind, BalloonKind::Information);
    // One pause of 2000 ms goes with the one balloon, and the waiting announcement is cleared once
    // it has been shown.
    QCOMPARE(slept, std::vector<int>({2000}));
    QVERIFY(!radi.AnnounceWaiting);

    // Again within the minute: the same items, one request per station in all, no balloon.
    UpdateRadioMenu(menu, &radi, true, env);
    QCOMPARE(menu.actions().size(), 4);
    QTRY_COMPARE(int(web.AccessLines().size()), 2);  // nginx logs a request once it has answered
    QCOMPARE(tray.balloons.size(), size_t(1));

    // Items open their station's page, web addresses only.
    test::RecordingUrlOpener opener;
    menu.actions()[0]->trigger();
    QCOMPARE(clicked, QStringList({"(A) Morning"}));
    OpenRadioURL(*menu.actions()[0], opener, log_);
    // The third item belongs to station B, whose address is not a web address, so only A's address
    // is opened.
    OpenRadioURL(*menu.actions()[2], opener, log_);
    QCOMPARE(opener.opened, std::vector<std::string>({"https://a.example/listen"}));

    // Without balloons the announcement is only logged.
    env.globalBalloon = false;
    web.Put("/a.html", "<b>News</b>");
    // 61 s moves past the minute, so the pages are fetched again and the new name replaces both
    // stations' items.
    clock.AdvanceMs(61000);
    UpdateRadioMenu(menu, &radi, true, env);
    QCOMPARE(tray.balloons.size(), size_t(1));
    QVERIFY(log_.Contains(":OrvRadi Sensor > (A) News 放送中\r\n(B) News 放送中\r\n\r"));
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestOnlineMenus)
#include "test_onlinemenus.moc"
