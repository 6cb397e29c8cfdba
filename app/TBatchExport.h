#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class QCommandLineParser;
class QWidget;
class THostSession;

// cwqq-host --export: one list of the business window written to a workbook without anyone at
// the screen, for month-end scripts. The window is made and worked as the host does it, through
// its export, its navigation interface, the account-set notification and the filter bar's
// controls; the list's own export action writes the file. Every message the window shows goes
// to standard error, and one of the error or warning kind fails the run.
class TBatchExport
{
public:
    // True when the command line asks for it; read before the application object exists, so
    // that the offscreen platform can be chosen.
    static bool Requested(int argc, char **argv);
    static void AddOptions(QCommandLineParser &parser);

    explicit TBatchExport(const QCommandLineParser &parser);

    // 0 when the workbook was written; otherwise 1, after the reason on standard error.
    int Run();

private:
    bool ReadArguments(QString &error);
    bool CheckOutput(QString &error) const;
    bool ReadPassword(QString &password, QString &error) const;
    bool Open(THostSession &session, QString &error) const;
    bool CheckAccountSets(THostSession &session, QString &error) const;
    bool Export(THostSession &session, QString &error);
    bool ExportFrom(QWidget *window, QString &error);
    bool SetFilters(QWidget *window, QString &error) const;
    bool SelectCategory(QWidget *window, QString &error) const;
    int ShowMessage(const QString &text, const QString &caption, int flags);

    const QCommandLineParser &FParser;
    int FCategory = 0;
    QVector<int> FBooks;
    QDate FFrom;
    QDate FTo;
    QString FOut;
    QString FUser;
    bool FChooserAsked = false;
    QStringList FFailures; // messages of the error or warning kind
};
