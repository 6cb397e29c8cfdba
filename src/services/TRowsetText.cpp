/*
 * Serves the text from a shared builder that writes its rows on demand when rows_ is set, else
 * from the finished bytes; firstByte_ gives sizes and offsets for both.
 */
#include "TRowsetText.h"

#include "TRowsetBuilder.h"

#include <algorithm>
#include <utility>

// The size is read before the move empties the argument, because firstByte_ is declared ahead of
// written_.
TRowsetText::TRowsetText(QByteArray written) : firstByte_{0, written.size()}, written_(std::move(written)) {}

TRowsetText::TRowsetText(std::shared_ptr<const TRowsetBuilder> rows, std::vector<qsizetype> firstRow,
                         std::vector<qsizetype> firstByte)
    : rows_(std::move(rows)), firstRow_(std::move(firstRow)), firstByte_(std::move(firstByte))
{
}

qsizetype TRowsetText::Size() const
{
    return firstByte_.back();
}

int TRowsetText::Pieces() const
{
    return int(firstByte_.size()) - 1;
}

qsizetype TRowsetText::PieceStart(int piece) const
{
    return firstByte_.at(std::size_t(piece));
}

void TRowsetText::WritePiece(int piece, qsizetype chunkBytes, std::string &chunk, const std::function<bool()> &hand) const
{
    if (rows_) {
        rows_->handUtf8(firstRow_, piece, chunkBytes, chunk, hand);
        return;
    }
    // Ten bytes with chunkBytes 4 go out as 4, 4 and 2; an empty text hands on nothing, and
    // chunkBytes must be above zero for the loop to advance.
    for (qsizetype at = 0; at < written_.size(); at += chunkBytes) {
        chunk.assign(written_.constData() + at, std::size_t(std::min(chunkBytes, written_.size() - at)));
        if (!hand())
            return;
    }
}

QByteArray TRowsetText::Whole() const
{
    return rows_ ? rows_->utf8(firstRow_, firstByte_) : written_;
}
