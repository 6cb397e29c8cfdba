/*
 * Client side of the book server over gRPC and TLS: the methods fill a request message, send it
 * and turn the reply into Qt types. Lookups, login and logout go through Invoke, which moves on to
 * the next server when one is unavailable. Call and CallUtf8 go through Receive, which looks for a
 * reachable server first and then sends the call just once, since a lost call may already have
 * been saved. FCurrent, the index of the server in use, is shared by all of these and moves even
 * in const methods. Login sets FToken, which Prepare then attaches to each request.
 */
#include "TServerServices.h"

#include "BookServer.grpc.pb.h"
#include "TPieceWork.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <cstring>

namespace {

// gRPC takes only lower-case metadata keys, and the server has to look for this same key.
const char *const kTokenKey = "cwqq-session";
// Deadlines: a login hashes a password and may wait for a busy book; a list may be large.
constexpr int kLoginDeadlineMs = 30000;
constexpr int kLookupDeadlineMs = 15000;
constexpr int kCallDeadlineMs = 120000;
constexpr int kProbeDeadlineMs = 5000;
// Spent on each server in turn: with three servers and none reachable, Receive gives up after up
// to 9 seconds.
constexpr int kConnectWaitMs = 3000;
// 1,048,576 + 16 = 1,048,592 characters of spare room in Call's buffer; a piece that needs more
// makes the buffer grow.
constexpr qsizetype kPieceSlack = (1 << 20) + 16;

std::string Utf8(const QString &text)
{
    return text.toStdString();
}

QString Text(const std::string &text)
{
    return QString::fromStdString(text);
}

grpc::ChannelArguments ChannelArguments()
{
    grpc::ChannelArguments arguments;
    // An idle workstation still notices a server that went away, and the server a gone workstation.
    arguments.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, 20000);
    // A ping unanswered for this long closes the connection, so a dead server shows after about 20
    // + 10 = 30 seconds.
    arguments.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 10000);
    // Without this, pings are sent only while a call is running.
    arguments.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    // 0 lifts the limit on pings with no data between them, which would otherwise silence an idle
    // connection.
    arguments.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
    // A lost server is tried again soon, not after gRPC's default back-off of up to two minutes.
    arguments.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 500);
    // The wait between attempts grows from half a second but stops at 5 seconds.
    arguments.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 5000);
    return arguments;
}

// The scheme stands once, before the whole list: a:7000,b:7001 after it gives two endpoints. An
// empty part, as after a trailing comma, refuses the whole address.
bool ParseEndpoints(const QString &address, QStringList &endpoints, QString &error)
{
    static const QString scheme = QStringLiteral("grpcs://");
    if (!address.startsWith(scheme)) {
        error = QStringLiteral("服务器地址 %1 无效：应为 grpcs://主机:端口（只经 TLS 连接）。").arg(address);
        return false;
    }
    // An IPv6 host has to stand in brackets, as its own colons could not be told from the one
    // before the port.
    static const QRegularExpression endpoint(QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9.-]+):([0-9]{1,5})$"));
    for (const QString &part : address.mid(scheme.size()).split(QLatin1Char(','))) {
        const QRegularExpressionMatch match = endpoint.match(part.trimmed());
        // The pattern lets through 0 and 99999, so the range is checked here; five digits always
        // fit an int.
        if (!match.hasMatch() || match.captured(2).toInt() < 1 || match.captured(2).toInt() > 65535) {
            error = QStringLiteral("服务器地址 %1 无效：应为 grpcs://主机:端口，多台服务器用逗号隔开。").arg(address);
            return false;
        }
        endpoints.append(part.trimmed());
    }
    return true;
}

} // namespace

// One server of the list. The channel is kept beside its stub because Reachable asks it for the
// connection's state.
struct TServerServices::TEndpoint
{
    std::shared_ptr<grpc::Channel> Channel;
    std::unique_ptr<cwqq::BookServer::Stub> Stub;
    // Further connections, made at the first long answer, that carry its parts beside Stub's.
    std::vector<std::unique_ptr<cwqq::BookServer::Stub>> Lanes;
};

