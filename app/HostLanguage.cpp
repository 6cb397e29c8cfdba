/*
 * Makes zh_CN the default locale and loads Qt's base translation for it, handing back the
 * installed translator, or a null pointer with a text to show.
 */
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
        // Not installed yet, so it can be deleted directly; the default locale stays Chinese even
        // on this path.
        delete translator;
        error = QStringLiteral("%1 中没有 Qt 的中文翻译（qtbase_zh_CN.qm）：请安装 qt6-translations-l10n"
                               "（scripts/install-deps.sh 会安装）。")
                    .arg(folder);
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
