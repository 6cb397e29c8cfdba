#pragma once

#include <QString>

class QTranslator;

// The program speaks Chinese whatever the environment's locale: zh_CN for numbers, dates and
// the calendar's names, and Qt's own translations for its standard buttons, menus and dialogs.
// Returns the installed translator (owned by the application), or nullptr and a text when
// Qt's translations are missing.
QTranslator *InstallChineseLanguage(QString &error);
