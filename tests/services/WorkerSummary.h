#pragma once

// The summary line of a services_worker process ("ok N stale N ..."), read once the worker
// ended well: no exit status but 0 and nothing on standard error.

#include <gtest/gtest.h>

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

inline QMap<QString, int> WorkerSummary(QProcess &process, int timeoutMs)
{
    EXPECT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs)) << "a worker did not end in time";
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    const QStringList words = QString::fromUtf8(process.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    QMap<QString, int> summary;
    for (qsizetype i = 0; i + 1 < words.size(); i += 2)
        summary.insert(words.at(i), words.at(i + 1).toInt());
    return summary;
}
