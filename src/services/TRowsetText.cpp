#include "TRowsetText.h"

#include "TRowsetBuilder.h"

#include <utility>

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

void TRowsetText::WritePiece(int piece, qsizetype chunkBytes, const std::function<bool(std::string_view chunk)> &hand) const
{
    if (rows_) {
        rows_->handUtf8(firstRow_, piece, chunkBytes, hand);
        return;
    }
    for (qsizetype at = 0; at < written_.size(); at += chunkBytes) {
        if (!hand(std::string_view(written_.constData() + at, std::size_t(std::min(chunkBytes, written_.size() - at)))))
            return;
    }
}

QByteArray TRowsetText::Whole() const
{
    return rows_ ? rows_->utf8(firstRow_, firstByte_) : written_;
}
