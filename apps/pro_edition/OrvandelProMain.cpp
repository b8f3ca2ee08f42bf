// OrvandelPro: the pro edition's desktop program. It takes no arguments.
#include <QApplication>

#include "DesktopShell.h"
#include "ProEditionProgram.h"
#include "QtUserDialogs.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  orv::TQtUserDialogs dialogs;
  orv::TSystemShell shell;
  orv::TProFormSettings settings;
  settings.programFolder = QApplication::applicationDirPath().toStdString();
  settings.hosts = orv::TMakerHosts::FromSettings();
  return orv::RunProEdition(dialogs, shell, settings);
}
