/*
 * Keeps the registered host in one pointer shared by its callers, and by default passes a
 * service's text answer on as a QVariant.
 */
#include "THostApplication.h"

namespace {
THostApplication *registeredHost = nullptr;
}

int THostApplication::CallServiceData(const QString &name, const QString &params, QVariant &data, QString &error)
{
    QString text;
    const int result = CallService(name, params, text, error);
    data = text;
    return result;
}

void RegisterHostApplication(THostApplication *host)
{
    registeredHost = host;
}

THostApplication *HostApplication()
{
    return registeredHost;
}
