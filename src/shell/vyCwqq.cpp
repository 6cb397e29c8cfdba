/*
 * Makes the business window for the host, without a parent.
 */
#include "vyCwqq.h"

#include "vyCwqqywFrm.h"

QWidget *SHOW_CWQQ(const char16_t *text, int value, int *result)
{
    Q_UNUSED(text);
    Q_UNUSED(value);
    if (result)
        *result = 0;
    return new TfrmCwqqyw();
}
