#pragma once

#include "TServicesBackend.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace grpc {
class Channel;
class ChannelCredentials;
class ClientContext;
class Status;
} // namespace grpc
namespace cwqq {
class CallPiece;
} // namespace cwqq

// The business services of a shared book, reached through cwqq-server over TLS: the
// workstation holds no database login, only the CA that signed the servers' certificates.
// Several servers of one book may be named; when the one in use is lost, the next one takes
// over the same session.
class TServerServices : public TServicesBackend
{
public:
    // address: grpcs://HOST:PORT, or several as grpcs://HOST:PORT,HOST:PORT. Checks that a
    // server answers; nullptr and a text when none does.
    static std::unique_ptr<TServerServices> Connect(const QString &address, const QString &caFile, QString &error);
    ~TServerServices() override;

    bool Login(const QString &userCode, const QString &password, QString &error) override;
    void Logout() override;
    QString CurrentUser() const override;
    QString CurrentUserName() const override;
    bool IsAdministrator() const override;
    int Call(const QString &service, const QString &params, QString &data, QString &error) override;
    int CallUtf8(const QString &service, const QString &params, QByteArray &data, QString &error) override;
    QString SysParam(const QString &name, bool &found) const override;
    bool SetSysParam(const QString &name, const QString &value, QString &error) override;
    QMap<QString, QString> SysParams() const override;
    bool Dictionary(const QString &name, QStringList &codes, QStringList &texts) const override;
    int BookGrant(int accountSet) const override;
    QVector<TAccountSetRow> AccountSets(int entryId) const override;
    QDate AccountDate() const override;
    void SetAccountDate(const QDate &date) override;
    QString DatabaseDescription() const override;
    QString ReadOnlyReason() const override;
    bool CheckConnection(QString &error) const override;

    // The server in use, as HOST:PORT.
    QString CurrentServer() const;

private:
    TServerServices(const QStringList &endpoints, const QByteArray &caPem);

    struct TEndpoint;
    enum class TRetry { OtherServers, None };

    // Runs one call on the server in use; a server that cannot be reached hands a call that
    // may be repeated over to the next one. Returns the status of the last try.
    template <typename Invocation>
    grpc::Status Invoke(int deadlineMs, TRetry retry, Invocation invocation) const;
    void Prepare(grpc::ClientContext &context, int deadlineMs) const;
    TEndpoint &Endpoint(int index) const;
    std::shared_ptr<grpc::ChannelCredentials> Credentials() const;
    bool Reachable(int index, int waitMs) const;
    QString StatusText(const grpc::Status &status, int index) const;
    void ForgetSession();
    // Sends a call and hands each piece of its answer's UTF-8 to append, after begin was told
    // how long the answer is (a hint only); none when the call failed, with error saying why.
    // Offered several streams, the server may answer a long text in parts: parted is handed
    // the call's one piece and fetches them.
    using TParted = std::function<bool(int endpoint, const cwqq::CallPiece &head, QString &error)>;
    std::optional<int> Receive(const QString &service, const QString &params, QString &error,
                               const std::function<void(qint64 size)> &begin,
                               const std::function<void(const std::string &piece)> &append, int streams = 1,
                               const TParted &parted = {});
    // The parts of a long answer into data (its exact length), side by side, each on a
    // connection of its own to the server that made it.
    bool ReceiveParts(int endpoint, const cwqq::CallPiece &head, QByteArray &data, QString &error);

    QStringList FEndpoints;
    QByteArray FCaPem;
    std::vector<std::unique_ptr<TEndpoint>> FChannels;
    mutable int FCurrent = 0;
    QString FToken;
    QString FUserCode;
    QString FUserName;
    bool FAdministrator = false;
};
