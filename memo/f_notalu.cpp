/*
 * A memo window: a list of memo titles beside an editor for the selected memo's body. Memos is the
 * data and the list mirrors it row for row. editRow_ is the memo shown in the editor, and the
 * editor's text goes back into Memos only through NotaluEditExit, so every step that changes the
 * shown memo, reorders memos or saves calls that first. syncing_ is raised around changes the code
 * makes to the list, so ListSelectionChanged reacts only to the user. Settings come from
 * kronwel.ini, Timer1 fades the window while it is inactive, and closing saves the settings and
 * the memo file.
 */
#include "memo/f_notalu.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "common/ini_file.h"
#include "common/program_folder.h"
#include "memo/f_textfinddlg.h"
#include "platform/qt_text.h"
#include "platform/user_notifier.h"

namespace kw {
namespace {

// The kronwel.ini section that LoadSettings and SaveSettings share.
constexpr char kSection[] = "Notalu";
// Opacities on a 0 to 255 scale; setWindowOpacity gets them divided by 255.
constexpr int kShownAlpha = 250;
constexpr int kFadedAlpha = 120;
constexpr int kFadeStep = 10;
// Ticks of Timer1 the window stays fully shown after it stopped being active.
constexpr int kFadeDelayTicks = 10;
constexpr int kListWidth = 161;
constexpr int kRowHeight = 15;

// The default title in the new-memo box, also used when the user clears the title.
const QString kNewTitle = QStringLiteral("(新規ﾒﾓ)");

// The Windows Japanese Gothics; on Linux their places are taken by the IPA Gothics that
// Debian ships (IPAGothic fixed-pitch, IPAPGothic proportional).
void SubstituteWindowsFonts() {
  // A function-local static runs its initialiser once per process, so a second form adds no second
  // substitution.
  static const bool done = [] {
    QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"));
    return true;
  }();
  (void)done;
}

QFont PixelFont(const QString& family, int px, bool fixedPitch = false) {
  QFont font(family);
  font.setPixelSize(px);
  if (fixedPitch) {
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
  }
  return font;
}

// Every row of the title list has the same fixed height, whatever the font asks for.
class FixedRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Keeps the width the style computes and replaces only the height with kRowHeight (15 px).
    return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
  }
};

// Memo texts keep the Windows "\r\n"; the editor works with "\n".
QString BodyToEditor(const std::string& body) { return QtLineEnds(body); }
std::string EditorToBody(QString text) {
  // For example "a\nb" is stored as "a\r\nb".
  text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return S(text);
}

// Upper case letter by letter, so that positions in the result are positions in the text.
QString UpperKeepingPositions(QString text) {
  // A character is changed only when its upper case needs the same number of UTF-16 units. The
  // length therefore never changes, and an index found in the result is an index in the original
  // text.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, text.at(i + 1)));
      if (QChar::requiresSurrogates(upper)) {
        text[i] = QChar(QChar::highSurrogate(upper));
        text[i + 1] = QChar(QChar::lowSurrogate(upper));
      }
      ++i;
    } else {
      const char32_t upper = QChar::toUpper(c.unicode());
      if (!QChar::requiresSurrogates(upper)) text[i] = QChar(static_cast<char16_t>(upper));
    }
  }
  return text;
}

class ScopedFlag {
 public:
  // Raises the flag and restores its previous value on scope exit, so a nested use inside an
  // already raised block leaves it raised until the outer block ends.
  explicit ScopedFlag(bool& flag) : flag_(flag), old_(std::exchange(flag, true)) {}
  ~ScopedFlag() { flag_ = old_; }

 private:
  bool& flag_;
  bool old_;
};

}  // namespace

