#include <QApplication>
#include <QFontDatabase>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Widget tests compare captions, widths and rendered text, print tests the text of PDFs;
// without the CJK fonts those results depend on whatever fallback the machine has.
const char *missingCjkFont()
{
    const QStringList families = QFontDatabase::families();
    if (!families.contains(QStringLiteral("Noto Sans CJK SC")))
        return "'Noto Sans CJK SC' (fonts-noto-cjk)";
    if (!families.contains(QStringLiteral("WenQuanYi Micro Hei")))
        return "'WenQuanYi Micro Hei' (fonts-wqy-microhei)";
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale::c());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // What a test's host remembers stays with that test process, never in the user's settings
    // nor in another test's that runs at the same time.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());

    if (const char *missing = missingCjkFont()) {
        std::fprintf(stderr, "The CJK font family %s is missing: scripts/install-deps.sh installs it.\n", missing);
        return 2;
    }
    return RUN_ALL_TESTS();
}
