/*
 * Loads the plug-in library, looks up its one export and calls that to make the business window.
 * Load must come before ShowWindow, which tests the stored function pointer and reports an error
 * while it is null.
 */
#include "TPluginLoader.h"

#include <QCoreApplication>
#include <QDir>

namespace {

constexpr const char *ShowSymbol = "SHOW_CWQQ";

} // namespace

TPluginLoader::TPluginLoader(const QString &fileName) : FLibrary(fileName)
{
    // Symbols resolved lazily could fail later inside the window; fail at load instead.
    FLibrary.setLoadHints(QLibrary::ResolveAllSymbolsHint);
}

QString TPluginLoader::DefaultFileName()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libcwqq.so"));
}

bool TPluginLoader::Load(QString &error)
{
    if (!FLibrary.load()) {
        error = QStringLiteral("无法加载业务插件 %1：%2").arg(FileName(), FLibrary.errorString());
        return false;
    }
    // The cast is unchecked: ShowFunction must match the export's real signature, and the lookup
    // needs the plain, unmangled name.
    FShow = reinterpret_cast<ShowFunction>(FLibrary.resolve(ShowSymbol));
    if (!FShow) {
        error =
            QStringLiteral("业务插件 %1 缺少导出函数 %2").arg(FileName(), QString::fromLatin1(ShowSymbol));
        return false;
    }
    return true;
}

QWidget *TPluginLoader::ShowWindow(QString &error)
{
    if (!FShow) {
        error = QStringLiteral("业务插件 %1 尚未加载").arg(FileName());
        return nullptr;
    }
    int result = -1;
    // The returned pointer alone decides success; result is not consulted.
    QWidget *window = FShow(u"", 0, &result);
    if (!window)
        error = QStringLiteral("业务插件 %1 未能创建业务窗口").arg(FileName());
    return window;
}

QString TPluginLoader::FileName() const
{
    return FLibrary.fileName();
}