// FChannels gets one entry per endpoint in the same order, so one index, such as FCurrent, serves
// both lists. Creating a channel does not connect yet; that happens at the first use.
TServerServices::TServerServices(const QStringList &endpoints, const QByteArray &caPem)
    : FEndpoints(endpoints), FCaPem(caPem)
{
    for (const QString &endpoint : FEndpoints) {
        auto channel = std::make_unique<TEndpoint>();
        channel->Channel = grpc::CreateCustomChannel(Utf8(endpoint), Credentials(), ChannelArguments());
        channel->Stub = cwqq::BookServer::NewStub(channel->Channel);
        FChannels.push_back(std::move(channel));
    }
}

std::shared_ptr<grpc::ChannelCredentials> TServerServices::Credentials() const
{
    grpc::SslCredentialsOptions tls;
    // These roots take the place of gRPC's default ones, so the server's certificate has to be
    // issued under this CA.
    tls.pem_root_certs = FCaPem.toStdString();
    return grpc::SslCredentials(tls);
}

TServerServices::~TServerServices()
{
    // Ends the session on the server as well, so destruction can block for the probe deadline.
    Logout();
}

std::unique_ptr<TServerServices> TServerServices::Connect(const QString &address, const QString &caFile, QString &error)
{
    QStringList endpoints;
    if (!ParseEndpoints(address, endpoints, error))
        return nullptr;
    QFile ca(caFile);
    if (caFile.isEmpty() || !ca.open(QIODevice::ReadOnly)) {
        error = caFile.isEmpty() ? QStringLiteral("连接服务器需要用 --ca 指定签发服务器证书的 CA 证书文件。")
                                 : QStringLiteral("无法读取 CA 证书文件 %1：%2").arg(caFile, ca.errorString());
        return nullptr;
    }
    std::unique_ptr<TServerServices> services(new TServerServices(endpoints, ca.readAll()));
    // A server that answers refuses the call without a session: then it is there.
    if (!services->CheckConnection(error))
        return nullptr;
    // CheckConnection writes error only on failure, so text the caller passed in is cleared here.
    error.clear();
    return services;
}

// A ClientContext serves a single call, so each attempt makes a new one and brings it here. The
// deadline counts from now, which gives a retry the full time again. Before a login no token is
// attached.
void TServerServices::Prepare(grpc::ClientContext &context, int deadlineMs) const
{
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(deadlineMs));
    if (!FToken.isEmpty())
        context.AddMetadata(kTokenKey, FToken.toStdString());
}

TServerServices::TEndpoint &TServerServices::Endpoint(int index) const
{
    return *FChannels.at(size_t(index));
}

bool TServerServices::Reachable(int index, int waitMs) const
{
    const auto &channel = FChannels.at(size_t(index))->Channel;
    // Passing true also makes an idle channel start connecting, which the wait below relies on.
    if (channel->GetState(true) == GRPC_CHANNEL_READY)
        return true;
    return channel->WaitForConnected(std::chrono::system_clock::now() + std::chrono::milliseconds(waitMs));
}

// Runs invocation on the current server and, with TRetry::OtherServers, on the following ones as
// long as the status is UNAVAILABLE; any other status is returned at once. With three servers and
// FCurrent at 1, the order is 1, 2, 0. A request may therefore reach more than one server and has
// to bear being repeated.
template <typename Invocation>
grpc::Status TServerServices::Invoke(int deadlineMs, TRetry retry, Invocation invocation) const
{
    grpc::Status status;
    const int count = retry == TRetry::OtherServers ? int(FChannels.size()) : 1;
    for (int attempt = 0; attempt < count; ++attempt) {
        grpc::ClientContext context;
        Prepare(context, deadlineMs);
        status = invocation(*Endpoint(FCurrent).Stub, context);
        if (status.error_code() != grpc::StatusCode::UNAVAILABLE)
            return status;
        // Not moved after the last attempt, so FCurrent still names the server that gave the
        // returned status, as callers of StatusText expect.
        if (attempt + 1 < count)
            FCurrent = (FCurrent + 1) % int(FChannels.size());
    }
    return status;
}

