#pragma once

#include <QLibrary>
#include <QPointer>
#include <QString>
#include <QWidget>

// Loads the business plug-in and creates its window through its one export. The library stays
// loaded for the life of the process: code and metaobjects of the window must outlive it.
class TPluginLoader
{
public:
    using ShowFunction = QWidget *(*)(const char16_t *text, int value, int *result);

    explicit TPluginLoader(const QString &fileName);

    // The plug-in beside the running executable.
    static QString DefaultFileName();

    // False with a text naming the file, and the symbol when that is what is missing.
    bool Load(QString &error);

    // The new window, or nullptr with a text; Load must have succeeded.
    QWidget *ShowWindow(QString &error);

    QString FileName() const;

private:
    QLibrary FLibrary;
    ShowFunction FShow = nullptr;
};
