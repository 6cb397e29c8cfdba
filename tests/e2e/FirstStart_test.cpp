// What a new office sees first: the window on its screen, the demo operators and their roles,
// in Chinese.

#include "E2eFixture.h"
#include "HostSettings.h"

#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>


namespace {

class FirstStart : public TE2eFixture
{
protected:
    void SetUp() override { Start(TBackend::SQLite, {.Window = false}); }
};

TEST_F(FirstStart, TheWindowFitsTheScreenItOpensOn)
{
    TMainWindow main(FSession);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const QRect area = main.screen()->availableGeometry();
    if (area.width() < 1600 || area.height() < 900) {
        EXPECT_TRUE(main.isMaximized()) << "a small screen gets the whole of it";
    } else {
        EXPECT_FALSE(main.isMaximized());
        EXPECT_EQ(main.size(), QSize(1400, 720));
        EXPECT_TRUE(area.contains(main.geometry()));
    }
}

// A geometry saved on another screen (beyond its right edge, title bar above its top) comes
// back inside this one, with room for the title bar.
TEST_F(FirstStart, ARememberedGeometryIsClampedToTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QRect &saved : {QRect(area.right() + 500, area.top() - 300, 900, 400), QRect(area.left() - 2000, area.bottom() - 50, 5000, 3000)}) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4").arg(saved.x()).arg(saved.y()).arg(saved.width()).arg(saved.height()).toStdString());
        QWidget elsewhere;
        elsewhere.setGeometry(saved);
        {
            QSettings settings = HostSettings();
            settings.setValue(QStringLiteral("operator-zhangsan/window/geometry"), elsewhere.saveGeometry());
        }
        TMainWindow main(FSession);
        EXPECT_FALSE(main.isMaximized());
        const QRect shown = main.geometry();
        EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        EXPECT_GE(shown.top(), area.top() + 30) << "the title bar stays on the screen";
    }
}

// A first start with a configured demo password says on standard output, in Chinese, which
// operator enters, which verifies and which administers.
TEST(FirstStartOutput, TheDemoOperatorsAreNamedWithTheirRolesInChinese)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("CWQQ_DEMO_PASSWORD"), QStringLiteral("demo-pw-1"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(CWQQ_TEST_BINARY_DIR "/bin/cwqq-host"),
               {QStringLiteral("--demo"), QStringLiteral("--db"), folder.filePath(QStringLiteral("books.sqlite"))});
    QString output;
    // The login then waits for the user: what was printed before it is all there is to read.
    for (int tries = 0; tries < 100 && !output.contains(QStringLiteral("zhangsan")); ++tries) {
        host.waitForReadyRead(200);
        output += QString::fromUtf8(host.readAllStandardOutput());
    }
    host.kill();
    host.waitForFinished(5000);
    EXPECT_TRUE(output.startsWith(QStringLiteral("已建立演示数据库"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("zhangsan（张三，录入"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("lisi（李四，复核"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("admin（系统管理员，在设置菜单中管理操作员"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("demo-pw-1"))) << "a configured password is not printed";
    EXPECT_FALSE(output.contains(QStringLiteral("Demo")) || output.contains(QStringLiteral("operators"))) << "no English sentence";
}

} // namespace
