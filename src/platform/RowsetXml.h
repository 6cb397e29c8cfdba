#pragma once

// The persisted rowset XML that the business services answer with: an s:Schema describing
// the fields, then rs:data with one z:row per record whose attributes are its non-null values.
//
// Read by RowsetXmlReader.cpp (the DOM reader and the entry points), which hands documents of
// the usual shape to the streaming scanner (RowsetXmlScanner.cpp; a long text's rows in pieces
// side by side, joined in order); both share the schema
// reading of RowsetXmlSchema.cpp. Two writers of the text exist: WriteRowsetXml here
// (RowsetXmlWriter.cpp) and the services' TRowsetBuilder, which writes the rows of a query
// directly. RowsetBuilder.WritesWhatTheRecordSetWriterWrites (tests/services) holds the two
// in step: the same rows through both read back the same.

#include "TRecordSet.h"

#include <QString>
#include <memory>
#include <string_view>

// Builds a record set from the text; nullptr and a text naming the fault when the text is
// malformed, uses an unknown data type, or holds a value its field cannot take.
std::shared_ptr<TRecordSet> ReadRowsetXml(std::string_view utf8, QString *error = nullptr);
std::shared_ptr<TRecordSet> ReadRowsetXml(const QString &text, QString *error = nullptr);
// The same with the rows read in up to `pieces` pieces side by side, whatever the text's
// length (ReadRowsetXml splits only long texts): the same record set, the same faults.
// `piecesRead` tells how they were read: in that many pieces, 1 whole, 0 through the DOM.
std::shared_ptr<TRecordSet> ReadRowsetXmlInPieces(std::string_view utf8, int pieces, QString *error = nullptr,
                                                  int *piecesRead = nullptr);
std::shared_ptr<TRecordSet> ReadRowsetXmlInPieces(const QString &text, int pieces, QString *error = nullptr,
                                                  int *piecesRead = nullptr);
// The general reader over a whole DOM, which ReadRowsetXml keeps for documents of unusual
// shape; it reads every document to the same result.
std::shared_ptr<TRecordSet> ReadRowsetXmlThroughDom(std::string_view utf8, QString *error = nullptr);

// Writes every record of the view, in view order, in the same format.
QString WriteRowsetXml(const TRecordSet &rs);
