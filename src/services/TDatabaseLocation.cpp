#include "TDatabaseLocation.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

bool IsPostgresUrl(const QString &text)
{
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// The schema name ends up in SET search_path, so only plain identifiers pass.
bool IsPlainIdentifier(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z_][a-z0-9_]{0,62}\\z"));
    return pattern.match(name).hasMatch();
}

bool ParsePostgres(const QString &text, TDatabaseLocation &location, QString &error)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        error = QStringLiteral("数据库地址无法识别：%1").arg(url.toDisplayString(QUrl::RemovePassword));
        return false;
    }
    location.Postgres = true;
    location.Host = url.host();
    location.Port = url.port(5432);
    location.User = url.userName(QUrl::FullyDecoded);
    location.Password = url.password(QUrl::FullyDecoded);
    location.Database = url.path().mid(1);
    const QUrlQuery query(url);
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        if (item.first != QLatin1String("schema") || !IsPlainIdentifier(item.second)) {
            error = QStringLiteral("数据库地址的参数无法识别：%1=%2").arg(item.first, item.second);
            return false;
        }
        location.Schema = item.second;
    }
    if (location.Database.isEmpty()) {
        error = QStringLiteral("数据库地址缺少数据库名称");
        return false;
    }
    return true;
}

} // namespace

bool TDatabaseLocation::Parse(const QString &text, TDatabaseLocation &location, QString &error)
{
    location = TDatabaseLocation();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        error = QStringLiteral("未指定数据库");
        return false;
    }
    if (IsPostgresUrl(trimmed))
        return ParsePostgres(trimmed, location, error);
    if (trimmed.contains(QLatin1String("://"))) {
        error = QStringLiteral("不支持的数据库地址：%1").arg(QUrl(trimmed).toDisplayString(QUrl::RemovePassword));
        return false;
    }
    location.SqlitePath = trimmed;
    return true;
}

QString TDatabaseLocation::Description() const
{
    if (!Postgres)
        return QStringLiteral("SQLite %1").arg(SqlitePath);
    QString text = QStringLiteral("PostgreSQL %1@%2:%3/%4").arg(User, Host).arg(Port).arg(Database);
    if (!Schema.isEmpty())
        text += QStringLiteral(" (%1)").arg(Schema);
    return text;
}
