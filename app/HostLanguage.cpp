#include "HostLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator *InstallChineseLanguage(QString &error)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete translator;
        error = QStringLiteral("Qt's Chinese translations (qtbase_zh_CN.qm) are missing in %1: install "
                               "qt6-translations-l10n (scripts/install-deps.sh does).")
                    .arg(folder);
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