// The order matters: BuildMenus creates FadeSW and NoAlwaysTop, which LoadSettings reads. The
// memos are loaded and listed before LoadSettings selects the saved memo number. The timer starts
// last.
TNotaluForm::TNotaluForm(std::string programFolder, const Clock& clock, QWidget* parent,
                         UserNotifier* notifier)
    : QMainWindow(parent), programFolder_(std::move(programFolder)), clock_(clock) {
  SubstituteWindowsFonts();
  setObjectName(QStringLiteral("Notalu"));
  setWindowTitle(QStringLiteral("Notalu"));
  setFont(PixelFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
  resize(400, 240);
  setWindowOpacity(alpha_ / 255.0);

  // The rest of the form asks its questions and tests activity only through these callable
  // members, never by opening dialogs itself.
  isActive = [this] {
    return isActiveWindow() && QGuiApplication::applicationState() == Qt::ApplicationActive;
  };
  // The boxes speak Japanese whether or not Qt's own translations are loaded.
  inputBox = [this](const QString& caption, const QString& prompt, QString& text) {
    QInputDialog box(this);
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(text);
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QStringLiteral("キャンセル"));
    if (box.exec() != QDialog::Accepted) return false;
    text = box.textValue();
    return true;
  };
  askYesNo = [this](const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, windowTitle(), text,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
  };
  // Returns 0 for retry, and also when the box is closed without a button. Returns 1 to save
  // elsewhere and 2 to give up. SaveMemoFile switches on these numbers.
  askSaveFailure = [this](const QString& error) {
    QMessageBox box(QMessageBox::Critical, windowTitle(),
                    QStringLiteral("メモを保存できませんでした。\n") + error, QMessageBox::NoButton,
                    this);
    box.setTextFormat(Qt::PlainText);
    QPushButton* retry = box.addButton(QStringLiteral("もう一度"), QMessageBox::AcceptRole);
    QPushButton* saveAs =
        box.addButton(QStringLiteral("別の場所に保存..."), QMessageBox::ActionRole);
    QPushButton* discard =
        box.addButton(QStringLiteral("保存せずに終了"), QMessageBox::DestructiveRole);
    box.setDefaultButton(retry);
    box.exec();
    if (box.clickedButton() == saveAs) return 1;
    if (box.clickedButton() == discard) return 2;
    return 0;
  };
  askSaveAsPath = [this] {
    return QFileDialog::getSaveFileName(this, QStringLiteral("メモを別の場所に保存"),
                                        QDir::home().filePath(QStringLiteral("kronwel.ntm")),
                                        QStringLiteral("Notaluのメモ (*.ntm);;すべてのファイル (*)"));
  };

  NotaluList = new QListWidget;
  NotaluList->setObjectName(QStringLiteral("NotaluList"));
  NotaluList->setMinimumSize(30, 30);
  NotaluList->setFont(PixelFont(QStringLiteral("ＭＳ Ｐゴシック"), 13));
  // Parenting the delegate to the list deletes it with the list.
  NotaluList->setItemDelegate(new FixedRowDelegate(NotaluList));
  NotaluList->setUniformItemSizes(true);
  NotaluList->setSelectionMode(QAbstractItemView::SingleSelection);
  NotaluList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette listColors = NotaluList->palette();
  listColors.setColor(QPalette::Base, QColor(192, 220, 192));
  NotaluList->setPalette(listColors);
  NotaluList->setContextMenuPolicy(Qt::CustomContextMenu);

  NotaluEdit = new QPlainTextEdit;
  NotaluEdit->setObjectName(QStringLiteral("NotaluEdit"));
  NotaluEdit->setFont(PixelFont(QStringLiteral("ＭＳ ゴシック"), 12, true));
  NotaluEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  NotaluEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  NotaluEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  NotaluEdit->setTabChangesFocus(false);
  // A tab stop every 8 widths of a space in the editor's fixed-pitch font.
  NotaluEdit->setTabStopDistance(8 * QFontMetricsF(NotaluEdit->font()).horizontalAdvance(' '));
  // The editor stays disabled until NotaluSelect shows a memo.
  NotaluEdit->setEnabled(false);

  Splitter = new QSplitter(Qt::Horizontal);
  Splitter->addWidget(NotaluList);
  Splitter->addWidget(NotaluEdit);
  Splitter->setChildrenCollapsible(false);
  Splitter->setStretchFactor(0, 0);
  Splitter->setStretchFactor(1, 1);
  // The list starts 161 px wide and the editor gets the rest, but at least 30 px. Stretch factors
  // 0 and 1 give later window growth to the editor only.
  Splitter->setSizes({kListWidth, std::max(30, width() - kListWidth)});
  setCentralWidget(Splitter);

  BuildMenus();

  FindDialog = new TTextFindDlg(this);
  connect(FindDialog, &TTextFindDlg::findNext, this, &TNotaluForm::FindNext);

  // Follows the selection, not the current row: the list makes its first row current
  // (unselected) when it gets the focus by the keyboard, which picks no memo.
  connect(NotaluList, &QListWidget::itemSelectionChanged, this, &TNotaluForm::ListSelectionChanged);
  connect(NotaluList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    MemoListPopup->popup(NotaluList->viewport()->mapToGlobal(at));
  });

  MemoLoad load = LoadMemos(programFolder_ + "/kronwel.ntm", clock_);
  Memos = std::move(load.memos);
  // Without a notifier the warning is a modal box on this window.
  if (load.damaged) {
    // Without a backup the file itself could not be read (or no copy could be made beside it).
    const QString text =
        load.backupPath.empty()
            ? QStringLiteral("メモファイルを読めませんでした。\n") + QFile::decodeName(QByteArray::fromStdString(programFolder_ + "/kronwel.ntm"))
            : QStringLiteral("メモファイルの一部が読めませんでした。\n元のファイルを ") +
                  QFile::decodeName(QByteArray::fromStdString(std::filesystem::path(load.backupPath).filename().string())) +
                  QStringLiteral(" に残しました。");
    if (notifier) {
      notifier->ShowMessage(S(text), NoticeKind::Warning);
    } else {
      QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
      box.setTextFormat(Qt::PlainText);
      box.exec();
    }
  }
  {
    // Filling the list under syncing_ keeps ListSelectionChanged from choosing a memo;
    // LoadSettings makes the choice.
    ScopedFlag sync(syncing_);
    for (const ANotalu& memo : Memos) NotaluList->addItem(Q(memo.Title));
  }
  LoadSettings();

  Timer1 = new QTimer(this);
  Timer1->setInterval(200);
  connect(Timer1, &QTimer::timeout, this, &TNotaluForm::Timer1Timer);
  Timer1->start();
}

