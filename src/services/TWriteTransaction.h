#pragma once

#include "TSqlSession.h"

// One write: begun on construction, rolled back unless Commit ran, so a refusal or an
// exception half-way leaves the books as they were.
class TWriteTransaction
{
public:
    explicit TWriteTransaction(const TSqlSession &session) : session_(session) { session_.Begin(); }
    ~TWriteTransaction()
    {
        if (open_) {
            try {
                session_.Rollback();
            } catch (...) {
                // The connection is gone; the server drops the transaction with it.
            }
        }
    }
    TWriteTransaction(const TWriteTransaction &) = delete;
    TWriteTransaction &operator=(const TWriteTransaction &) = delete;

    void Commit()
    {
        session_.Commit();
        open_ = false;
    }

private:
    const TSqlSession &session_;
    bool open_ = true;
};
