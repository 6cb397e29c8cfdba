// A workstation of its own process, for the tests that run several at once on one book:
//   services_worker open   DB                      open (and migrate) the books, then leave
//   services_worker edit   DB USER COUNT IDS       load and edit valuation records IDS (1,2,3)
//   services_worker verify DB USER COUNT IDS       load, then verify or cancel the verification
//   services_worker write  DB USER                 add records until killed, "added ID" each
//   services_worker write-some DB USER COUNT       add COUNT records, "added ID" each
//   services_worker race   DB USER COUNT IDS       as edit, while the records may be deleted
//   services_worker delete DB USER COUNT IDS       delete IDS as the list shows them, naming the
//                                                  listed version: "deleted ID VERSION" each
//   services_worker look   DB USER                 open as an unprivileged user (dropping root),
//                                                  list, try an add: "reason ...", "listed N",
//                                                  "refused ..." lines
// DB may also be a services server, grpcs://HOST:PORT[,HOST:PORT], trusted through the CA file
// CWQQ_WORKER_CA; passwords are "pw-" and the user code unless CWQQ_DEMO_PASSWORD gives one.
// The editing kinds end with one line "ok N stale N refused N unseen N lost N unexpected N"
// (lost: a server went away during the call, which may or may not have been saved); each
// unexpected refusal is also written to standard error.

#include "RowsetXml.h"
#include "TBusinessServices.h"
#include "TServerServices.h"
#include "TRecordSet.h"

#include <QCoreApplication>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <grp.h>
#include <unistd.h>
#include <memory>

namespace {

struct TCounts
{
    int Ok = 0;
    int Stale = 0;
    int Refused = 0;    // refusals a rule allows for (a verified record is not edited)
    int Unseen = 0;     // a verification that ended on other values than the ones loaded
    int Lost = 0;       // in doubt: the server was lost during the call
    int Unexpected = 0;
};

class TWorkstation
{
public:
    explicit TWorkstation(std::unique_ptr<TServicesBackend> books) : books_(std::move(books)) {}

    int Call(const QString &service, const QString &params)
    {
        return books_->Call(service, params, data_, error_);
    }
    QString Error() const { return error_; }
    QString Data() const { return data_; }

    // The loaded record's amount and state, "" when the load failed.
    QString Load(qint64 id)
    {
        if (Call(QStringLiteral("CWQQ_GZLS_ITEM"), IdDoc(id)) < 0)
            return QString();
        const auto rs = ReadRowsetXml(data_);
        if (!rs || rs->RecordCount() != 1)
            return QString();
        return rs->TextAt(1, rs->FieldIndex(u"en_gzzz")) + QLatin1Char('/') + rs->TextAt(1, rs->FieldIndex(u"state"));
    }

