// Sort texts: a text either parses and orders every record, or is refused with the sort left
// as it was.

#include "FuzzCheck.h"
#include "FuzzSample.h"
#include "SortExpression.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        for (const TSortKey &key : SortExpression::Parse(text))
            FUZZ_CHECK(!key.Field.isEmpty());
    } catch (const EDatabaseError &error) {
        FUZZ_CHECK(!error.Message().isEmpty());
    }

    static const auto rs = FuzzSampleRecordSet();
    const int total = rs->RecordCount();
    try {
        rs->SetSort(text);
    } catch (const EDatabaseError &error) {
        FUZZ_CHECK(!error.Message().isEmpty());
        FUZZ_CHECK(rs->Sort().isEmpty());
    }
    FUZZ_CHECK(rs->RecordCount() == total);
    rs->SetSort(QString());
    return 0;
}
