#pragma once

// A list's rowset in UTF-8 once its rows are in: its length and where each of its pieces
// begins are known before a byte of it is written, so the pieces can be written side by side,
// each by whoever hands it on. The services server sends each piece on a stream of its own
// while it writes it; in-process the pieces are written into one answer.

#include <QByteArray>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TRowsetBuilder;

class TRowsetText
{
public:
    TRowsetText() = default;
    // A text written already: one piece.
    explicit TRowsetText(QByteArray written);

    qsizetype Size() const;
    int Pieces() const;
    // Where a piece begins, in bytes; PieceStart(Pieces()) is Size().
    qsizetype PieceStart(int piece) const;
    // Writes a piece into chunk a chunk at a time, and hands each on, in order, as soon as it
    // holds about chunkBytes (a row is never split): the bytes are written where the caller
    // sends them from. hand answers false to stop.
    void WritePiece(int piece, qsizetype chunkBytes, std::string &chunk, const std::function<bool()> &hand) const;
    // The whole text, its pieces written side by side.
    QByteArray Whole() const;

private:
    friend class TRowsetBuilder;
    TRowsetText(std::shared_ptr<const TRowsetBuilder> rows, std::vector<qsizetype> firstRow, std::vector<qsizetype> firstByte);

    std::shared_ptr<const TRowsetBuilder> rows_; // none for a text written already
    std::vector<qsizetype> firstRow_;            // per piece, and the end
    std::vector<qsizetype> firstByte_{0, 0};
    QByteArray written_;
};
