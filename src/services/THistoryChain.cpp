/*
 * Keeps record_history and operation_log as hash chains and checks them. Append reads the heads
 * under lock, puts each link after its chain's head through InsertAfter, then stores the moved
 * heads with WriteHeads. LinkExisting numbers and hashes rows already in the tables and inserts
 * the heads that Append later requires. Check walks the rows with TChainReader and recomputes
 * every LinkHash, stopping at the first fault. Writing and checking share the column lists of
 * Chains() and FieldColumns() and the one LinkHash, so both sides must see the same values in the
 * same order.
 */
#include "THistoryChain.h"

#include "EServiceError.h"
#include "TSqlSession.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QtEndian>

namespace {

enum class TKind { Integer, Text };

struct TColumn
{
    const char *Name;
    TKind Kind;
};

// Columns drives the INSERT, the SELECT and the hash alike. Reordering it, or adding a column,
// changes the bytes LinkHash sees, and rows already linked would then fail Check.
struct TChainTable
{
    THistoryChain::TChain Chain;
    const char *Table;
    QVector<TColumn> Columns; // the first names the record's kind or table, the second its id
    bool WithFields;          // record_history_field rows belong to each row
};

// l_order has to stay first: InsertAfter fills it in itself and shifts the caller's three values
// by one, and TChainReader tests it to see whether the join found a field at all.
const QVector<TColumn> &FieldColumns()
{
    static const QVector<TColumn> columns{
        {"l_order", TKind::Integer}, {"vc_zd", TKind::Text}, {"vc_jz", TKind::Text}, {"vc_xz", TKind::Text}};
    return columns;
}

const QVector<TChainTable> &Chains()
{
    static const QVector<TChainTable> chains{
        {THistoryChain::TChain::History, "record_history",
         {{"vc_ywlx", TKind::Text}, {"l_record", TKind::Integer}, {"l_ztbh", TKind::Integer}, {"vc_czlx", TKind::Text},
          {"vc_czy", TKind::Text}, {"d_czsj", TKind::Text}},
         true},
        {THistoryChain::TChain::OperationLog, "operation_log",
         {{"vc_table", TKind::Text}, {"l_record", TKind::Integer}, {"vc_action", TKind::Text}, {"vc_user", TKind::Text},
          {"d_time", TKind::Text}},
         false},
    };
    return chains;
}

const TChainTable &TableOf(THistoryChain::TChain chain)
{
    for (const TChainTable &table : Chains()) {
        if (table.Chain == chain)
            return table;
    }
    throw EServiceError(QStringLiteral("内部错误：未知的历史记录链"));
}

// The link before a chain's first row.
QString Genesis()
{
    // As many hex digits as a SHA-256 has, so the first link hashes 32 previous bytes like every
    // later one.
    return QString(64, QLatin1Char('0'));
}

QString Latin(const char *text)
{
    return QString::fromLatin1(text);
}

// A value as it is stored and hashed: a text that the driver binds as NULL is a null.
QVariant Stored(TKind kind, const QVariant &value)
{
    if (kind == TKind::Integer)
        return value.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(value.toLongLong());
    // In Qt 6 a QVariant holding a null QString is not itself null, hence the second test. Without
    // it the row would be hashed as a text of length 0 but read back as NULL, which is hashed as
    // 'N', and Check would report it. An empty text that is not null stays a text.
    if (value.isNull() || value.toString().isNull())
        return QVariant(QMetaType::fromType<QString>());
    return QVariant(value.toString());
}

void AppendInteger(QByteArray &bytes, qint64 value)
{
    // Big-endian on every machine, so a chain checks the same wherever it was written: 1 becomes
    // 'I', seven zero bytes and a byte of 1.
    char raw[8];
    qToBigEndian(value, raw);
    bytes.append('I').append(raw, 8);
}

// Tagged and length-prefixed, so no two rows' contents run into the same bytes.
void AppendValue(QByteArray &bytes, TKind kind, const QVariant &value)
{
    if (value.isNull()) {
        bytes.append('N');
        return;
    }
    if (kind == TKind::Integer) {
        AppendInteger(bytes, value.toLongLong());
        return;
    }
    // The length counts UTF-8 bytes, not characters: a text of two Chinese characters of three
    // bytes each is written as 'T', the length 6, then its six bytes.
    const QByteArray text = value.toString().toUtf8();
    char length[4];
    qToBigEndian(quint32(text.size()), length);
    bytes.append('T').append(length, 4).append(text);
}

// The link's SHA-256 in hex, over a fixed label, the table's name, the previous hash as raw bytes,
// the place, the column values and the fields. The table's name keeps equal content in the two
// tables from giving equal hashes. Any change to this order or encoding makes Check reject the
// rows already stored.
QString LinkHash(const QString &previous, const TChainTable &table, qint64 seq, const QVariantList &values,
                 const QVector<QVariantList> &fields)
{
    QByteArray bytes("cwqq-history-chain-1");
    bytes.append('\0').append(table.Table).append('\0');
    bytes.append(QByteArray::fromHex(previous.toLatin1()));
    AppendInteger(bytes, seq);
    for (int i = 0; i < table.Columns.size(); ++i)
        AppendValue(bytes, table.Columns.at(i).Kind, values.value(i));
    // Written even when it is 0, so a row without fields and a row with some differ from this
    // point on.
    AppendInteger(bytes, fields.size());
    for (const QVariantList &field : fields) {
        for (int i = 0; i < FieldColumns().size(); ++i)
            AppendValue(bytes, FieldColumns().at(i).Kind, field.value(i));
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString ColumnList(const QVector<TColumn> &columns, const QString &prefix = QString())
{
    QStringList names;
    for (const TColumn &column : columns)
        names.append(prefix + Latin(column.Name));
    return names.join(QStringLiteral(", "));
}

// A table without a head comes out of QHash::value as a default THead; Found tells that apart from
// the head of an empty chain, which also has 0 rows.
struct THead
{
    bool Found = false;
    qint64 Rows = 0;
    QString Hash;
};

// Every chain's head, by table. forUpdate: all at once and always in one order, since writes
// append to both chains in either order; SQLite's write transaction already holds the whole file.
QHash<QString, THead> Heads(const TSqlSession &session, bool forUpdate)
{
    QString sql = QStringLiteral("SELECT vc_table, l_rows, vc_hash FROM history_chain ORDER BY vc_table");
    // Only PostgreSQL gets the clause; SQLite's SELECT does not know it.
    if (forUpdate && session.Postgres())
        sql += QStringLiteral(" FOR UPDATE");
    QSqlQuery query = session.Exec(sql);
    QHash<QString, THead> heads;
    while (query.next())
        heads.insert(query.value(0).toString(), {true, query.value(1).toLongLong(), query.value(2).toString()});
    return heads;
}

// Each changed chain's new head, in one statement.
void WriteHeads(const TSqlSession &session, const QStringList &tables, const QHash<QString, THead> &heads)
{
    QString rows;
    QString hashes;
    QVariantList rowValues;
    QVariantList hashValues;
    // The bound values must follow the placeholders: for two tables, first table and rows twice,
    // then table and hash twice, then the two tables of the IN list. The IN list matters because a
    // CASE without ELSE gives NULL, which would wipe the heads that did not change.
    for (const QString &table : tables) {
        // The cast gives the CASE an integer type; PostgreSQL would otherwise take its untyped
        // parameters as text, which does not go into an integer column.
        rows += QStringLiteral(" WHEN ? THEN CAST(? AS BIGINT)");
        hashes += QStringLiteral(" WHEN ? THEN ?");
        rowValues << table << heads.value(table).Rows;
        hashValues << table << heads.value(table).Hash;
    }
    session.Exec(QStringLiteral("UPDATE history_chain SET l_rows = CASE vc_table%1 END, vc_hash = CASE vc_table%2 END"
                                " WHERE vc_table IN (%3)")
                     .arg(rows, hashes, TSqlSession::Placeholders(tables.size())),
                 rowValues + hashValues + QVariantList(tables.cbegin(), tables.cend()));
}

// The link's row, as it is stored and hashed, after head; head moves on to it.
void InsertAfter(const TSqlSession &session, const TChainTable &table, const THistoryChain::TLink &link, THead &head)
{
    // The hash is taken over the converted values, not the caller's, because Check can only hash
    // what it reads back from the table. Append has already matched the number of values to the
    // columns, which at(i) relies on.
    QVariantList stored;
    for (int i = 0; i < link.Values.size(); ++i)
        stored.append(Stored(table.Columns.at(i).Kind, link.Values.at(i)));
    QVector<QVariantList> storedFields;
    for (const QVariantList &field : link.Fields) {
        // The caller's fields carry no l_order, so it is numbered here from 1: the first field
        // {vc_zd, vc_jz, vc_xz} is stored as {1, vc_zd, vc_jz, vc_xz}.
        QVariantList row{qlonglong(storedFields.size() + 1)};
        for (int i = 1; i < FieldColumns().size(); ++i)
            row.append(Stored(FieldColumns().at(i).Kind, field.value(i - 1)));
        storedFields.append(row);
    }
    const qint64 seq = head.Rows + 1;
    const QString hash = LinkHash(head.Hash, table, seq, stored, storedFields);
    // RETURNING gives the new l_id at once; the field rows below need it as their l_history.
    const qint64 id = session.Scalar(QStringLiteral("INSERT INTO %1 (%2, l_seq, vc_hash) VALUES (%3) RETURNING l_id")
                                         .arg(Latin(table.Table), ColumnList(table.Columns), TSqlSession::Placeholders(stored.size() + 2)),
                                     stored + QVariantList{seq, hash})
                          .toLongLong();
    // The five placeholders are l_history and the four FieldColumns, so a column added there needs
    // one more here.
    for (const QVariantList &field : storedFields)
        session.Exec(QStringLiteral("INSERT INTO record_history_field (l_history, %1) VALUES (?, ?, ?, ?, ?)").arg(ColumnList(FieldColumns())),
                     QVariantList{id} + field);
    // Moves the head in memory only, so the next link of the same batch follows this one: with 7
    // rows before, this row gets place 8 and the next one 9. WriteHeads stores the final state.
    head.Rows = seq;
    head.Hash = hash;
}

struct TChainRow
{
    qint64 Id = 0;
    // Kept as a QVariant so that Fault can tell a NULL l_seq, a row that was never linked, from a
    // number.
    QVariant Seq;
    QString Hash;
    QVariantList Values;
    QVector<QVariantList> Fields;
};

// A chain's rows in the order they were written, each with its fields, read in one pass.
class TChainReader
{
public:
    TChainReader(const TSqlSession &session, const TChainTable &table) : table_(table)
    {
        // Next relies on this column order: l_id, l_seq, vc_hash, the table's columns, then the
        // field columns. The LEFT JOIN keeps history rows that have no fields, and sorting by l_id
        // first keeps one row's fields together.
        QString sql = QStringLiteral("SELECT h.l_id, h.l_seq, h.vc_hash, %1").arg(ColumnList(table.Columns, QStringLiteral("h.")));
        if (table.WithFields)
            sql += QStringLiteral(", %1 FROM %2 h LEFT JOIN record_history_field f ON f.l_history = h.l_id ORDER BY h.l_id, f.l_order")
                       .arg(ColumnList(FieldColumns(), QStringLiteral("f.")), Latin(table.Table));
        else
            sql += QStringLiteral(" FROM %1 h ORDER BY h.l_id").arg(Latin(table.Table));
        query_ = session.Exec(sql);
        pending_ = query_.next();
    }

    // The query always stands one line ahead: on entry it is on the first joined line of the row
    // to return, on exit on the first line of the next row, or at the end with pending_ false.
    bool Next(TChainRow &row)
    {
        if (!pending_)
            return false;
        row = TChainRow();
        row.Id = query_.value(0).toLongLong();
        row.Seq = query_.value(1);
        row.Hash = query_.value(2).toString();
        // For record_history with its six columns the fields start at 9.
        const int fieldsAt = 3 + int(table_.Columns.size());
        for (int i = 3; i < fieldsAt; ++i)
            row.Values.append(query_.value(i));
        do {
            // A NULL l_order is the LEFT JOIN's line for a row without fields. Taking it as a
            // field would hash a count of 1 instead of 0.
            if (table_.WithFields && !query_.value(fieldsAt).isNull()) {
                QVariantList field;
                for (int i = 0; i < FieldColumns().size(); ++i)
                    field.append(query_.value(fieldsAt + i));
                row.Fields.append(field);
            }
            pending_ = query_.next();
        } while (pending_ && query_.value(0).toLongLong() == row.Id);
        return true;
    }

private:
    const TChainTable &table_;
    QSqlQuery query_;
    bool pending_ = false;
};

// Empty when row follows the link before it (place seq, hash); else what is wrong.
QString Fault(const TChainTable &table, const TChainRow &row, qint64 seq, const QString &hash)
{
    if (row.Seq.isNull() || row.Hash.isEmpty())
        return QStringLiteral("这一行不在链上，不是由业务服务写入的");
    // With seq 4 the row should have place 5. Place 6 reports 5 as missing, place 9 reports 5 to
    // 8, four rows, and place 4 or less is a repeat or out of order. The hash is compared only
    // once the place is right, since hash is the previous link's only then.
    const qint64 place = row.Seq.toLongLong();
    if (place == seq + 2)
        return QStringLiteral("它之前序号%1的一行缺失，已被删除").arg(seq + 1);
    if (place > seq + 2)
        return QStringLiteral("它之前序号%1至%2的%3行缺失，已被删除").arg(seq + 1).arg(place - 1).arg(place - seq - 1);
    if (place <= seq)
        return QStringLiteral("序号%1重复或顺序不对，有行被插入或改动").arg(place);
    if (LinkHash(hash, table, place, row.Values, row.Fields) != row.Hash)
        return QStringLiteral("内容与哈希不符，这一行（或其前一行的哈希）已被改动");
    return QString();
}

QString BrokenAt(const TChainTable &table, const TChainRow &row, const QString &fault)
{
    return QStringLiteral("历史记录链断开：表 %1，记录 %2 %3，行 l_id=%4：%5")
        .arg(Latin(table.Table), row.Values.value(0).toString(), row.Values.value(1).toString())
        .arg(row.Id)
        .arg(fault);
}

// Empty when the chain is whole; each whole chain adds its rows and last hash to summary.
QString CheckChain(const TSqlSession &session, const TChainTable &table, QStringList &summary)
{
    // An empty chain passes when its head has 0 rows and the Genesis hash, which is what
    // LinkExisting writes for an empty table.
    const THead head = Heads(session, false).value(Latin(table.Table));
    qint64 seq = 0;
    QString hash = Genesis();
    {
        TChainReader reader(session, table);
        TChainRow row;
        while (reader.Next(row)) {
            const QString fault = Fault(table, row, seq, hash);
            if (!fault.isEmpty())
                return BrokenAt(table, row, fault);
            seq = row.Seq.toLongLong();
            hash = row.Hash;
        }
    }
    const QString name = Latin(table.Table);
    if (!head.Found)
        return QStringLiteral("历史记录链断开：表 %1 的链尾记录（history_chain）缺失").arg(name);
    // The walk alone cannot see rows missing from the end; the head can. With 10 in the head and 8
    // reached in the table, the last 2 are reported.
    if (head.Rows > seq)
        return QStringLiteral("历史记录链断开：表 %1 最后的%2行缺失，已被删除（链尾记录序号%3，表中只到%4）")
            .arg(name).arg(head.Rows - seq).arg(head.Rows).arg(seq);
    if (head.Rows != seq || head.Hash != hash)
        return QStringLiteral("历史记录链断开：表 %1 的链尾记录（history_chain）与表中最后一行不符").arg(name);
    summary.append(QStringLiteral("%1 共%2行，链尾哈希 %3").arg(name).arg(seq).arg(hash));
    return QString();
}

} // namespace

// Rows inserted before a later link is refused are undone only by the caller's transaction, so the
// exception must not be swallowed inside it.
void THistoryChain::Append(const TSqlSession &session, const QVector<TLink> &links)
{
    if (links.isEmpty())
        return;
    QHash<QString, THead> heads = Heads(session, true);
    QStringList changed;
    for (const TLink &link : links) {
        const TChainTable &table = TableOf(link.Chain);
        const QString name = Latin(table.Table);
        if (link.Values.size() != table.Columns.size())
            throw EServiceError(QStringLiteral("内部错误：表%1的一行应有%2个值").arg(name).arg(table.Columns.size()));
        const auto head = heads.find(name);
        // A missing head is refused instead of starting again from Genesis, which would put a
        // second place 1 into a table that may already hold rows.
        if (head == heads.end())
            throw EServiceError(QStringLiteral("账簿的历史记录链缺失（history_chain 中没有 %1），不能记入历史，操作没有完成。"
                                               "请系统管理员检查数据库。")
                                    .arg(name));
        // head points into heads, so InsertAfter updates the entry that WriteHeads reads
        // afterwards.
        InsertAfter(session, table, link, *head);
        if (!changed.contains(name))
            changed.append(name);
    }
    WriteHeads(session, changed, heads);
}

void THistoryChain::LinkExisting(const TSqlSession &session)
{
    for (const TChainTable &table : Chains()) {
        QVector<QPair<qint64, QString>> links;
        QString hash = Genesis();
        {
            // Links are collected first and written once the reader is gone, so no UPDATE runs on
            // a table still being read. Three rows get places 1, 2 and 3, and the head gets 3 and
            // the third hash.
            TChainReader reader(session, table);
            TChainRow row;
            while (reader.Next(row)) {
                hash = LinkHash(hash, table, links.size() + 1, row.Values, row.Fields);
                links.append({row.Id, hash});
            }
        }
        for (qsizetype i = 0; i < links.size(); ++i)
            session.Exec(QStringLiteral("UPDATE %1 SET l_seq = ?, vc_hash = ? WHERE l_id = ?").arg(Latin(table.Table)),
                         {qlonglong(i + 1), links.at(i).second, links.at(i).first});
        // Inserted for an empty table too, with 0 and Genesis, because Append refuses a table
        // without a head.
        session.Exec(QStringLiteral("INSERT INTO history_chain (vc_table, l_rows, vc_hash) VALUES (?, ?, ?)"),
                     {Latin(table.Table), qlonglong(links.size()), hash});
    }
}

bool THistoryChain::Check(const TSqlSession &session, QString &report)
{
    QStringList summary;
    for (const TChainTable &table : Chains()) {
        const QString broken = CheckChain(session, table, summary);
        if (!broken.isEmpty()) {
            report = broken;
            return false;
        }
    }
    report = QStringLiteral("历史记录链完整：%1").arg(summary.join(QStringLiteral("；")));
    return true;
}
