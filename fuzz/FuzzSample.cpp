/*
 * Builds a fixed four-row record set for the sort fuzzer, with text, negative, very large and
 * empty cells among its values.
 */
#include "FuzzSample.h"

#include <string_view>

std::shared_ptr<TRecordSet> FuzzSampleRecordSet()
{
    auto rs = std::make_shared<TRecordSet>();
    rs->AddField({QStringLiteral("l_bh"), TFieldType::ftInteger});
    rs->AddField({QStringLiteral("en_je"), TFieldType::ftBCD, 0, 18, 2});
    rs->AddField({QStringLiteral("f"), TFieldType::ftFloat});
    rs->AddField({QStringLiteral("vc_hybh"), TFieldType::ftWideString, 20});
    rs->AddField({QStringLiteral("d_rq"), TFieldType::ftDate});
    rs->AddField({QStringLiteral("dt"), TFieldType::ftDateTime});
    rs->AddField({QStringLiteral("b"), TFieldType::ftBoolean});
    static constexpr std::string_view kRows[][7] = {
        {"1", "1234.50", "0.1", "AB-01", "2024-01-31", "2024-01-31T10:00:00", "true"},
        {"2", "-0.01", "-2.5e3", "ab'x", "2023-12-01", "2023-12-01T00:00:00", "false"},
        {"3", "", "", "", "", "", ""},
        {"-7", "0", "1e300", "期权", "1999-12-31", "2000-01-01T23:59:59", "1"},
    };
    for (const auto &row : kRows) {
        const TBookmark bookmark = rs->AppendRecord();
        for (int field = 0; field < 7; ++field) {
            // An empty cell is not written, so the field stays as AppendRecord left it: the third
            // row gets only its l_bh of 3. Cells go in by position, so the columns of kRows must
            // follow the AddField order above.
            if (!row[field].empty())
                rs->SetFieldText(bookmark, field, row[field]);
        }
    }
    return rs;
}
