#pragma once

// Work on the rows of a large list split in pieces that run side by side: a list of a million
// rows is read and written in a fraction of the time one thread takes. Small lists stay one
// piece on the calling thread.

#include <QtGlobal>

#include <functional>

class TPieceWork
{
public:
    // Pieces for a job over this many rows: one per kRowsPerPiece rows, at most the cores
    // the machine offers and never more than kMaxPieces (the machine is shared).
    static constexpr qsizetype kRowsPerPiece = 16384;
    static constexpr int kMaxPieces = 6;
    static int PiecesFor(qsizetype rows);

    // work(piece) for every piece in [0, pieces): piece 0 on the calling thread, the others
    // on threads of their own. Once all have ended, the first piece's failure, if any, is
    // thrown again here.
    static void Run(int pieces, const std::function<void(int piece)> &work);
};
