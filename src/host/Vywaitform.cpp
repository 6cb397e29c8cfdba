/*
 * Passes the wait notice calls on to the Seams functions.
 */
#include "Vywaitform.h"

#include "HostSeams.h"

void ShowWaitForm(const QString &text)
{
    Seams::ShowWait(text);
}

void CloseWaitForm()
{
    Seams::CloseWait();
}
