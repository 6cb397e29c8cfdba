/*
 * Splits row work into pieces and runs them side by side. The calling thread takes piece 0 itself,
 * and failures are kept per piece until all threads have ended.
 */
#include "TPieceWork.h"

#include <QThread>

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

int TPieceWork::PiecesFor(qsizetype rows)
{
    const qsizetype wanted = std::max<qsizetype>(1, rows / kRowsPerPiece);
    return int(std::min<qsizetype>({wanted, kMaxPieces, std::max(1, QThread::idealThreadCount())}));
}

void TPieceWork::Run(int pieces, const std::function<void(int piece)> &work)
{
    std::vector<std::exception_ptr> failures(std::size_t(std::max(pieces, 0)));
    const auto guarded = [&](int piece) {
        try {
            work(piece);
        } catch (...) {
            failures[std::size_t(piece)] = std::current_exception();
        }
    };
    {
        // A jthread joins when destroyed, so leaving this block waits for every thread before
        // failures are read.
        std::vector<std::jthread> threads;
        for (int piece = 1; piece < pieces; ++piece)
            threads.emplace_back(guarded, piece);
        if (pieces > 0)
            guarded(0);
    }
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}
