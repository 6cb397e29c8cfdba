#include "Dllinterface.h"

#include "RowsetXml.h"
#include "THostApplication.h"

int BussinessMethod(const QString &name, const QString &params, QVariant &data, QString &error)
{
    data = QString();
    error.clear();
    THostApplication *host = HostApplication();
    if (!host) {
        error = QStringLiteral("无法调用业务服务“%1”：宿主程序未注册。").arg(name);
        return -1;
    }
    QString text;
    const int result = host->CallService(name, params, text, error);
    data = text;
    return result;
}

int BussinessMethod(const QByteArray &name, const QByteArray &params, QVariant &data, QString &error)
{
    return BussinessMethod(QString::fromUtf8(name), QString::fromUtf8(params), data, error);
}

int BussinessMethod(const char *name, const char *params, QVariant &data, QString &error)
{
    return BussinessMethod(QString::fromUtf8(name), QString::fromUtf8(params), data, error);
}

bool XmlToRecordSet(const QString &text, std::shared_ptr<TRecordSet> &rs)
{
    rs.reset();
    if (text.trimmed().isEmpty())
        return false;
    rs = ReadRowsetXml(text);
    if (!rs)
        return false;
    rs->MoveFirst();
    return true;
}

bool XmlToRecordSet(const QVariant &text, std::shared_ptr<TRecordSet> &rs)
{
    if (text.typeId() != QMetaType::QString && text.typeId() != QMetaType::QByteArray) {
        rs.reset();
        return false;
    }
    return XmlToRecordSet(text.toString(), rs);
}

QString CurrentAccountBook()
{
    THostApplication *host = HostApplication();
    return host ? host->CurrentAccountBook() : QString();
}
