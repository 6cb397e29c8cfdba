#include "TServerLog.h"

#include <QDateTime>

namespace {

// Values are written as they are but for spaces and line ends, so one entry stays one line
// that splits on blanks.
QByteArray Field(const QString &value)
{
    if (value.isEmpty())
        return QByteArrayLiteral("-");
    QString text = value;
    for (QChar &c : text) {
        if (c.isSpace())
            c = QLatin1Char('_');
    }
    return text.toUtf8();
}

} // namespace

TServerLog::TServerLog(std::FILE *out) : FOut(out) {}

void TServerLog::Write(const char *event, const QString &user, const QString &address, const QString &service,
                       const QString &result, qint64 elapsedMs)
{
    const QByteArray time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
    const std::lock_guard guard(FLock);
    std::fprintf(FOut, "%s %s operator=%s address=%s service=%s result=%s ms=%lld\n", time.constData(), event,
                 Field(user).constData(), Field(address).constData(), Field(service).constData(),
                 Field(result).constData(), static_cast<long long>(elapsedMs));
    std::fflush(FOut);
}
