/*
 * Passes business calls and status texts on to the registered host and turns result texts into
 * record sets. The narrow call overloads convert to QString and end in the first one, where the
 * host is looked up. An XmlToRecordSet call ends either in refuse, which leaves a null record set
 * and a message, or in finish after ReadRowsetXml has run.
 */
#include "Dllinterface.h"

#include "RowsetXml.h"
#include "THostApplication.h"

#include <algorithm>
#include <string_view>

int BussinessMethod(const QString &name, const QString &params, QVariant &data, QString &error)
{
    // An empty string rather than an invalid QVariant: without a host, XmlToRecordSet still takes
    // data as text and reports it as empty.
    data = QString();
    error.clear();
    THostApplication *host = HostApplication();
    if (!host) {
        error = QStringLiteral("宿主程序未注册，无法读取或保存业务数据。");
        return -1;
    }
    return host->CallServiceData(name, params, data, error);
}

int BussinessMethod(const QByteArray &name, const QByteArray &params, QVariant &data, QString &error)
{
    return BussinessMethod(QString::fromUtf8(name), QString::fromUtf8(params), data, error);
}

int BussinessMethod(const char *name, const char *params, QVariant &data, QString &error)
{
    return BussinessMethod(QString::fromUtf8(name), QString::fromUtf8(params), data, error);
}

namespace {

bool isBlank(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

bool refuse(std::shared_ptr<TRecordSet> &rs, QString *error, const QString &why)
{
    rs.reset();
    if (error)
        *error = why;
    return false;
}

bool finish(std::shared_ptr<TRecordSet> &rs)
{
    if (!rs)
        return false;
    rs->MoveFirst();
    return true;
}

} // namespace

bool XmlToRecordSet(const QString &text, std::shared_ptr<TRecordSet> &rs, QString *error)
{
    if (isBlank(text))
        return refuse(rs, error, QStringLiteral("结果文本为空，没有记录集。"));
    rs = ReadRowsetXml(text, error);
    return finish(rs);
}

bool XmlToRecordSet(const QByteArray &utf8, std::shared_ptr<TRecordSet> &rs, QString *error)
{
    // Only four ASCII blanks count here, while isBlank takes every Unicode space: a lone U+3000 is
    // refused as empty text in the QString form but reaches the reader in this one.
    const std::string_view bytes(utf8.constData(), std::size_t(utf8.size()));
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }))
        return refuse(rs, error, QStringLiteral("结果文本为空，没有记录集。"));
    // Read as the bytes came: no UTF-16 copy, and invalid UTF-8 is refused, not replaced.
    rs = ReadRowsetXml(bytes, error);
    return finish(rs);
}

bool XmlToRecordSet(const QVariant &text, std::shared_ptr<TRecordSet> &rs, QString *error)
{
    // Matches the exact type, so a number or an invalid QVariant is refused instead of converted.
    if (text.typeId() == QMetaType::QByteArray)
        return XmlToRecordSet(text.toByteArray(), rs, error);
    if (text.typeId() == QMetaType::QString)
        return XmlToRecordSet(text.toString(), rs, error);
    return refuse(rs, error, QStringLiteral("结果不是文本，无法转换为记录集。"));
}

QString CurrentAccountBook()
{
    THostApplication *host = HostApplication();
    return host ? host->CurrentAccountBook() : QString();
}

void ShowHostStatus(const QString &text)
{
    if (THostApplication *host = HostApplication())
        host->ShowStatusText(text);
}
