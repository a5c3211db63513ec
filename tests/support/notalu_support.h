// What the tests of the memo pad's windows share: a program folder of its own for each test, a
// clock, and the memo pad opened with its questions answered from a script.
#pragma once

#include <QString>
#include <QtTest>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/clock.h"
#include "memo/f_notalu.h"
#include "memo/u_memofile.h"
#include "tests/support/test_support.h"

namespace kw::test {

class NotaluFixture {
 protected:
  std::unique_ptr<TempDir> dir_;
  ManualClock clock_{At(2026, 3, 4, 9, 5, 3)};
  RecordingNotifier notifier_;
  std::vector<QString> questions_;
  std::vector<QMessageBox::Icon> questionIcons_;
  std::deque<bool> answers_;  // for askYesNo; No once they run out

  std::string Ntm() const { return dir_->File("kronwel.ntm"); }
  std::string Ini() const { return dir_->File("kronwel.ini"); }

  void WriteMemos(const std::vector<ANotalu>& memos) {
    QVERIFY(SaveMemos(Ntm(), memos, [] { return uint8_t{0x5A}; }));
  }
  std::unique_ptr<TNotaluForm> Open() {
    auto form = std::make_unique<TNotaluForm>(dir_->path(), clock_, nullptr, &notifier_);
    form->askYesNo = [this](const QString& text, QMessageBox::Icon icon) {
      questions_.push_back(text);
      questionIcons_.push_back(icon);
      if (answers_.empty()) return false;
      const bool yes = answers_.front();
      answers_.pop_front();
      return yes;
    };
    form->inputBox = [](const QString&, const QString&, QString&) {
      qFatal("unexpected input box");
      return false;
    };
    form->askSaveFailure = [](const QString&) {
      qFatal("unexpected save failure");
      return 2;
    };
    return form;
  }
  std::unique_ptr<TNotaluForm> Shown() {
    auto form = Open();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) qFatal("window not exposed");
    return form;
  }

  // Before each test: a fresh folder, nothing told or asked, no answers.
  void SetUpNotalu() {
    dir_ = std::make_unique<TempDir>();
    notifier_.notices.clear();
    questions_.clear();
    questionIcons_.clear();
    answers_.clear();
  }
  void TearDownNotalu() { dir_.reset(); }
};

}  // namespace kw::test
