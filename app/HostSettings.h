#pragma once

// What cwqq-host keeps and finds outside the plug-in: its ini file in the user's configuration
// folder, and the window's documented controls by their object names.

#include <QSettings>
#include <QWidget>

inline QSettings HostSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("cwqq"), QStringLiteral("cwqq-host"));
}

template <typename T> T *WindowPart(QWidget *window, const char *name)
{
    return window ? window->findChild<T *>(QLatin1String(name)) : nullptr;
}
