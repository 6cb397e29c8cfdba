#include <QApplication>
#include <QFontDatabase>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Widget tests compare captions, widths and rendered text; without a CJK font those
// results depend on whatever fallback the machine has.
bool cjkFontInstalled()
{
    const QStringList families = QFontDatabase::families();
    for (const QString &family : families) {
        if (family == QStringLiteral("Noto Sans CJK SC"))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale::c());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);

    if (!cjkFontInstalled()) {
        std::fprintf(stderr, "The CJK font family 'Noto Sans CJK SC' is missing: "
                             "install fonts-noto-cjk (scripts/install-deps.sh does).\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
