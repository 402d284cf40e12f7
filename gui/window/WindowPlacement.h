#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace lw::app::ui {

/// The main window's placement in "Settings.ini", section "MainForm_Positions", one set of keys
/// per screen resolution ("MainForm1024x768Left", ...Top, Width, Height, State: 0 normal,
/// 1 minimised, 2 maximised). Missing keys keep the window's current value.
void LoadWindowPlacement(QWidget& window, const QString& iniFile, QSize screen);
/// Writes the restored placement and the state. False when the file cannot be written.
bool SaveWindowPlacement(const QWidget& window, const QString& iniFile, QSize screen);

}  // namespace lw::app::ui
