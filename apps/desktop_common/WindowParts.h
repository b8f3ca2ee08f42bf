#pragma once

#include <QString>
#include <string>

class QAction;
class QMenu;
class QProgressBar;
class QWidget;

// Small pieces both windows are built from.
namespace orv {

class TUserDialogs;

// A menu item with its object name and, when given, its shortcut.
QAction* AddAction(QMenu* menu, const char* name, const char* caption, const char* shortcut = nullptr);

// Gives a control its object name and, when given, its hint.
template <typename T>
T* Named(T* widget, const char* name, const char* hint = nullptr) {
  widget->setObjectName(QString::fromLatin1(name));
  if (hint != nullptr) widget->setToolTip(QString::fromLatin1(hint));
  return widget;
}

// The status bar's progress gauge "sGaugeProcess": 0 of 100, its
// percentage text hidden until a job shows it.
QProgressBar* NewStatusGauge();

// Reads "Version" and then "Website" of productKey from the registry. When
// one is missing, shows the error box that asks for a re-install and
// answers false.
bool ReadInstallation(TUserDialogs& dialogs, QWidget* owner, const char* productKey, std::string& version,
                      std::string& website);

}  // namespace orv
