// Rowset XML: malformed text gives no record set and a reason; the streaming reader, its rows
// read in pieces, and the general DOM reader agree on every text; a record set read back from its own writing has the
// same fields and values.

#include "FuzzCheck.h"
#include "RowsetXml.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QString error;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto first = ReadRowsetXml(text, &error);
    const auto general = ReadRowsetXmlThroughDom(text);
    FUZZ_CHECK(bool(first) == bool(general));
    QString piecesError;
    const auto pieces = ReadRowsetXmlInPieces(text, 3, &piecesError);
    FUZZ_CHECK(bool(pieces) == bool(first) && piecesError == error);
    if (!first) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(general->FieldCount() == first->FieldCount());
    FUZZ_CHECK(general->RecordCount() == first->RecordCount());
    FUZZ_CHECK(pieces->RecordCount() == first->RecordCount());
    for (int field = 0; field < first->FieldCount(); ++field) {
        FUZZ_CHECK(pieces->FieldDef(field).DataType == first->FieldDef(field).DataType);
        for (int position = 1; position <= first->RecordCount(); ++position) {
            FUZZ_CHECK(general->TextAt(position, field) == first->TextAt(position, field));
            FUZZ_CHECK(pieces->IsNullAt(position, field) == first->IsNullAt(position, field));
            FUZZ_CHECK(pieces->TextAt(position, field) == first->TextAt(position, field));
        }
    }
    const auto second = ReadRowsetXml(WriteRowsetXml(*first), &error);
    FUZZ_CHECK(second);
    FUZZ_CHECK(second->FieldCount() == first->FieldCount());
    FUZZ_CHECK(second->RecordCount() == first->RecordCount());
    for (int field = 0; field < first->FieldCount(); ++field) {
        FUZZ_CHECK(second->FieldDef(field).Name == first->FieldDef(field).Name);
        FUZZ_CHECK(second->FieldDef(field).DataType == first->FieldDef(field).DataType);
        for (int position = 1; position <= first->RecordCount(); ++position)
            FUZZ_CHECK(second->TextAt(position, field) == first->TextAt(position, field));
    }
    return 0;
}
