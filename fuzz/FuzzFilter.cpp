// Filter texts: a text either parses and shows a subset, or is refused with the filter, view
// and cursor left as they were.

#include "FilterExpression.h"
#include "FuzzCheck.h"
#include "FuzzSample.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        FilterExpression::Parse(text);
    } catch (const EDatabaseError &error) {
        FUZZ_CHECK(!error.Message().isEmpty());
    }

    static const auto rs = FuzzSampleRecordSet();
    const int total = rs->RecordCount();
    rs->MoveLast();
    const TBookmark current = rs->Bookmark();
    try {
        rs->SetFilter(text);
        FUZZ_CHECK(rs->RecordCount() <= total);
    } catch (const EDatabaseError &error) {
        FUZZ_CHECK(!error.Message().isEmpty());
        FUZZ_CHECK(rs->Filter().isEmpty());
        FUZZ_CHECK(rs->RecordCount() == total);
        FUZZ_CHECK(rs->Bookmark() == current);
    }
    rs->SetFilter(QString());
    return 0;
}