// Turns a failed status into the text for the user. The index has to be that of the server which
// gave the status: callers pass FCurrent after Invoke, or the index they kept.
QString TServerServices::StatusText(const grpc::Status &status, int index) const
{
    const QString server = FEndpoints.at(index);
    switch (status.error_code()) {
    case grpc::StatusCode::UNAVAILABLE:
        // The server's own refusal (it could not use the books) comes in Chinese already.
        if (Text(status.error_message()).startsWith(QStringLiteral("服务器")))
            return Text(status.error_message());
        // Each server of the book was tried before this is said.
        return QStringLiteral("无法连接服务器 %1。请确认服务器已启动、地址和端口无误，并且 --ca 所给的证书"
                              "签发了服务器的证书。（%2）")
            .arg(FEndpoints.join(QStringLiteral("、")), Text(status.error_message()));
    case grpc::StatusCode::DEADLINE_EXCEEDED:
        return QStringLiteral("服务器 %1 没有及时应答，请稍后再试。").arg(server);
    case grpc::StatusCode::UNAUTHENTICATED:
    // These two carry the server's own words, which are shown unchanged.
    case grpc::StatusCode::INVALID_ARGUMENT:
        return Text(status.error_message());
    case grpc::StatusCode::RESOURCE_EXHAUSTED:
        return QStringLiteral("发往服务器 %1 的内容超过了每条消息 4 MiB 的上限。").arg(server);
    default:
        return QStringLiteral("服务器 %1 出错：%2").arg(server, Text(status.error_message()));
    }
}

bool TServerServices::Login(const QString &userCode, const QString &password, QString &error)
{
    // Ends an earlier session and clears FToken, so the request goes out without a session and a
    // failed login leaves nobody logged in.
    Logout();
    cwqq::LoginRequest request;
    request.set_user_code(Utf8(userCode));
    request.set_password(Utf8(password));
    cwqq::LoginReply reply;
    const grpc::Status status = Invoke(kLoginDeadlineMs, TRetry::OtherServers,
                                       [&](cwqq::BookServer::Stub &stub, grpc::ClientContext &context) {
                                           return stub.Login(&context, request, &reply);
                                       });
    if (!status.ok()) {
        error = StatusText(status, FCurrent);
        return false;
    }
    // A refused login arrives as an OK status with ok unset in the reply; the status above covers
    // only the transport and server errors.
    if (!reply.ok()) {
        error = Text(reply.error());
        return false;
    }
    // The session's fields are set together, and only after both checks.
    FToken = QString::fromStdString(reply.token());
    FUserCode = userCode;
    FUserName = Text(reply.user_name());
    FAdministrator = reply.administrator();
    return true;
}

// Clears the local side only; telling the server is up to Logout.
void TServerServices::ForgetSession()
{
    FToken.clear();
    FUserCode.clear();
    FUserName.clear();
    FAdministrator = false;
}

void TServerServices::Logout()
{
    // Keeps the destructor, and a Login with no earlier session, from sending a call for nothing.
    if (FToken.isEmpty())
        return;
    cwqq::Empty request;
    cwqq::Empty reply;
    // A server that is gone ends the session by its idle time.
    Invoke(kProbeDeadlineMs, TRetry::OtherServers, [&](cwqq::BookServer::Stub &stub, grpc::ClientContext &context) {
        return stub.Logout(&context, request, &reply);
    });
    // Done whatever the status was, so the client is logged out even if no server could be
    // reached.
    ForgetSession();
}

QString TServerServices::CurrentUser() const
{
    return FUserCode;
}

QString TServerServices::CurrentUserName() const
{
    return FUserName;
}

bool TServerServices::IsAdministrator() const
{
    return FAdministrator;
}

