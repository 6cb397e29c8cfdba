#include "TDatabaseLocation.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

// A server that does not answer is given up after this many seconds unless the text says.
const QString kDefaultConnectTimeout = QStringLiteral("5");
// The longest a connect may take, whatever the text says (0 included).
constexpr int kLongestConnectTimeout = 60;

// libpq waits for ever on 0 or a blank; a workstation must not hang on a silent server.
bool CapConnectTimeout(TDatabaseLocation &location, QString &error)
{
    const QString key = QStringLiteral("connect_timeout");
    const QString text = location.Options.value(key, kDefaultConnectTimeout).trimmed();
    bool ok = false;
    const int seconds = text.toInt(&ok);
    if (!ok || seconds < 0) {
        error = QStringLiteral("数据库地址的参数 connect_timeout 应为秒数：%1").arg(text);
        return false;
    }
    location.Options.insert(key, QString::number(seconds == 0 ? kLongestConnectTimeout : std::min(seconds, kLongestConnectTimeout)));
    return true;
}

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

bool IsKeyword(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z_]{1,40}\\z"));
    return pattern.match(name).hasMatch();
}

QString Decoded(const QString &part)
{
    return QUrl::fromPercentEncoding(part.toUtf8());
}

// One keyword of either form into the location; false and a text for what libpq would not take.
bool SetKeyword(const QString &key, const QString &value, TDatabaseLocation &location, QString &error)
{
    if (!IsKeyword(key)) {
        error = QStringLiteral("数据库地址的参数无法识别：%1").arg(key);
        return false;
    }
    // The driver joins its options with ';': a value holding one would be split.
    if (value.contains(QLatin1Char(';'))) {
        error = QStringLiteral("数据库地址的参数 %1 的值不能含有分号").arg(key);
        return false;
    }
    if (key == QLatin1String("schema")) {
        if (!IsPlainIdentifier(value)) {
            error = QStringLiteral("数据库地址的参数无法识别：schema=%1").arg(value);
            return false;
        }
        location.Schema = value;
    } else if (key == QLatin1String("host")) {
        location.Host = value;
    } else if (key == QLatin1String("port")) {
        bool ok = false;
        const int port = value.toInt(&ok);
        location.Port = ok ? port : -1;
        if (ok)
            location.Options.remove(key);
        else
            location.Options.insert(key, value); // several ports, one per host
    } else if (key == QLatin1String("user")) {
        location.User = value;
    } else if (key == QLatin1String("password")) {
        location.Password = value;
    } else if (key == QLatin1String("dbname")) {
        location.Database = value;
    } else {
        location.Options.insert(key, value);
    }
    return true;
}

// host[:port], [v6]:port, or several of them separated by commas.
bool SetHosts(const QString &hosts, TDatabaseLocation &location, QString &error)
{
    QStringList names;
    QStringList ports;
    for (const QString &entry : hosts.split(QLatin1Char(','))) {
        QString name = entry;
        QString port;
        const qsizetype close = entry.lastIndexOf(QLatin1Char(']'));
        const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
        if (colon > close && (entry.startsWith(QLatin1Char('[')) || entry.count(QLatin1Char(':')) == 1)) {
            name = entry.left(colon);
            port = entry.mid(colon + 1);
        }
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            name = name.mid(1, name.size() - 2);
        names << Decoded(name);
        ports << port;
    }
    if (!names.join(QString()).isEmpty())
        location.Host = names.join(QLatin1Char(','));
    ports.removeAll(QString());
    return ports.isEmpty() || SetKeyword(QStringLiteral("port"), ports.join(QLatin1Char(',')), location, error);
}