    static QString IdDoc(qint64 id) { return QStringLiteral("<Param id=\"%1\"/>").arg(id); }
    static QString Valuation(qint64 id, const QString &contract, int cents)
    {
        const QString key = id > 0 ? QStringLiteral("id=\"%1\" ").arg(id) : QString();
        return QStringLiteral("<Param %1ztbh=\"1\" rq=\"2031-07-01\" qqlx=\"1\" jyds=\"A001\" hybh=\"%2\" drgzbd=\"%3.%4\" ljgz=\"0\" qqcb=\"0\" qqsz=\"0\"/>")
            .arg(key, contract)
            .arg(cents / 100)
            .arg(cents % 100, 2, 10, QLatin1Char('0'));
    }

private:
    std::unique_ptr<TServicesBackend> books_;
    QString data_;
    QString error_;
};

// What the workstation says when its server went away in the middle of a call.
bool InDoubt(const QString &error)
{
    return error.contains(QStringLiteral("可能已经保存，也可能没有"));
}

void Count(TCounts &counts, int result, const QString &error, const QStringList &allowed)
{
    if (result >= 0) {
        ++counts.Ok;
    } else if (InDoubt(error)) {
        ++counts.Lost;
    } else if (error == QStringLiteral("记录已被他人修改，请刷新后重试")) {
        ++counts.Stale;
    } else if (std::any_of(allowed.cbegin(), allowed.cend(), [&](const QString &text) { return error.contains(text); })) {
        ++counts.Refused;
    } else {
        ++counts.Unexpected;
        std::fprintf(stderr, "unexpected: %s\n", qPrintable(error));
    }
}

QVector<qint64> Ids(const QString &text)
{
    QVector<qint64> ids;
    for (const QString &id : text.split(QLatin1Char(',')))
        ids.append(id.toLongLong());
    return ids;
}

// vanishing: another workstation deletes the records meanwhile.
TCounts Edit(TWorkstation &station, int count, const QVector<qint64> &ids, bool vanishing = false)
{
    TCounts counts;
    const QStringList gone = vanishing ? QStringList{QStringLiteral("不存在")} : QStringList{};
    for (int i = 0; i < count; ++i) {
        const qint64 id = ids.at(i % ids.size());
        if (station.Load(id).isEmpty()) {
            if (!InDoubt(station.Error())) // a load lost with its server changed nothing
                Count(counts, -1, station.Error(), gone);
            continue;
        }
        const int result = station.Call(QStringLiteral("CWQQ_GZLS_Edit"), TWorkstation::Valuation(id, QStringLiteral("SHARED"), 100 + i));
        Count(counts, result, station.Error(), QStringList{QStringLiteral("已复核，不能修改")} + gone);
    }
    return counts;
}

// The version of each listed record among ids.
QMap<qint64, QString> Listed(TWorkstation &station, const QVector<qint64> &ids)
{
    QMap<qint64, QString> versions;
    if (station.Call(QStringLiteral("CWQQ_GZLS_List"),
                     QStringLiteral("<Param ztbh=\"1\" begindate=\"2031-07-01\" enddate=\"2031-07-01\" ywlx=\"GZ\"/>")) < 0)
        return versions;
    const auto rs = ReadRowsetXml(station.Data());
    for (int recNo = 1; rs && recNo <= rs->RecordCount(); ++recNo) {
        const qint64 id = rs->ValueAt(recNo, rs->FieldIndex(u"l_bh")).toLongLong();
        if (ids.contains(id))
            versions.insert(id, rs->ValueAt(recNo, rs->FieldIndex(u"l_version")).toString());
    }
    return versions;
}

// Deletes as the lists do: the current record with the version the list showed.
TCounts Delete(TWorkstation &station, int count, const QVector<qint64> &ids)
{
    TCounts counts;
    for (int i = 0; i < count; ++i) {
        const QMap<qint64, QString> versions = Listed(station, ids);
        if (versions.isEmpty())
            break;
        const auto pick = std::next(versions.cbegin(), i % versions.size());
        const int result = station.Call(QStringLiteral("CWQQ_GZLS_Del"),
                                        QStringLiteral("<Param id=\"%1\" version=\"%2\"/>").arg(pick.key()).arg(pick.value()));
        Count(counts, result, station.Error(), {});
        if (result >= 0) {
            std::printf("deleted %lld %s\n", pick.key(), qPrintable(pick.value()));
            std::fflush(stdout);
        }
    }
    return counts;
}

TCounts Verify(TWorkstation &station, int count, const QVector<qint64> &ids)
{
    TCounts counts;
    for (int i = 0; i < count; ++i) {
        const qint64 id = ids.at(i % ids.size());
        const QString loaded = station.Load(id);
        if (loaded.isEmpty()) {
            if (!InDoubt(station.Error()))
                Count(counts, -1, station.Error(), {});
            continue;
        }
        const bool verify = loaded.endsWith(QLatin1String("/0"));
        const int result = station.Call(verify ? QStringLiteral("CWQQ_GZLS_Verify") : QStringLiteral("CWQQ_GZLS_UnVerify"), TWorkstation::IdDoc(id));
        Count(counts, result, station.Error(), {});
        // A verified record is edited by nobody: it must still hold what was loaded.
        if (result >= 0 && verify && station.Load(id) != QString(loaded).replace(QLatin1String("/0"), QLatin1String("/1")))
            ++counts.Unseen;
    }
    return counts;
}

// Adds count records, or until killed when count is 0.
int Write(TWorkstation &station, int count)
{
    for (int i = 0; count == 0 || i < count; ++i) {
        const int id = station.Call(QStringLiteral("CWQQ_GZLS_Add"), TWorkstation::Valuation(0, QStringLiteral("KILL-%1").arg(i), 100 + i));
        if (id <= 0 && InDoubt(station.Error())) {
            std::printf("lost %s\n", qPrintable(station.Error()));
            std::fflush(stdout);
            continue;
        }
        if (id <= 0) {
            std::fprintf(stderr, "unexpected: %s\n", qPrintable(station.Error()));
            return 1;
        }
        std::printf("added %d\n", id);
        std::fflush(stdout);
    }
    return 0;
}

// A root process writes any file: the look at a read-only book is taken as nobody.
bool DropRoot()
{
    constexpr uid_t kNobody = 65534;
    return ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0
                                && ::setresuid(kNobody, kNobody, kNobody) == 0);
}