// Returns the server's result with its answer as text, or -1 and empty data when no complete
// answer came. Receive calls the first function once with the announced size and the second for
// each piece.
int TServerServices::Call(const QString &service, const QString &params, QString &data, QString &error)
{
    data.clear();
    // Each piece is decoded straight onto the text: no whole UTF-8 copy of it.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Characters decoded so far. Until the truncate below, data.size() is only the room available.
    qsizetype length = 0;
    const std::optional<int> result = Receive(
        service, params, error,
        // The UTF-8 length is never less than the text's; a piece's decoding may claim up to a
        // piece more than it gives.
        [&](qint64 size) { data.resize(qsizetype(std::max<qint64>(size, 0)) + kPieceSlack); },
        [&](const std::string &piece) {
            // Room has to be made first, as appendToBuffer does not check bounds. A character
            // split between two pieces is held in the decoder and finished with the next one, so
            // pieces may end anywhere.
            const qsizetype most = length + utf8.requiredSpace(qsizetype(piece.size()));
            if (most > data.size())
                data.resize(most);
            length = utf8.appendToBuffer(data.data() + length, QByteArrayView(piece)) - data.constData();
        });
    // An answer of 3,000 bytes gets a buffer of 3,000 + 1,048,592 = 1,051,592 characters; if it is
    // all three-byte Chinese characters, length is 1,000 and the rest is cut off.
    data.truncate(result ? length : 0);
    return result.value_or(-1);
}

// Keeps the answer as UTF-8 bytes. It also offers the server several streams, so a long answer may
// come as a head piece that names its parts; ReceiveParts then fills data, and the two piece
// functions are not called.
int TServerServices::CallUtf8(const QString &service, const QString &params, QByteArray &data, QString &error)
{
    data.clear();
    const std::optional<int> result = Receive(
        service, params, error, [&](qint64 size) { data.reserve(qsizetype(std::max<qint64>(size, 0))); },
        [&](const std::string &piece) { data.append(piece.data(), qsizetype(piece.size())); }, TPieceWork::kMaxPieces,
        [&](int endpoint, const cwqq::CallPiece &head, QString &partError) {
            return ReceiveParts(endpoint, head, data, partError);
        });
    // Pieces may have been appended before the failure; a partial answer is never handed out.
    if (!result)
        data.clear();
    return result.value_or(-1);
}

// Sends one call and passes its pieces on. The first piece carries the result, the error text and
// the size. A result that arrived is returned even if the service itself failed, with its text in
// error; nullopt means that no complete answer came, and error says why.
std::optional<int> TServerServices::Receive(const QString &service, const QString &params, QString &error,
                                            const std::function<void(qint64 size)> &begin,
                                            const std::function<void(const std::string &piece)> &append, int streams,
                                            const TParted &parted)
{
    error.clear();
    // A server that is gone is left before the call is sent, so nothing is in doubt.
    bool reachable = Reachable(FCurrent, kConnectWaitMs);
    for (int i = 1; !reachable && i < int(FChannels.size()); ++i) {
        const int next = (FCurrent + i) % int(FChannels.size());
        if (Reachable(next, kConnectWaitMs)) {
            FCurrent = next;
            reachable = true;
        }
    }
    if (!reachable) {
        // No call was made, so the status is built here; its English text ends up in the brackets
        // of the message.
        error = StatusText(grpc::Status(grpc::StatusCode::UNAVAILABLE, "no server reachable"), FCurrent);
        return std::nullopt;
    }
    cwqq::CallRequest request;
    request.set_service(Utf8(service));
    request.set_params(Utf8(params));
    request.set_streams(streams);
    grpc::ClientContext context;
    Prepare(context, kCallDeadlineMs);
    // Parts are fetched from the server that took the call, and errors name it, although FCurrent
    // moves on below.
    const int used = FCurrent;
    std::unique_ptr<grpc::ClientReader<cwqq::CallPiece>> reader(Endpoint(used).Stub->Call(&context, request));
    cwqq::CallPiece piece;
    cwqq::CallPiece head;
    int result = -1;
    // Stays true when the stream ends without a single piece.
    bool first = true;
    while (reader->Read(&piece)) {
        if (first) {
            result = piece.result();
            error = Text(piece.error());
            first = false;
            if (!piece.answer().empty()) {
                // Such a piece describes an answer to be fetched in parts, so neither begin nor
                // append sees it. It is copied because the next Read overwrites piece.
                head = piece;
                continue;
            }
            begin(piece.size());
        }
        append(piece.data());
    }
    // Read returns false at a normal end and at a failure alike; only Finish tells which it was.
    const grpc::Status status = reader->Finish();
    if (status.ok() && !head.answer().empty()) {
        QString partError;
        if (parted && parted(used, head, partError))
            return result;
        // Without a parted function an answer in parts cannot be taken, and the call counts as
        // unreadable.
        error = parted ? partError : QStringLiteral("服务器 %1 的应答无法读取，请重试。").arg(FEndpoints.at(used));
        return std::nullopt;
    }
    // An OK stream that brought no piece holds no result and is treated as a failure.
    if (status.ok() && !first)
        return result;
    error = StatusText(status, used);
    // The doubt below applies only to a lost connection. Other codes, and an UNAVAILABLE worded by
    // the server itself, keep the text from StatusText, and FCurrent stays.
    if (status.error_code() != grpc::StatusCode::UNAVAILABLE || Text(status.error_message()).startsWith(QStringLiteral("服务器")))
        return std::nullopt;
    // Lost while the call was under way: whether it was saved is for the user to look up.
    const QString doubt = QStringLiteral("与服务器 %1 的连接在操作进行中断开：这次操作可能已经保存，也可能没有。").arg(FEndpoints.at(used));
    if (FChannels.size() < 2) {
        error = doubt + QStringLiteral("请在连接恢复后刷新列表核对，再继续。");
        return std::nullopt;
    }
    // Later calls go to the next server, but this one is not sent again: with two servers and used
    // at 1, FCurrent becomes 0 and the user checks the list first.
    FCurrent = (used + 1) % int(FChannels.size());
    error = doubt + QStringLiteral("已改连服务器 %1，请刷新列表核对后再继续。").arg(FEndpoints.at(FCurrent));
    return std::nullopt;
}

