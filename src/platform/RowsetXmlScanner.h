#pragma once

// The streaming reader: the rows, nearly all of the text, go from the text straight into the
// columns; the DOM sees only the document around them.

#include "TRecordSet.h"

#include <QStringView>

#include <memory>
#include <string_view>

namespace RowsetXml {

// Reads the rowset from the whole text, a long text's rows in up to `pieces` pieces side by
// side (0: as many as its length calls for); nullptr when the document has another shape than
// the streaming reader takes, which the DOM reader then reads. A QString is converted a window
// at a time. `piecesRead`, when given, is set to the pieces the rows were read in.
std::shared_ptr<TRecordSet> readStreaming(std::string_view whole, int pieces, int *piecesRead = nullptr);
std::shared_ptr<TRecordSet> readStreaming(QStringView whole, int pieces, int *piecesRead = nullptr);

} // namespace RowsetXml