int Look(const QString &db, const QString &user)
{
    QString error;
    std::unique_ptr<TBusinessServices> books = TBusinessServices::Open(db, error);
    if (!books || !books->Login(user, QStringLiteral("pw-") + user, error)) {
        std::printf("failed %s\n", qPrintable(error));
        return 0;
    }
    std::printf("reason %s\n", qPrintable(books->ReadOnlyReason()));
    QString data;
    const int listed = books->Call(QStringLiteral("CWQQ_GZLS_List"),
                                   QStringLiteral("<Param ztbh=\"1\" begindate=\"2000-01-01\" enddate=\"2099-12-31\" ywlx=\"GZ\"/>"), data, error);
    const auto rs = listed >= 0 ? ReadRowsetXml(data) : nullptr;
    std::printf("listed %d\n", rs ? rs->RecordCount() : -1);
    TWorkstation station(std::move(books));
    if (station.Call(QStringLiteral("CWQQ_GZLS_Add"), TWorkstation::Valuation(0, QStringLiteral("RO"), 100)) < 0)
        std::printf("refused %s\n", qPrintable(station.Error().section(QLatin1Char('\n'), 0, 0)));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: services_worker open|edit|verify|race|delete|write|write-some|look DB [USER [COUNT IDS]]\n");
        return 2;
    }
    const QString mode = args.at(1);
    if (mode == QLatin1String("look")) {
        if (!DropRoot()) {
            std::fprintf(stderr, "unexpected: cannot drop root\n");
            return 1;
        }
        return Look(args.at(2), args.value(3));
    }
    QString error;
    std::unique_ptr<TServicesBackend> books;
    if (args.at(2).startsWith(QLatin1String("grpcs://")))
        books = TServerServices::Connect(args.at(2), qEnvironmentVariable("CWQQ_WORKER_CA"), error);
    else
        books = TBusinessServices::Open(args.at(2), error);
    if (!books) {
        std::fprintf(stderr, "unexpected: %s\n", qPrintable(error));
        return 1;
    }
    if (mode == QLatin1String("open"))
        return 0;
    const QString user = args.value(3);
    const QString password = qEnvironmentVariable("CWQQ_DEMO_PASSWORD", QStringLiteral("pw-") + user);
    if (!books->Login(user, password, error)) {
        std::fprintf(stderr, "unexpected: %s\n", qPrintable(error));
        return 1;
    }
    TWorkstation station(std::move(books));
    if (mode == QLatin1String("write"))
        return Write(station, 0);
    if (mode == QLatin1String("write-some"))
        return Write(station, args.value(4).toInt());
    const int count = args.value(4).toInt();
    const QVector<qint64> ids = Ids(args.value(5));
    const TCounts counts = mode == QLatin1String("edit")     ? Edit(station, count, ids)
                         : mode == QLatin1String("race")     ? Edit(station, count, ids, true)
                         : mode == QLatin1String("delete")   ? Delete(station, count, ids)
                                                             : Verify(station, count, ids);
    std::printf("ok %d stale %d refused %d unseen %d lost %d unexpected %d\n", counts.Ok, counts.Stale, counts.Refused, counts.Unseen,
                counts.Lost, counts.Unexpected);
    return 0;
}
