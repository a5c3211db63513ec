// The clock window's commands for the game client: start it, switch its password memory,
// open its folders, and the server the player selected in it.
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "clock/engine/u_orvtime.h"
#include "clock/window/f_coreform.h"
#include "clock/window/f_logwindow.h"

namespace kw {

// Starts the game client through wine, switches its password memory, opens its user-data and
// screenshot folders in the desktop's file browser, and reports the server selected in it. Each
// path comes from the client folder setting CPath together with the window's wine prefix.
int32_t TCoreForm::SelectedGameServer() {
  return selectedServer_.Get(*OrvTime, AppInfos.CPath, AppInfos.FServer, winePrefix_);
}

void TCoreForm::mKickORVClick() {
  // When the client folder holds no client, nothing is launched and nothing is logged.
  if (!ClientFolderHasClient(AppInfos.CPath, winePrefix_)) return;
  const ClientLaunch launch = ClientLaunchCommand(AppInfos.CPath, winePrefix_);
  QStringList arguments;
  for (const std::string& a : launch.arguments) arguments << QString::fromStdString(a);
  QProcess process;
  process.setProgram(QString::fromStdString(launch.program));
  process.setArguments(arguments);
  process.setWorkingDirectory(QString::fromStdString(launch.workingFolder));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The launch's prefix is set over the inherited environment, so the client runs in that prefix
  // whatever the shell has set.
  environment.insert(QStringLiteral("WINEPREFIX"), QString::fromStdString(launch.winePrefix));
  process.setProcessEnvironment(environment);
  // The client keeps running after this QProcess goes out of scope; a failed start is only logged.
  if (!process.startDetached()) WriteLog(">The game client could not be started: wine is missing\r");
}

void TCoreForm::mPassReminderSWClick() {
  const TopmostHold hold = HoldTopmost();
  TogglePasswordMemory(AppInfos.CPath, winePrefix_, notifier_, LogForm.get());
}

void TCoreForm::OpenFolder(std::string_view relative) {
  const QString folder = QString::fromStdString(ClientFile(AppInfos.CPath, relative, winePrefix_));
  // A folder that does not exist opens nothing and reports nothing.
  if (QFileInfo(folder).isDir()) QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void TCoreForm::mDiveToUserFolderClick() { OpenFolder("userdata\\"); }

void TCoreForm::mDiveToSSFolderClick() { OpenFolder("screenshot\\"); }

}  // namespace kw
