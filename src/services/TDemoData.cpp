#include "TDemoData.h"

#include "EServiceError.h"
#include "TPasswordHasher.h"
#include "TServiceContext.h"
#include "TSqlSession.h"
#include "TValueText.h"
#include "TWriteTransaction.h"

#include <QVariantList>

namespace {

struct TDemoUser
{
    const char *Code;
    const char *Name;
    bool Administrator;
    int Grants[4]; // rights on account sets 1..4, -1 none
    const char *Role;
};

// zhangsan enters, lisi verifies; zhangsan only views set 3 and does not see set 4.
const TDemoUser kUsers[] = {
    {"admin", "系统管理员", true, {15, 15, 15, 15}, "在设置菜单中管理操作员、权限和系统参数"},
    {"zhangsan", "张三", false, {15, 15, 0, -1}, "录入和修改账套1、2的记录，账套3只能查看"},
    {"lisi", "李四", false, {15, 15, 15, 15}, "复核张三录入的记录"},
};

const char *const kAccountSets[][2] = {
    {"稳健增长1号私募基金", "SCJ001"}, {"量化对冲2号私募基金", "SCJ002"},
    {"多策略3号集合计划", "SCJ003"}, {"雪球收益4号专户", "SCJ004"}};

const char *const kCounterparties[][2] = {
    {"A001", "云杉证券股份有限公司"}, {"A002", "白鹭证券股份有限公司"},
    {"A003", "青禾证券股份有限公司"}, {"A004", "石榴证券股份有限公司"}};

// A small fixed sequence, so every first start shows the same books.
class TSequence
{
public:
    qint64 Cents(qint64 low, qint64 high)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return low + qint64((state_ >> 33) % quint64(high - low + 1));
    }

private:
    quint64 state_ = 20240601;
};

// "622201001": bank prefix, account set, serial.
QString FundAccount(int set, int serial)
{
    return QStringLiteral("62220") + QString::number(set) + QString::number(serial).rightJustified(3, QLatin1Char('0'));
}

QVariantList Stamp(const QString &modifier, const QString &verifier)
{
    const QString now = TServiceContext::Now();
    return {modifier, now, verifier.isEmpty() ? QVariant() : QVariant(verifier), verifier.isEmpty() ? QVariant() : QVariant(now),
            verifier.isEmpty() ? 0 : 1};
}

QString Insert(const char *table, const QString &columns, int count)
{
    return QStringLiteral("INSERT INTO %1 (%2, vc_llr, d_xgsj, vc_fhr, d_fhsj, state) VALUES (%3, ?, ?, ?, ?, ?)")
        .arg(QLatin1String(table), columns, TSqlSession::Placeholders(count));
}

} // namespace

QStringList TDemoData::UserCodes()
{
    QStringList codes;
    for (const TDemoUser &user : kUsers)
        codes.append(QString::fromLatin1(user.Code));
    return codes;
}

QString TDemoData::UserRole(const QString &code)
{
    for (const TDemoUser &user : kUsers) {
        if (code == QLatin1String(user.Code))
            return QStringLiteral("%1，%2").arg(QString::fromUtf8(user.Name), QString::fromUtf8(user.Role));
    }
    return QString();
}

void TDemoData::Seed(const TSqlSession &session, const QMap<QString, QString> &passwordsByUserCode, const QDate &lastDay)
{
    for (const QString &code : UserCodes()) {
        if (passwordsByUserCode.value(code).isEmpty())
            throw EServiceError(QStringLiteral("缺少演示用户%1的密码").arg(code));
    }
    TWriteTransaction transaction(session);
    if (session.Scalar(QStringLiteral("SELECT COUNT(*) FROM app_user")).toInt() > 0)
        throw EServiceError(QStringLiteral("数据库中已有用户，不能再建演示数据"));
    SeedReference(session, passwordsByUserCode);
    SeedRecords(session, lastDay);
    transaction.Commit();
}

void TDemoData::SeedReference(const TSqlSession &session, const QMap<QString, QString> &passwords)
{
    for (int set = 1; set <= 4; ++set) {
        session.Exec(QStringLiteral("INSERT INTO account_set (l_ztbh, vc_name, vc_cpdm) VALUES (?, ?, ?)"),
                     {set, QString::fromUtf8(kAccountSets[set - 1][0]), QString::fromLatin1(kAccountSets[set - 1][1])});
        session.Exec(QStringLiteral("INSERT INTO fund_account (l_ztbh, vc_zh, vc_mc, vc_kmdm) VALUES (?, ?, ?, '100201'), (?, ?, ?, '100202')"),
                     {set, FundAccount(set, 1), QStringLiteral("托管银行存款户"),
                      set, FundAccount(set, 2), QStringLiteral("期权保证金存款户")});
    }
    for (const auto &counterparty : kCounterparties)
        session.Exec(QStringLiteral("INSERT INTO counterparty (vc_bh, vc_mc) VALUES (?, ?)"),
                     {QString::fromLatin1(counterparty[0]), QString::fromUtf8(counterparty[1])});
    for (const TDemoUser &user : kUsers) {
        const QString code = QString::fromLatin1(user.Code);
        session.Exec(QStringLiteral("INSERT INTO app_user (vc_code, vc_name, vc_password, l_admin) VALUES (?, ?, ?, ?)"),
                     {code, QString::fromUtf8(user.Name), TPasswordHasher::Hash(passwords.value(code)), user.Administrator ? 1 : 0});
        for (int set = 1; set <= 4; ++set) {
            if (user.Grants[set - 1] >= 0)
                session.Exec(QStringLiteral("INSERT INTO user_grant (vc_user, l_ztbh, l_grant) VALUES (?, ?, ?)"), {code, set, user.Grants[set - 1]});
        }
    }
}

