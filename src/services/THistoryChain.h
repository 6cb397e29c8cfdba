#pragma once

// The record history and the operation log as hash chains, one chain per table and book:
// each row keeps its place in the chain (l_seq, 1, 2, ...) and a SHA-256 over the previous
// row's hash, its place and its content (for a history entry with its changed fields), in an
// encoding of our own that does not depend on how a backend prints values. history_chain
// holds each chain's last place and hash; appends lock it, so two writers on PostgreSQL never
// link to the same row, and a row deleted from the end shows too. An edit by anyone who
// does not recompute every later row, a deleted or an inserted row, breaks the chain.

#include <QString>
#include <QVariantList>
#include <QVector>

class TSqlSession;

class THistoryChain
{
public:
    enum class TChain { History, OperationLog };

    // One row of a chain. Values in the chain's columns: History vc_ywlx, l_record, l_ztbh,
    // vc_czlx, vc_czy, d_czsj with fields of vc_zd, vc_jz, vc_xz (numbered in their order);
    // OperationLog vc_table, l_record, vc_action, vc_user, d_time.
    struct TLink
    {
        TChain Chain;
        QVariantList Values;
        QVector<QVariantList> Fields;
    };

    // Appends the rows in their order inside the caller's write transaction; the heads are
    // read and written once for all of them, whichever chains they join.
    static void Append(const TSqlSession &session, const QVector<TLink> &links);

    // The migration that brings the chains: links the rows written before, oldest first.
    static void LinkExisting(const TSqlSession &session);

    // Walks every chain, in the caller's transaction (one snapshot, so that a write going on
    // meanwhile does not look like a break). True when each is whole (report: the rows and last hash of each);
    // false with report naming the first broken link: table, record and row.
    static bool Check(const TSqlSession &session, QString &report);
};