TNotaluForm::~TNotaluForm() = default;

void TNotaluForm::BuildMenus() {
  QMenu* memoMenu = menuBar()->addMenu(QStringLiteral("メモ(&M)"));
  mNewMemo = memoMenu->addAction(QStringLiteral("新しいメモ...(&N)"));
  mNewMemo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  connect(mNewMemo, &QAction::triggered, this, &TNotaluForm::mNewMemoClick);
  mEditMemo = memoMenu->addAction(QStringLiteral("タイトルを編集...(&E)"));
  mEditMemo->setShortcut(QKeySequence(Qt::Key_F2));
  connect(mEditMemo, &QAction::triggered, this, &TNotaluForm::mEditMemoClick);
  mDropMemo = memoMenu->addAction(QStringLiteral("このメモを捨てる(&D)"));
  mDropMemo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  connect(mDropMemo, &QAction::triggered, this, &TNotaluForm::mDropMemoClick);
  memoMenu->addSeparator();
  QAction* quit = memoMenu->addAction(QStringLiteral("Notaluを閉じる(&X)"));
  connect(quit, &QAction::triggered, this, &QWidget::close);

  QMenu* settingsMenu = menuBar()->addMenu(QStringLiteral("設定(&S)"));
  // FadeSW has no handler: Timer1Timer reads its check state on each tick.
  FadeSW = settingsMenu->addAction(QStringLiteral("フェードアウトする(&F)"));
  FadeSW->setCheckable(true);
  NoAlwaysTop = settingsMenu->addAction(QStringLiteral("手前に表示する(&U)"));
  NoAlwaysTop->setCheckable(true);
  connect(NoAlwaysTop, &QAction::triggered, this, &TNotaluForm::NoAlwaysTopClick);

  QMenu* findMenu = menuBar()->addMenu(QStringLiteral("検索(&F)"));
  mFind = findMenu->addAction(QStringLiteral("このメモの中から文字を探す(&M)"));
  connect(mFind, &QAction::triggered, this, &TNotaluForm::mFindClick);

  MemoListPopup = new QMenu(this);
  MemoListPopup->setObjectName(QStringLiteral("MemoListPopup"));
  // The same action objects sit in the menu and the popup, so their shortcuts and handlers are
  // shared.
  MemoListPopup->addAction(mEditMemo);
  MemoListPopup->addAction(mDropMemo);
  MemoListPopup->addSeparator();
  mvUP = MemoListPopup->addAction(QStringLiteral("上へ(&W)"));
  connect(mvUP, &QAction::triggered, this, &TNotaluForm::mvUPClick);
  mvDOWN = MemoListPopup->addAction(QStringLiteral("下へ(&S)"));
  connect(mvDOWN, &QAction::triggered, this, &TNotaluForm::mvDOWNClick);
  connect(MemoListPopup, &QMenu::aboutToShow, this, &TNotaluForm::MemoListPopupPopup);
}