// found is false both for an unknown name and when the lookup failed; the returned text is empty
// after a failure.
QString TServerServices::SysParam(const QString &name, bool &found) const
{
    found = false;
    cwqq::NameRequest request;
    request.set_name(Utf8(name));
    cwqq::SysParamReply reply;
    const grpc::Status status = Invoke(kLookupDeadlineMs, TRetry::OtherServers,
                                       [&](cwqq::BookServer::Stub &stub, grpc::ClientContext &context) {
                                           return stub.SysParam(&context, request, &reply);
                                       });
    if (!status.ok())
        return QString();
    found = reply.found();
    return Text(reply.value());
}

bool TServerServices::SetSysParam(const QString &name, const QString &value, QString &error)
{
    cwqq::SetSysParamRequest request;
    request.set_name(Utf8(name));
    request.set_value(Utf8(value));
    cwqq::StatusReply reply;
    // Sent once, to the current server and without Invoke, so a write whose reply was lost is not
    // repeated on another server.
    grpc::ClientContext context;
    Prepare(context, kLookupDeadlineMs);
    const grpc::Status status = Endpoint(FCurrent).Stub->SetSysParam(&context, request, &reply);
    if (!status.ok()) {
        error = StatusText(status, FCurrent);
        return false;
    }
    // Copied on success too, so an earlier text in error does not remain.
    error = Text(reply.error());
    return reply.ok();
}

// A failed lookup gives an empty map. Otherwise the entries come out sorted by name, whatever
// order the reply has.
QMap<QString, QString> TServerServices::SysParams() const
{
    QMap<QString, QString> params;
    cwqq::Empty request;
    cwqq::SysParamsReply reply;
    const grpc::Status status = Invoke(kLookupDeadlineMs, TRetry::OtherServers,
                                       [&](cwqq::BookServer::Stub &stub, grpc::ClientContext &context) {
                                           return stub.SysParams(&context, request, &reply);
                                       });
    if (status.ok()) {
        for (const auto &[name, value] : reply.params())
            params.insert(Text(name), Text(value));
    }
    return params;
}

bool TServerServices::Dictionary(const QString &name, QStringList &codes, QStringList &texts) const
{
    codes.clear();
    texts.clear();
    cwqq::NameRequest request;
    request.set_name(Utf8(name));
    cwqq::DictionaryReply reply;
    const grpc::Status status = Invoke(kLookupDeadlineMs, TRetry::OtherServers,
                                       [&](cwqq::BookServer::Stub &stub, grpc::ClientContext &context) {
                                           return stub.Dictionary(&context, request, &reply);
                                       });
    // Without an answer both lists stay empty. The two names compared here still count as known
    // then, any other name as unknown.
    if (!status.ok())
        return name == QStringLiteral("用户账套") || name == QStringLiteral("用户列表");
    for (const std::string &code : reply.codes())
        codes.append(Text(code));
    for (const std::string &text : reply.texts())
        texts.append(Text(text));
    return reply.known();
}