bool ParsePostgresUri(const QString &text, TDatabaseLocation &location, QString &error)
{
    QString rest = text.mid(text.indexOf(QLatin1String("://")) + 3);
    QString query;
    if (const qsizetype mark = rest.indexOf(QLatin1Char('?')); mark >= 0) {
        query = rest.mid(mark + 1);
        rest.truncate(mark);
    }
    if (const qsizetype slash = rest.indexOf(QLatin1Char('/')); slash >= 0) {
        location.Database = Decoded(rest.mid(slash + 1));
        rest.truncate(slash);
    }
    if (const qsizetype at = rest.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString userInfo = rest.left(at);
        const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
        location.User = Decoded(userInfo.left(colon));
        if (colon >= 0)
            location.Password = Decoded(userInfo.mid(colon + 1));
        rest = rest.mid(at + 1);
    }
    if (!SetHosts(rest, location, error))
        return false;
    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            error = QStringLiteral("数据库地址的参数无法识别：%1").arg(Decoded(pair));
            return false;
        }
        if (!SetKeyword(Decoded(pair.left(equals)), Decoded(pair.mid(equals + 1)), location, error))
            return false;
    }
    return true;
}

// key=value pairs; a value may be quoted in single quotes, with \' and \\ inside.
bool ParseKeywords(const QString &text, TDatabaseLocation &location, QString &error)
{
    static const QRegularExpression pair(
        QStringLiteral("\\G\\s*([a-z_]+)\\s*=\\s*(?:'((?:[^'\\\\]|\\\\.)*)'|([^\\s']*))\\s*"));
    qsizetype at = 0;
    while (at < text.size()) {
        const QRegularExpressionMatch match = pair.match(text, at);
        if (!match.hasMatch() || match.capturedLength() == 0) {
            error = QStringLiteral("数据库连接参数无法识别：%1").arg(text.mid(at).left(40));
            return false;
        }
        QString value = match.captured(2);
        value.replace(QLatin1String("\\'"), QLatin1String("'")).replace(QLatin1String("\\\\"), QLatin1String("\\"));
        if (match.capturedStart(2) < 0)
            value = match.captured(3);
        if (!SetKeyword(match.captured(1), value, location, error))
            return false;
        at = match.capturedEnd();
    }
    return true;
}

// libpq's keyword form names at least one of these; a file path does not look like it.
bool IsKeywordForm(const QString &text)
{
    static const QRegularExpression start(
        QStringLiteral("^(?:.*\\s)?(?:host|hostaddr|port|dbname|user|service)\\s*="));
    static const QRegularExpression first(QStringLiteral("^[a-z_]+\\s*="));
    return first.match(text).hasMatch() && start.match(text).hasMatch();
}

QString Quoted(QString value)
{
    value.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("'"), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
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
    const bool uri = IsPostgresUrl(trimmed);
    if (!uri && trimmed.contains(QLatin1String("://"))) {
        error = QStringLiteral("不支持的数据库地址：%1").arg(QUrl(trimmed).toDisplayString(QUrl::RemovePassword));
        return false;
    }
    if (!uri && !IsKeywordForm(trimmed)) {
        location.SqlitePath = trimmed;
        return true;
    }
    location.Postgres = true;
    if (!(uri ? ParsePostgresUri(trimmed, location, error) : ParseKeywords(trimmed, location, error)))
        return false;
    return CapConnectTimeout(location, error);
}

QString TDatabaseLocation::Description() const
{
    if (!Postgres)
        return QStringLiteral("SQLite %1").arg(SqlitePath);
    QString server = Host.isEmpty() ? QStringLiteral("localhost") : Host;
    if (Port > 0)
        server += QStringLiteral(":%1").arg(Port);
    QString text = QStringLiteral("PostgreSQL %1@%2/%3").arg(User, server, Database);
    if (!Schema.isEmpty())
        text += QStringLiteral(" (%1)").arg(Schema);
    return text;
}

QString TDatabaseLocation::ConnectOptions() const
{
    QStringList options;
    for (auto it = Options.cbegin(); it != Options.cend(); ++it)
        options << it.key() + QLatin1Char('=') + Quoted(it.value());
    return options.join(QLatin1Char(';'));
}