void TNotaluForm::LoadSettings() {
  const IniFile ini(SettingsFile(programFolder_));
  // The window's outer bounds, frame included, as on Windows: a kronwel.ini carried between
  // the systems keeps the window's size.
  move(ini.ReadInteger(kSection, "PosL", 120), ini.ReadInteger(kSection, "PosT", 100));
  // outerSize_ is first used as the inner size, then FitOuterSize shrinks it by the frame once the
  // frame margins are known. With 400x240 and margins of 4, 24, 4, 4, the window ends up 392x212
  // inside.
  outerSize_ = QSize(ini.ReadInteger(kSection, "PosW", 400), ini.ReadInteger(kSection, "PosH", 240));
  resize(outerSize_);
  FitOuterSize();
  FadeSW->setChecked(!ini.ReadBool(kSection, "Fade", true));
  NoAlwaysTop->setChecked(!ini.ReadBool(kSection, "NoAlwaysTop", false));
  SetStaysOnTop(NoAlwaysTop->isChecked());
  // A negative number becomes 0, and a number past the last memo selects nothing; with no memos, 0
  // also selects nothing.
  const int memoNo = std::max(0, ini.ReadInteger(kSection, "MemoNo", 0));
  NotaluSelect(memoNo < static_cast<int>(Memos.size()) ? memoNo : -1);
}

void TNotaluForm::SaveSettings() {
  IniFile ini(SettingsFile(programFolder_));
  // A minimised, maximised or full-screen window saves its normal geometry, and adding the frame
  // margins gives the outer bounds that LoadSettings expects.
  const QRect normal = (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)
                           ? normalGeometry()
                           : geometry())
                           .marginsAdded(windowHandle() ? windowHandle()->frameMargins() : QMargins());
  ini.WriteInteger(kSection, "PosL", normal.left());
  ini.WriteInteger(kSection, "PosT", normal.top());
  ini.WriteInteger(kSection, "PosW", normal.width());
  ini.WriteInteger(kSection, "PosH", normal.height());
  ini.WriteBool(kSection, "Fade", !FadeSW->isChecked());
  ini.WriteBool(kSection, "NoAlwaysTop", !NoAlwaysTop->isChecked());
  // editRow_ is saved, so -1 is stored when no memo is shown; LoadSettings reads it back as 0.
  ini.WriteInteger(kSection, "MemoNo", SelectedRow());
  // A failure only loses the window's place and switches; not worth a question at closing.
  ini.Flush();
}

int TNotaluForm::SelectedRow() const { return editRow_; }

// Does not write back the editor's text, so callers that leave a memo call NotaluEditExit first.
// syncing_ keeps setCurrentRow and clearSelection from re-entering ListSelectionChanged.
void TNotaluForm::NotaluSelect(int row) {
  ScopedFlag sync(syncing_);
  if (row >= 0 && row < static_cast<int>(Memos.size())) {
    NotaluList->setCurrentRow(row);
    editRow_ = row;
    NotaluEdit->setPlainText(BodyToEditor(Memos[static_cast<size_t>(row)].Body));
    NotaluEdit->setEnabled(true);
  } else {
    NotaluList->setCurrentRow(-1);
    NotaluList->clearSelection();
    editRow_ = -1;
    NotaluEdit->clear();
    NotaluEdit->setEnabled(false);
  }
}

void TNotaluForm::ListSelectionChanged() {
  if (syncing_) return;
  const QList<QListWidgetItem*> selected = NotaluList->selectedItems();
  if (selected.isEmpty()) {
    // A control-click can take the selection away; the memo in the editor stays selected.
    if (editRow_ < 0) return;
    ScopedFlag sync(syncing_);
    // Puts the selection back on editRow_ without treating it as a new choice.
    NotaluList->item(editRow_)->setSelected(true);
    return;
  }
  const int row = NotaluList->row(selected.front());
  // Picking the shown memo again must not reload it, because NotaluSelect would replace edits not
  // yet written back with the stored body.
  if (row == editRow_) return;
  NotaluEditExit();
  NotaluSelect(row);
}

QString TNotaluForm::EditorText() const {
  // The raw text: plain text would also turn no-break spaces into spaces.
  QString text = NotaluEdit->document()->toRawText();
  // The document separates blocks with U+2029. One character becomes one character, so positions
  // in this text match cursor positions, which FindNext relies on.
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return text;
}

void TNotaluForm::NotaluEditExit() {
  // With no memo shown, or a stale row, nothing is written.
  if (editRow_ < 0 || editRow_ >= static_cast<int>(Memos.size())) return;
  Memos[static_cast<size_t>(editRow_)].Body = EditorToBody(EditorText());
}

