/*
 * Serves the backup option: Requested finds it in the raw arguments, and Run leaves the copying to
 * TBusinessServices::Backup and turns the result into an exit code.
 */
#include "TBookBackup.h"

#include "TBusinessServices.h"

#include <QByteArray>
#include <QCommandLineParser>

#include <cstdio>

bool TBookBackup::Requested(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--")
            return false;
        // The second form includes the equals sign, so a longer option that begins alike does not
        // match.
        if (argument == "--backup" || argument.startsWith("--backup="))
            return true;
    }
    return false;
}

void TBookBackup::AddOptions(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("backup"),
                      QStringLiteral("不打开窗口，把 --db 指定的 SQLite 账簿完整地复制为一个新文件后退出（账簿可以正在使用）。"
                                     "恢复时用它替换损坏的账簿文件。"),
                      QStringLiteral("文件")});
}

int TBookBackup::Run(const QString &db, const QString &target)
{
    // A blank name ends here, before Backup is called.
    if (target.trimmed().isEmpty()) {
        std::fprintf(stderr, "cwqq-host: --backup 需要备份文件的名称。\n");
        return 1;
    }
    QString error;
    if (!TBusinessServices::Backup(db, target, error)) {
        std::fprintf(stderr, "cwqq-host: %s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stdout, "已备份到：%s\n", qPrintable(target));
    return 0;
}
