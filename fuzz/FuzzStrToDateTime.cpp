// Date texts: a text converts to a valid date-time or gives the default, and a converted date
// reads back from its own writing.

#include "FuzzCheck.h"
#include "Vydate.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QDateTime def = vyDateZero();
    const QDateTime read = vyStrToDateTime(text, def);
    if (read == def)
        return 0;
    FUZZ_CHECK(read.isValid());
    const QDateTime again = vyStrToDateTime(vyDateToStr(read), QDateTime());
    FUZZ_CHECK(again.isValid() && again.date() == read.date());
    return 0;
}
