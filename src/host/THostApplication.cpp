/*
 * Keeps one unowned pointer to the running host; registering again replaces it.
 */
#include "THostApplication.h"

namespace {
THostApplication *registeredHost = nullptr;
}

void RegisterHostApplication(THostApplication *host)
{
    registeredHost = host;
}

THostApplication *HostApplication()
{
    return registeredHost;
}
