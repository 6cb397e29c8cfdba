#pragma once

// The books a first start gets: account sets, operators with their rights, counterparties,
// fund accounts, contracts and the last few months of every record kind, so that one
// operator can enter and another verify at once.

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

class TSqlSession;

class TDemoData
{
public:
    static QStringList UserCodes();
    // Name and what the operator does in the demo ("张三，录入和修改记录…"); empty for others.
    static QString UserRole(const QString &code);
    // Throws EServiceError; the records end on lastDay.
    static void Seed(const TSqlSession &session, const QMap<QString, QString> &passwordsByUserCode, const QDate &lastDay);

private:
    static void SeedReference(const TSqlSession &session, const QMap<QString, QString> &passwords);
    static void SeedRecords(const TSqlSession &session, const QDate &lastDay);
};
