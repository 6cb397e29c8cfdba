// Format texts: the first eight bytes are the value, the rest the format. The double path and
// the exact decimal path agree on the same decimal.

#include "FormatFloat.h"
#include "FuzzCheck.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    double value = 0;
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    const QString format = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString formatted = FormatFloat(format, value);
    if (!std::isfinite(value) || format.isEmpty())
        return 0;
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    FUZZ_CHECK(result.ec == std::errc());
    const QString decimal = QString::fromLatin1(buffer, result.ptr - buffer);
    FUZZ_CHECK(FormatDecimal(format, decimal) == formatted);
    return 0;
}