void TNotaluForm::mNewMemoClick() {
  // The input box must not end up behind a window that stays on top.
  SetStaysOnTop(false);
  QString title = kNewTitle;
  const bool ok = inputBox(QStringLiteral("新しいﾒﾓを作る"),
                           QStringLiteral("新しいﾒﾓのﾀｲﾄﾙを入力して下さい"), title);
  NoAlwaysTopClick();
  if (!ok) return;
  if (title.isEmpty()) title = kNewTitle;
  // Writes back the memo being left before the new one takes the editor.
  NotaluEditExit();
  Memos.push_back({S(title), {}});
  {
    ScopedFlag sync(syncing_);
    NotaluList->addItem(title);
  }
  NotaluSelect(static_cast<int>(Memos.size()) - 1);
}

void TNotaluForm::mEditMemoClick() {
  const int row = SelectedRow();
  if (row < 0) return;
  SetStaysOnTop(false);
  QString title = Q(Memos[static_cast<size_t>(row)].Title);
  const bool ok = inputBox(QStringLiteral("ﾒﾓのﾀｲﾄﾙを変更"),
                           QStringLiteral("ﾒﾓのﾀｲﾄﾙを入力して下さい"), title);
  NoAlwaysTopClick();
  if (!ok) return;
  Memos[static_cast<size_t>(row)].Title = S(title);
  NotaluList->item(row)->setText(title);
}

void TNotaluForm::mDropMemoClick() {
  const int row = SelectedRow();
  if (row < 0) return;
  const QString title = Q(Memos[static_cast<size_t>(row)].Title);
  if (!askYesNo(QStringLiteral("「") + title + QStringLiteral("」を削除します"), QMessageBox::Warning)) return;
  // editRow_ is cleared because after the erase it would point at the following memo, and a later
  // NotaluEditExit would copy the deleted memo's text into it.
  Memos.erase(Memos.begin() + row);
  editRow_ = -1;
  {
    ScopedFlag sync(syncing_);
    delete NotaluList->takeItem(row);
  }
  const int count = static_cast<int>(Memos.size());
  // The memo that moved into the row is selected, or the new last one: deleting row 2 of 3 selects
  // row 1, and deleting the only memo selects nothing.
  NotaluSelect(row < count ? row : count - 1);
}

void TNotaluForm::SwapWithRow(int other) {
  const int row = SelectedRow();
  if (row < 0 || other < 0 || other >= static_cast<int>(Memos.size())) return;
  NotaluEditExit();
  // Moving row 2 up swaps it with row 1, and NotaluSelect(other) then shows the moved memo in its
  // new row.
  std::swap(Memos[static_cast<size_t>(row)], Memos[static_cast<size_t>(other)]);
  {
    ScopedFlag sync(syncing_);
    NotaluList->item(row)->setText(Q(Memos[static_cast<size_t>(row)].Title));
    NotaluList->item(other)->setText(Q(Memos[static_cast<size_t>(other)].Title));
  }
  editRow_ = -1;
  NotaluSelect(other);
}

void TNotaluForm::mvUPClick() { SwapWithRow(SelectedRow() - 1); }

void TNotaluForm::mvDOWNClick() {
  if (SelectedRow() >= 0) SwapWithRow(SelectedRow() + 1);
}

void TNotaluForm::MemoListPopupPopup() {
  const int row = SelectedRow();
  // Up needs a memo above the selected one, and down needs one below it.
  mvUP->setEnabled(row > 0);
  mvDOWN->setEnabled(row >= 0 && row < static_cast<int>(Memos.size()) - 1);
}

void TNotaluForm::SetStaysOnTop(bool on) {
  Qt::WindowFlags flags = windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, on);
  // An unchanged hint returns early, so repeated calls from showEvent and the dialogs cost
  // nothing.
  if (flags == windowFlags()) return;
  // setWindowFlags would hide the window and show it again (the window manager may then
  // place and activate it anew); telling the window system directly changes only the
  // stacking.
  overrideWindowFlags(flags);
  // Before the native window exists, only the widget's flags change.
  if (QWindow* window = windowHandle()) window->setFlags(flags);
}

void TNotaluForm::NoAlwaysTopClick() { SetStaysOnTop(NoAlwaysTop->isChecked()); }

void TNotaluForm::mFindClick() {
  FindDialog->show();
  FindDialog->raise();
  FindDialog->activateWindow();
  FindDialog->FindEdit->setFocus();
  FindDialog->FindEdit->selectAll();
}

