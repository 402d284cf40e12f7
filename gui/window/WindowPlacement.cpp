/*
 * Reads and writes the main window's geometry and state in an INI file. All keys sit under one
 * section and are named after the screen size, so each resolution keeps its own placement.
 */
#include "gui/window/WindowPlacement.h"

#include <QSettings>
#include <QWidget>

namespace lw::app::ui {
namespace {

constexpr const char* kSection = "MainForm_Positions";

// A 1920×1080 screen and "Width" give "MainForm1920x1080Width".
QString Key(QSize screen, const char* item) {
  return QStringLiteral("MainForm%1x%2%3").arg(screen.width()).arg(screen.height()).arg(item);
}

}  // namespace

void LoadWindowPlacement(QWidget& window, const QString& iniFile, QSize screen) {
  QSettings ini(iniFile, QSettings::IniFormat);
  ini.beginGroup(kSection);
  const QRect current = window.geometry();
  const int width = ini.value(Key(screen, "Width"), current.width()).toInt();
  const int height = ini.value(Key(screen, "Height"), current.height()).toInt();
  // The size is applied first, from saved values or the window's current ones.
  window.resize(width, height);
  // Moves only when at least one position key exists; a missing coordinate keeps its current
  // value.
  if (ini.contains(Key(screen, "Left")) || ini.contains(Key(screen, "Top"))) {
    window.move(ini.value(Key(screen, "Left"), current.x()).toInt(),
                ini.value(Key(screen, "Top"), current.y()).toInt());
  }
  // Any other stored state, including 0, leaves the window's state unchanged.
  switch (ini.value(Key(screen, "State"), 0).toInt()) {
    case 1:
      window.setWindowState(Qt::WindowMinimized);
      break;
    case 2:
      window.setWindowState(Qt::WindowMaximized);
      break;
    default:
      break;
  }
}

bool SaveWindowPlacement(const QWidget& window, const QString& iniFile, QSize screen) {
  QSettings ini(iniFile, QSettings::IniFormat);
  ini.beginGroup(kSection);
  // For a maximised window, normalGeometry holds the restored rectangle, so the window later
  // un-maximises to its earlier size. When that rectangle is invalid, the current geometry is
  // used.
  const QRect normal =
      window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
  ini.setValue(Key(screen, "Left"), QString::number(normal.x()));
  ini.setValue(Key(screen, "Top"), QString::number(normal.y()));
  ini.setValue(Key(screen, "Width"), QString::number(normal.width()));
  ini.setValue(Key(screen, "Height"), QString::number(normal.height()));
  const int state = window.isMinimized() ? 1 : window.isMaximized() ? 2 : 0;
  ini.setValue(Key(screen, "State"), QString::number(state));
  ini.endGroup();
  // Flushes now so that status() reports any write error from this call.
  ini.sync();
  return ini.status() == QSettings::NoError;
}

}  // namespace lw::app::ui
