#pragma once

// The streaming reader: the rows, nearly all of the text, go from the text straight into the
// columns; the DOM sees only the document around them.

#include "TRecordSet.h"

#include <memory>

namespace RowsetXml {

class RowText;

// Reads the rowset; nullptr when the document has another shape than the streaming reader
// takes, which the DOM reader then reads.
std::shared_ptr<TRecordSet> readStreaming(RowText &text);

} // namespace RowsetXml