void TNotaluForm::FindNext() {
  // Each pass searches from the end of the current selection, so repeated Find Next moves on. On a
  // miss the user may restart at the top, and the loop then searches again. An empty search text
  // ends it.
  while (!FindDialog->FindText().isEmpty()) {
    const QString what = FindDialog->FindText();
    const QString text = EditorText();
    const int from = NotaluEdit->textCursor().selectionEnd();
    // Without Match Case, both strings are upper-cased in copies of unchanged length, so at and
    // what.size() still mark the match in the editor's text.
    const qsizetype at = FindDialog->MatchCase()
                             ? text.indexOf(what, from, Qt::CaseSensitive)
                             : UpperKeepingPositions(text).indexOf(UpperKeepingPositions(what),
                                                                   from, Qt::CaseSensitive);
    if (at >= 0) {
      QTextCursor match(NotaluEdit->document());
      match.setPosition(static_cast<int>(at));
      match.setPosition(static_cast<int>(at + what.size()), QTextCursor::KeepAnchor);
      NotaluEdit->setTextCursor(match);
      show();
      return;
    }
    FindDialog->close();
    if (!askYesNo(QStringLiteral("見つかりませんでした。もう一度先頭から検索しますか？"), QMessageBox::Question)) return;
    NotaluEdit->moveCursor(QTextCursor::Start);
    FindDialog->show();
  }
}

// Every 200 ms tick while the window is active, or fading is off, resets to 250. Once inactive,
// idle_ counts 11 ticks (about 2.2 s). After that the alpha drops by 10 per tick and reaches 120
// after 13 ticks (about 2.6 s). An unchanged alpha skips the window call.
void TNotaluForm::Timer1Timer() {
  int alpha = alpha_;
  if (isActive() || !FadeSW->isChecked()) {
    alpha = kShownAlpha;
    idle_ = 0;
  } else if (idle_ <= kFadeDelayTicks) {
    ++idle_;
  } else {
    alpha = std::max(kFadedAlpha, alpha - kFadeStep);
  }
  if (alpha == alpha_) return;
  alpha_ = alpha;
  setWindowOpacity(alpha_ / 255.0);
  // On X11 the new opacity waits in Qt's request buffer until something else is sent, and
  // a window the user left gets no events; a repaint sends it now.
  update();
}

void TNotaluForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Re-applies the stay-on-top setting once the window exists.
  NoAlwaysTopClick();
}

void TNotaluForm::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // Move and resize events retry FitOuterSize until the frame margins are known.
  FitOuterSize();
}

void TNotaluForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FitOuterSize();
}

void TNotaluForm::FitOuterSize() {
  if (outerSize_.isEmpty() || !windowHandle()) return;
  const QMargins frame = windowHandle()->frameMargins();
  if (frame.isNull()) return;  // not framed (yet)
  // Clearing outerSize_ makes the correction happen only once, so later resizes by the user are
  // left alone.
  const QSize outer = std::exchange(outerSize_, QSize());
  resize(outer.shrunkBy(frame));
}

bool TNotaluForm::SaveMemoFile() {
  const std::string path = programFolder_ + "/kronwel.ntm";
  // SaveMemos gets a function that draws a fresh random byte from rng_ on each call.
  const auto key = [this] {
    return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(rng_));
  };
  std::string error;
  if (SaveMemos(path, Memos, key, &error)) return true;
  // Retry writes the same path again. Save elsewhere asks for a path, and a cancelled file dialog
  // goes back to the question. Give up returns false without saving.
  for (;;) {
    std::string target = path;
    switch (askSaveFailure(Q(error))) {
      case 2:
        return false;
      case 1: {
        const QString other = askSaveAsPath();
        if (other.isEmpty()) continue;
        // encodeName turns the dialog's name into the local file-name bytes.
        target = QFile::encodeName(other).toStdString();
        break;
      }
      default:
        break;
    }
    if (SaveMemos(target, Memos, key, &error)) return true;
  }
}

void TNotaluForm::closeEvent(QCloseEvent* event) {
  // A close request while the save question is up waits for its answer.
  if (closing_) {
    event->ignore();
    return;
  }
  ScopedFlag closing(closing_);
  SaveSettings();
  // Writes back the open memo before saving; without it, the last edits would not reach the file.
  NotaluEditExit();
  SaveMemoFile();
  event->accept();
}

}  // namespace kw
