#pragma once

#include <QSqlQuery>
#include <QSqlResult>

#include <memory>

class TKeptStatements;

// What Exec hands out for a kept statement: the rows of its query, read forward, and the
// statement given back to its connection's keeping when the last copy of this result goes.
// Running another statement through it is refused; every statement goes through Exec.
class TKeptResult : public QSqlResult
{
public:
    TKeptResult(QSqlQuery query, const QString &sql, const std::shared_ptr<TKeptStatements> &keeping);
    ~TKeptResult() override;

protected:
    QVariant data(int i) override;
    bool isNull(int i) override;
    bool reset(const QString &sql) override;
    bool fetch(int i) override;
    bool fetchNext() override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;
    QVariant lastInsertId() const override;
    void detachFromResultSet() override;

private:
    bool moved(bool ok);

    QSqlQuery FQuery;
    QString FSql;
    std::weak_ptr<TKeptStatements> FKeeping;
    quint64 FGeneration;
};
