// The clock window's quest time table.
#include "clock/alarms/f_questtimetable.h"
#include "clock/engine/u_orvtime.h"
#include "clock/widgets/u_windowplace.h"
#include "clock/window/f_coreform.h"
#include "clock/window/f_logwindow.h"

namespace kw {

void TCoreForm::WindowDeleter::operator()(TQuestListDlg* form) const { delete form; }

void TCoreForm::CreateQuestTable() {
  if (QuestListDlg) return;
  WriteLog(":Quest Time Table Initialize\r");
  // The engine goes before the window in the close sequence: the table then shows nothing.
  QuestListDlg.reset(new TQuestListDlg([this]() -> const TOrvTime* { return OrvTime.get(); }, programFolder_,
                                       SelectedGameServer(), LogForm.get()));
  QuestListDlg->RegisterAlarm = [this](int32_t week, int32_t hour, int32_t minute, const std::string& name) {
    RegisterQuestAlarm(week, hour, minute, name);
  };
}

// Closing keeps its place and row in kronwel.ini.
void TCoreForm::CloseQuestTable() {
  if (QuestListDlg) QuestListDlg->close();
}

void TCoreForm::mQuestTimeTableClick() {
  if (!QuestListDlg) return;  // before the end of the first showing
  BringToFront(*QuestListDlg);
}

}  // namespace kw