int TServerServices::BookGrant(int accountSet) const
{
    cwqq::BookGrantRequest request;
    request.set_account_set(accountSet);
    cwqq::BookGrantReply reply;
    const grpc::Status status = Invoke(kLookupDeadlineMs, TRetry::OtherServers,
                                       [&](cwqq::BookServer::Stub &stub, grpc::ClientContext &context) {
                                           return stub.BookGrant(&context, request, &reply);
                                       });
    // -1 takes the place of a grant when the call failed, whatever the status.
    return status.ok() ? reply.grant() : -1;
}

// The list is empty after a failed lookup as well as when the server names no sets.
QVector<TAccountSetRow> TServerServices::AccountSets(int entryId) const
{
    QVector<TAccountSetRow> sets;
    cwqq::AccountSetsRequest request;
    request.set_entry_id(entryId);
    cwqq::AccountSetsReply reply;
    const grpc::Status status = Invoke(kLookupDeadlineMs, TRetry::OtherServers,
                                       [&](cwqq::BookServer::Stub &stub, grpc::ClientContext &context) {
                                           return stub.AccountSets(&context, request, &reply);
                                       });
    if (status.ok()) {
        for (const cwqq::AccountSet &set : reply.sets())
            sets.append({set.number(), Text(set.name())});
    }
    return sets;
}

QDate TServerServices::AccountDate() const
{
    cwqq::Empty request;
    cwqq::AccountDateMessage reply;
    const grpc::Status status = Invoke(kLookupDeadlineMs, TRetry::OtherServers,
                                       [&](cwqq::BookServer::Stub &stub, grpc::ClientContext &context) {
                                           return stub.AccountDate(&context, request, &reply);
                                       });
    // A failed call, an empty text and an unreadable one all end as an invalid date, which the
    // next line replaces with today.
    const QDate date = status.ok() ? QDate::fromString(Text(reply.date()), Qt::ISODate) : QDate();
    return date.isValid() ? date : QDate::currentDate();
}

// The status is dropped, so a failure is not reported. Repeating the request on another server
// sets the same date again. An invalid date is sent as empty text.
void TServerServices::SetAccountDate(const QDate &date)
{
    cwqq::AccountDateMessage request;
    request.set_date(Utf8(date.toString(Qt::ISODate)));
    cwqq::Empty reply;
    Invoke(kLookupDeadlineMs, TRetry::OtherServers, [&](cwqq::BookServer::Stub &stub, grpc::ClientContext &context) {
        return stub.SetAccountDate(&context, request, &reply);
    });
}

QString TServerServices::DatabaseDescription() const
{
    return QStringLiteral("服务器 %1").arg(CurrentServer());
}

// The server opens its book for writing or not at all.
QString TServerServices::ReadOnlyReason() const
{
    return {};
}

QString TServerServices::CurrentServer() const
{
    // Follows FCurrent, so the answer can differ after any call that changed servers.
    return FEndpoints.at(FCurrent);
}

// Pings the servers in turn until one answers. With a session held, UNAUTHENTICATED counts as a
// failure and the server's text goes to error; without one it proves that the server is there.
bool TServerServices::CheckConnection(QString &error) const
{
    cwqq::Empty request;
    cwqq::Empty reply;
    const grpc::Status status = Invoke(kProbeDeadlineMs, TRetry::OtherServers,
                                       [&](cwqq::BookServer::Stub &stub, grpc::ClientContext &context) {
                                           return stub.Ping(&context, request, &reply);
                                       });
    // Without a session the server refuses, which says it is there.
    if (status.ok() || (status.error_code() == grpc::StatusCode::UNAUTHENTICATED && FToken.isEmpty()))
        return true;
    error = StatusText(status, FCurrent);
    return false;
}

