/*
 * Turns the verification parameter's text into an int: "2" gives 2, while text such as "yes"
 * throws instead of passing as 0.
 */
#include "VerifySetting.h"

#include "Vypubutils.h"

#include <stdexcept>

int ReadVerifySetting()
{
    const QString text = GetSysParam(0, QStringLiteral("JCSZ_CWQQSFFH"), QStringLiteral("1"));
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw std::invalid_argument(
            QStringLiteral("系统参数 JCSZ_CWQQSFFH 的值“%1”不是整数").arg(text).toStdString());
    return value;
}
