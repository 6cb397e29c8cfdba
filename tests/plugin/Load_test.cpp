/*
 * Drives the built plug-in library from outside: through TPluginLoader, by resolving SHOW_CWQQ
 * directly with QLibrary, and with files that cannot serve as the plug-in. The tests that open a
 * window first set up a ScriptedHost with a standing answer for CWQQ_GZLS_JYDSList and keep it in
 * scope until the window is gone. The windows arrive as bare pointers, which the tests take into a
 * unique_ptr and delete themselves.
 */
#include "HostSeams.h"
#include "INavigationBar.h"
#include "MessageBoxRecorder.h"
#include "ModalScript.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TPluginLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString pluginFolderFile(const char *name)
{
    return QFileInfo(QStringLiteral(CWQQ_PLUGIN_PATH)).dir().filePath(QString::fromLatin1(name));
}

// Loads the plug-in the host's way and returns its window, owned by the caller.
std::unique_ptr<QWidget> showWindow()
{
    // A local, so it is destroyed on return while the window lives on with the caller.
    TPluginLoader loader(QStringLiteral(CWQQ_PLUGIN_PATH));
    QString error;
    if (!loader.Load(error)) {
        // The fatal ASSERT macros need a void function, so the failure is only recorded here and
        // the caller has to check for null.
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    std::unique_ptr<QWidget> window(loader.ShowWindow(error));
    EXPECT_TRUE(window) << error.toStdString();
    return window;
}

} // namespace

// The loader going first must not take the window's code with it: the library stays loaded.
TEST(PluginLoad, WindowBuiltThroughTheExportOutlivesItsLoaderAndBuildsItsTree)
{
    TestKit::ScriptedHost host;
    TestKit::MessageBoxRecorder boxes;
    TestKit::ModalScript modals;
    const auto emptyRowset =
        TestKit::RowsetAnswer({{"vc_bh", TFieldType::ftString, 20}, {"vc_mc", TFieldType::ftString, 50}}, {});
    host.Always(QStringLiteral("CWQQ_GZLS_JYDSList"), emptyRowset);

    std::unique_ptr<QWidget> window = showWindow();
    ASSERT_TRUE(window);
    auto *navigation = qobject_cast<INavigationBar *>(window.get());
    ASSERT_NE(navigation, nullptr);
    QWidget *panel = navigation->GetNavigationBar();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), QStringLiteral("Panel1"));

    auto *tree = panel->findChild<QTreeView *>(QStringLiteral("tvYwlb"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->model()->rowCount(), 0) << "the tree is filled only when the host asks";
    navigation->InitNavigationBar();
    // The scripted answer has no rows, so these three top-level rows do not come from it.
    EXPECT_EQ(tree->model()->rowCount(), 3);

    // The window's destructor runs here from the library's code, after showWindow's loader has
    // gone; an unloaded library would crash at this point.
    window.reset();
    EXPECT_EQ(HostApplication(), &host);
}

// Looked up by its plain name, so the export has C linkage; the text and the integer change
// nothing, and a given result pointer receives 0.
TEST(PluginLoad, ExportTakesAnyTextAndIntegerAndClearsTheResult)
{
    TestKit::ScriptedHost host;
    TestKit::MessageBoxRecorder boxes;
    host.Always(QStringLiteral("CWQQ_GZLS_JYDSList"),
                TestKit::RowsetAnswer({{"vc_bh", TFieldType::ftString, 20}, {"vc_mc", TFieldType::ftString, 50}}, {}));
    QLibrary library(QStringLiteral(CWQQ_PLUGIN_PATH));
    const auto show = reinterpret_cast<TPluginLoader::ShowFunction>(library.resolve("SHOW_CWQQ"));
    ASSERT_NE(show, nullptr) << library.errorString().toStdString();

    struct Case
    {
        const char16_t *text;
        int value;
        bool withResult;
    };
    const Case cases[] = {{u"", 0, true}, {u"任意的文字", -7, true}, {nullptr, 123456, false}};
    for (const Case &c : cases) {
        // 42 marks an untouched variable: with a pointer passed it must become 0, without one it
        // must still be 42.
        int result = 42;
        std::unique_ptr<QWidget> window(show(c.text, c.value, c.withResult ? &result : nullptr));
        ASSERT_TRUE(window);
        EXPECT_STREQ(window->metaObject()->className(), "TfrmCwqqyw");
        EXPECT_EQ(result, c.withResult ? 0 : 42);
        EXPECT_EQ(window->parentWidget(), nullptr);
        EXPECT_FALSE(window->isVisible()) << "the host decides when to show it";
        EXPECT_NE(qobject_cast<INavigationBar *>(window.get()), nullptr);
    }
}

TEST(PluginLoad, ErrorsNameTheFileAndTheMissingSymbol)
{
    struct Case
    {
        QString file;
        QString mustMention;
    };
    // libvyfa is a real library of the build without the export.
    const QVector<Case> cases = {
        {pluginFolderFile("libvyfa.so"), QStringLiteral("SHOW_CWQQ")},
        {pluginFolderFile("libcwqq-missing.so"), QStringLiteral("libcwqq-missing.so")},
    };
    for (const Case &c : cases) {
        TPluginLoader loader(c.file);
        QString error;
        EXPECT_FALSE(loader.Load(error)) << c.file.toStdString();
        EXPECT_TRUE(error.contains(c.mustMention)) << error.toStdString();
        EXPECT_TRUE(error.contains(QFileInfo(c.file).fileName())) << error.toStdString();
        // After a failed Load the loader has no export to call, so ShowWindow must give null and
        // not crash.
        EXPECT_EQ(loader.ShowWindow(error), nullptr);
    }
}