// Fetches an answer in parts, each over its own connection, straight into its place in data. Part
// i covers the bytes from starts[i] up to starts[i + 1]. A head of size 10 with starts 0, 4, 7
// becomes 0, 4, 7, 10: bytes 0 to 3, 4 to 6 and 7 to 9.
bool TServerServices::ReceiveParts(int endpoint, const cwqq::CallPiece &head, QByteArray &data, QString &error)
{
    const int parts = head.part_starts_size();
    std::vector<qint64> starts(head.part_starts().begin(), head.part_starts().end());
    starts.push_back(head.size());
    // Checked before anything is allocated: offsets that begin at 0 and never fall keep each part
    // inside data, and show that the size is not negative. Equal neighbours are allowed and mean
    // an empty part.
    bool rising = parts > 0 && starts.front() == 0;
    for (int part = 0; rising && part < parts; ++part)
        rising = starts[part] <= starts[part + 1];
    if (!rising || parts > TPieceWork::kMaxPieces) {
        error = QStringLiteral("服务器 %1 的应答无法读取，请重试。").arg(FEndpoints.at(endpoint));
        return false;
    }
    TEndpoint &server = Endpoint(endpoint);
    // Part 0 uses the server's main stub, so three parts need two lanes. Lanes are kept for later
    // answers and added only here, before the parts run, because the parts read the vector without
    // a lock.
    while (int(server.Lanes.size()) < parts - 1) {
        // A channel of its own pool opens a connection of its own.
        grpc::ChannelArguments arguments = ChannelArguments();
        // With the shared pool, channels to the same server with equal settings would use one
        // connection between them.
        arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
        server.Lanes.push_back(cwqq::BookServer::NewStub(
            grpc::CreateCustomChannel(Utf8(FEndpoints.at(endpoint)), Credentials(), arguments)));
    }
    // Left unfilled because the parts cover it without gaps. It has to stay unshared while they
    // run, as data() on a shared QByteArray makes a copy.
    data = QByteArray(qsizetype(head.size()), Qt::Uninitialized);
    std::vector<grpc::Status> statuses(static_cast<std::size_t>(parts));
    // char and not bool: vector<bool> packs its elements into shared words, so parts finishing at
    // the same time would disturb each other's flags.
    std::vector<char> whole(std::size_t(parts), false);
    // Each part writes only its own range of data and its own element of statuses and whole, so no
    // lock is needed.
    TPieceWork::Run(parts, [&](int part) {
        cwqq::BookServer::Stub &stub = part == 0 ? *server.Stub : *server.Lanes[std::size_t(part - 1)];
        grpc::ClientContext context;
        Prepare(context, kCallDeadlineMs);
        cwqq::PartRequest request;
        request.set_answer(head.answer());
        request.set_part(part);
        const std::unique_ptr<grpc::ClientReader<cwqq::CallPiece>> reader(stub.CallPart(&context, request));
        cwqq::CallPiece piece;
        qint64 at = starts[part];
        bool fits = true;
        while (reader->Read(&piece)) {
            const std::string &bytes = piece.data();
            // Compares with the room left in the part. For bytes 4 to 6, a piece of 2 moves at
            // from 4 to 6; another piece of 2 exceeds the 1 byte left. From then on nothing more
            // is copied, but reading goes on to the end of the stream before Finish.
            fits = fits && qint64(bytes.size()) <= starts[part + 1] - at;
            if (fits)
                std::memcpy(data.data() + at, bytes.data(), bytes.size());
            at += qint64(bytes.size());
        }
        statuses[std::size_t(part)] = reader->Finish();
        // An OK status alone is not enough: a stream that ended early leaves at short of the next
        // start.
        whole[std::size_t(part)] = fits && at == starts[part + 1];
    });
    // The first failed part in order decides the message, and one failure discards the whole
    // answer.
    for (int part = 0; part < parts; ++part) {
        const grpc::Status &status = statuses[std::size_t(part)];
        if (!status.ok() || !whole[std::size_t(part)]) {
            error = !status.ok() ? StatusText(status, endpoint)
                                 : QStringLiteral("服务器 %1 的应答不完整，请重试。").arg(FEndpoints.at(endpoint));
            data.clear();
            return false;
        }
    }
    return true;
}
