#pragma once

#include <QDir>
#include <QWidget>
#include <functional>

namespace lw::app::ui {
class MainWindow;
}

/// Saves one picture of a widget under a file name; false when it could not be written.
using SavePicture = std::function<bool(QWidget& widget, const char* name)>;

/// Pictures of the machine tools on the window's lab: Add Machine(s), the disconnected machines
/// after a ping run, and the IP-range review window with the names it found. The machines they
/// add are removed again afterwards.
bool MachineToolPictures(lw::app::ui::MainWindow& window, const SavePicture& save);