// Per account set two contracts opened three months before lastDay: opening flows, a
// valuation flow each working day, a settlement near the end, weekly fund changes and
// monthly interest. Records older than a week are verified.
void TDemoData::SeedRecords(const TSqlSession &session, const QDate &lastDay)
{
    TSequence sequence;
    const QDate first = lastDay.addMonths(-3);
    for (int set = 1; set <= 4; ++set) {
        // Entered by an operator who may edit the set, verified by another who may verify it.
        const QString enterer = set <= 2 ? QStringLiteral("zhangsan") : QStringLiteral("lisi");
        const QString verifier = set <= 2 ? QStringLiteral("lisi") : QStringLiteral("admin");
        const auto verifierFor = [&](const QDate &day) { return day < lastDay.addDays(-7) ? verifier : QString(); };
        for (int n = 0; n < 2; ++n) {
            const QString contract = QStringLiteral("OTC%1%2").arg(first.toString(QStringLiteral("yyyyMM"))).arg(set * 10 + n, 3, 10, QLatin1Char('0'));
            const QString counterparty = QString::fromLatin1(kCounterparties[(set + n) % 4][0]);
            const QString optionType = QString::number(n + 1);
            const qint64 cost = sequence.Cents(50000000, 300000000);
            session.Exec(QStringLiteral("INSERT INTO option_contract (l_ztbh, vc_hybh, vc_jydsf, vc_qqlx, vc_xybh, d_jyqsr, d_jydqr, vc_jslx,"
                                        " en_hymybj, vc_bz, vc_bddm, vc_bdmc, en_jjqqcb) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'CNY', ?, ?, ?)"),
                         {set, contract, counterparty, optionType, QStringLiteral("ISDA-%1-%2").arg(set).arg(n + 1),
                          TValueText::StoredDate(first), TValueText::StoredDate(first.addYears(1)),
                          n == 0 ? QStringLiteral("现金结算") : QStringLiteral("实物交割"), cost * 20,
                          n == 0 ? QStringLiteral("000300.SH") : QStringLiteral("000905.SH"),
                          n == 0 ? QStringLiteral("云杉大盘指数") : QStringLiteral("云杉成长指数"), cost});
            session.Exec(Insert("opening_flow", QStringLiteral("l_ztbh, d_rq, vc_jydsf, vc_qqlx, vc_hybh, en_bbqqcb, vc_qljszzh, vc_zjzh"), 8),
                         QVariantList{set, TValueText::StoredDate(first), counterparty, optionType, contract, cost, QStringLiteral("3"),
                                      FundAccount(set, 1)} + Stamp(enterer, verifierFor(first)));
            qint64 accumulated = 0;
            for (QDate day = first.addDays(1); day <= lastDay; day = day.addDays(1)) {
                if (day.dayOfWeek() > 5)
                    continue;
                const qint64 change = sequence.Cents(-cost / 50, cost / 40);
                accumulated += change;
                session.Exec(Insert("option_flow", QStringLiteral("vc_ywlx, l_ztbh, d_rq, vc_jydsf, vc_qqlx, vc_hybh, en_qqcb, en_ljgz, en_gzzz, en_qqsz"), 10),
                             QVariantList{QStringLiteral("GZ"), set, TValueText::StoredDate(day), counterparty, optionType, contract, cost,
                                          accumulated, change, cost + accumulated} + Stamp(enterer, verifierFor(day)));
            }
            const QDate settled = lastDay.addDays(-10 - n);
            session.Exec(Insert("option_flow", QStringLiteral("vc_ywlx, l_ztbh, d_rq, vc_jydsf, vc_qqlx, vc_hybh, en_qqcb, en_jscb, en_jsje, vc_jskjszh, vc_qljszzh, vc_zjzh"), 12),
                         QVariantList{QStringLiteral("JS"), set, TValueText::StoredDate(settled), counterparty, optionType, contract, 0, cost / 2,
                                      cost / 2 + accumulated / 2, QStringLiteral("3"), QStringLiteral("1"), FundAccount(set, 1)}
                             + Stamp(enterer, verifierFor(settled)));
        }
        for (QDate day = first; day <= lastDay; day = day.addDays(7)) {
            const QString counterparty = QString::fromLatin1(kCounterparties[set % 4][0]);
            session.Exec(Insert("fund_change", QStringLiteral("l_ztbh, d_rq, vc_jydsf, vc_zjzh, en_zjlx, en_bzj, en_bfj, en_tgh"), 8),
                         QVariantList{set, TValueText::StoredDate(day), counterparty, FundAccount(set, 1),
                                      sequence.Cents(1000, 90000), sequence.Cents(-5000000, 8000000), sequence.Cents(-2000000, 3000000),
                                      sequence.Cents(-8000000, 5000000)} + Stamp(enterer, verifierFor(day)));
        }
        for (QDate day = first.addMonths(1); day <= lastDay; day = day.addMonths(1)) {
            const QString counterparty = QString::fromLatin1(kCounterparties[set % 4][0]);
            session.Exec(Insert("fund_interest", QStringLiteral("l_ztbh, d_rq, vc_jydsf, vc_jskjszh, vc_zjzh, en_jxje"), 6),
                         QVariantList{set, TValueText::StoredDate(day), counterparty, QStringLiteral("1"), QVariant(), sequence.Cents(500, 20000)}
                             + Stamp(enterer, verifierFor(day)));
        }
    }
}
