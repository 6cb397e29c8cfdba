/*
 * Serves one book over gRPC and TLS: a pool worker resumes the caller's session into its services
 * object, runs the work, stores the state that results and logs out again. InSession keeps that
 * order for the calls that need a session. Login stands outside it behind two throttles, and
 * CallPart answers from the kept long answers without a worker. Call streams its text, or keeps it
 * under a name for CallPart to fetch part by part. Start has to succeed before Port and Wait have
 * a server to speak of, and Stop shuts that server down before destroying the service it calls.
 */
#include "TBookServer.h"

#include "BookServer.grpc.pb.h"
#include "EServiceError.h"
#include "TBusinessServices.h"
#include "TLongAnswers.h"
#include "TServerLog.h"
#include "TSessionStore.h"
#include "TWorkerPool.h"

#include <QElapsedTimer>

#include <grpcpp/grpcpp.h>

#include <string>

namespace {

// At most 1 MiB of UTF-8 a piece; a character may run on into the next one.
constexpr qsizetype kPieceBytes = 1 << 20;
// An answer this long goes in parts side by side, when the workstation takes them so: one
// connection carries a few hundred MB a second, mostly in copying and encrypting.
constexpr qsizetype kPartedBytes = 8 << 20;
// gRPC metadata keys are lower case, so this one must stay so for the lookup in Token to match.
const char *const kTokenKey = "cwqq-session";

using TWorker = TWorkerPool::TWorker;
using TWriter = grpc::ServerWriter<cwqq::CallPiece>;

std::string Utf8(const QString &text)
{
    return text.toStdString();
}

QString Text(const std::string &text)
{
    return QString::fromStdString(text);
}

// The peer's host without its port: wrong passwords are counted per address.
QString PeerHost(const grpc::ServerContext &context)
{
    const QString peer = Text(context.peer());
    // The last colon is the one before the port: the scheme prefix and IPv6 hosts have colons of
    // their own, so ipv4:host:port becomes ipv4:host.
    const qsizetype colon = peer.lastIndexOf(QLatin1Char(':'));
    return colon > 0 ? peer.left(colon) : peer;
}

QString Token(const grpc::ServerContext &context)
{
    const auto &metadata = context.client_metadata();
    const auto it = metadata.find(kTokenKey);
    // The metadata value is not null-terminated, hence the explicit size. A missing key gives an
    // empty token, which InSession refuses.
    return it == metadata.end() ? QString() : QString::fromLatin1(it->second.data(), qsizetype(it->second.size()));
}

// Writes a piece of the text and sends it as it is written, after what piece holds already;
// false when the workstation is gone.
bool Send(const TRowsetText &text, int part, cwqq::CallPiece &piece, TWriter &writer)
{
    bool sent = true;
    // The same message is reused for each write, with the text going straight into its data field.
    // Result, error and size are cleared after the first write, so only the first message of an
    // answer carries them.
    text.WritePiece(part, kPieceBytes, *piece.mutable_data(), [&] {
        sent = writer.Write(piece);
        piece.clear_result();
        piece.clear_error();
        piece.clear_size();
        return sent;
    });
    return sent;
}

grpc::Status Gone()
{
    return grpc::Status(grpc::StatusCode::CANCELLED, "client gone");
}

} // namespace

class TBookServer::TService final : public cwqq::BookServer::Service
{
public:
    explicit TService(const TOptions &options)
        : FOptions(options), FLog(options.Log), FByOperator(options.ByOperator), FByAddress(options.ByAddress),
          FPool(options.Db, options.Threads)
    {
    }

    ~TService() override = default;

    grpc::Status Login(grpc::ServerContext *context, const cwqq::LoginRequest *request, cwqq::LoginReply *reply) override
    {
        // Started before a worker is asked for, so the logged time includes any wait for one.
        QElapsedTimer timer;
        timer.start();
        const QString user = Text(request->user_code());
        const QString address = PeerHost(*context);
        // One instant serves both the check and the recording of a failure, so the time spent on
        // the password check does not shift the next attempt.
        const auto now = TLoginThrottle::TClock::now();
        QString refusal = FByOperator.Refusal(user, now);
        if (refusal.isEmpty())
            refusal = FByAddress.Refusal(address, now);
        // A slowed attempt takes no worker and is not counted as a failure, so it does not
        // lengthen the wait. The gRPC status is OK; the reply carries the error text and leaves ok
        // at its default, false.
        if (!refusal.isEmpty()) {
            FLog.Write("refused", user, address, QStringLiteral("Login"), QStringLiteral("slowed"), timer.elapsed());
            reply->set_error(Utf8(refusal));
            return grpc::Status::OK;
        }
        grpc::Status status;
        // The lambda writes to locals by reference, so Run has to finish the work before it
        // returns. A null worker means the book could not be opened, with the cause in openError.
        FPool.Run([&](TWorker *worker, const QString &openError) {
            status = worker ? LogIn(*worker, *request, reply, address, now, timer)
                            : Unavailable(openError, user, address, QStringLiteral("Login"), timer);
        });
        return status;
    }

    grpc::Status Logout(grpc::ServerContext *context, const cwqq::Empty *, cwqq::Empty *) override
    {
        return InSession(*context, QStringLiteral("Logout"), [&](TWorker &worker, const QString &token) {
            // The session goes first, then any long answer still kept for it. InSession does not
            // store the state afterwards for this one service name.
            worker.Sessions->Remove(token);
            FAnswers.Drop(token);
            return QStringLiteral("ok");
        });
    }

    grpc::Status Ping(grpc::ServerContext *context, const cwqq::Empty *, cwqq::Empty *) override
    {
        // A workstation's watch of its connection does not keep an idle session alive.
        return InSession(*context, QString(), [](TWorker &, const QString &) { return QString(); }, TSessionStore::TUse::Look);
    }

    grpc::Status SysParam(grpc::ServerContext *context, const cwqq::NameRequest *request, cwqq::SysParamReply *reply) override
    {
        return InSession(*context, QString(), [&](TWorker &worker, const QString &) {
            bool found = false;
            // This call also fills found, so it must come before set_found. The flag tells a
            // parameter that is absent from one that is empty.
            reply->set_value(Utf8(worker.Services->SysParam(Text(request->name()), found)));
            reply->set_found(found);
            return QString();
        });
    }

    grpc::Status SysParams(grpc::ServerContext *context, const cwqq::Empty *, cwqq::SysParamsReply *reply) override
    {
        return InSession(*context, QString(), [&](TWorker &worker, const QString &) {
            const QMap<QString, QString> params = worker.Services->SysParams();
            for (auto it = params.cbegin(); it != params.cend(); ++it)
                (*reply->mutable_params())[Utf8(it.key())] = Utf8(it.value());
            return QString();
        });
    }

    grpc::Status SetSysParam(grpc::ServerContext *context, const cwqq::SetSysParamRequest *request,
                             cwqq::StatusReply *reply) override
    {
        return InSession(*context, QStringLiteral("SetSysParam"), [&](TWorker &worker, const QString &) {
            QString error;
            const bool ok = worker.Services->SetSysParam(Text(request->name()), Text(request->value()), error);
            // A refusal is an ordinary reply with ok false and a reason; only session and book
            // failures become a gRPC error status.
            reply->set_ok(ok);
            reply->set_error(Utf8(error));
            return ok ? QStringLiteral("ok") : QStringLiteral("refused");
        });
    }

    grpc::Status Dictionary(grpc::ServerContext *context, const cwqq::NameRequest *request,
                            cwqq::DictionaryReply *reply) override
    {
        return InSession(*context, QString(), [&](TWorker &worker, const QString &) {
            QStringList codes;
            QStringList texts;
            reply->set_known(worker.Services->Dictionary(Text(request->name()), codes, texts));
            for (const QString &code : std::as_const(codes))
                reply->add_codes(Utf8(code));
            for (const QString &text : std::as_const(texts))
                reply->add_texts(Utf8(text));
            return QString();
        });
    }

    grpc::Status BookGrant(grpc::ServerContext *context, const cwqq::BookGrantRequest *request,
                           cwqq::BookGrantReply *reply) override
    {
        return InSession(*context, QString(), [&](TWorker &worker, const QString &) {
            reply->set_grant(worker.Services->BookGrant(request->account_set()));
            return QString();
        });
    }

    grpc::Status AccountSets(grpc::ServerContext *context, const cwqq::AccountSetsRequest *request,
                             cwqq::AccountSetsReply *reply) override
    {
        return InSession(*context, QString(), [&](TWorker &worker, const QString &) {
            for (const TAccountSetRow &row : worker.Services->AccountSets(request->entry_id())) {
                cwqq::AccountSet *set = reply->add_sets();
                set->set_number(row.Number);
                set->set_name(Utf8(row.Name));
            }
            return QString();
        });
    }

    grpc::Status AccountDate(grpc::ServerContext *context, const cwqq::Empty *, cwqq::AccountDateMessage *reply) override
    {
        return InSession(*context, QString(), [&](TWorker &worker, const QString &) {
            reply->set_date(Utf8(worker.Services->AccountDate().toString(Qt::ISODate)));
            return QString();
        });
    }

    grpc::Status SetAccountDate(grpc::ServerContext *context, const cwqq::AccountDateMessage *request, cwqq::Empty *) override
    {
        // Checked before the session is looked up: 2024-02-30 or an empty text gives
        // INVALID_ARGUMENT and takes no worker.
        const QDate date = QDate::fromString(Text(request->date()), Qt::ISODate);
        if (!date.isValid())
            return grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, Utf8(QStringLiteral("会计日期无效")));
        return InSession(*context, QString(), [&](TWorker &worker, const QString &) {
            worker.Services->SetAccountDate(date);
            return QString();
        });
    }

    grpc::Status Call(grpc::ServerContext *context, const cwqq::CallRequest *request, TWriter *writer) override
    {
        const QString service = Text(request->service());
        int result = -1;
        TRowsetText text;
        QString error;
        QString token;
        // Only the service itself runs on the worker. The text is written out after InSession has
        // returned, so a slow workstation does not hold a worker while it receives, and text must
        // not depend on the worker by then.
        const grpc::Status status = InSession(*context, service, [&](TWorker &worker, const QString &session) {
            token = session;
            result = worker.Services->CallText(service, Text(request->params()), text, error);
            // A negative result is the service's refusal, so -3 is logged as refused:-3. It still
            // reaches the workstation with status OK, as result and error in the first message.
            return result < 0 ? QStringLiteral("refused:%1").arg(result) : QString::number(result);
        });
        if (!status.ok())
            return status;
        cwqq::CallPiece piece;
        piece.set_result(result);
        piece.set_error(Utf8(error));
        piece.set_size(text.Size());
        // All three conditions must hold: several pieces, a workstation that offers at least that
        // many streams, and at least 8 MiB. Four pieces of 20 MiB in total are parted for 4
        // streams, but go out one after another for 2.
        if (text.Pieces() > 1 && text.Pieces() <= request->streams() && text.Size() >= kPartedBytes) {
            // This single message has no data, only the name to ask for and where each part
            // starts; the workstation then makes one CallPart for each part.
            piece.set_answer(FAnswers.Keep(token, text, TLongAnswers::TClock::now()));
            for (int part = 0; part < text.Pieces(); ++part)
                piece.add_part_starts(text.PieceStart(part));
            return writer->Write(piece) ? grpc::Status::OK : Gone();
        }
        // The answer's UTF-8 goes out as it is written, piece by piece, the first with the result.
        if (text.Size() == 0)
            return writer->Write(piece) ? grpc::Status::OK : Gone();
        // An empty text was answered above with a message of its own, which carries the result.
        // Here the pieces follow in order on one stream, and the result travels with the first
        // write.
        for (int part = 0; part < text.Pieces(); ++part) {
            if (!Send(text, part, piece, *writer))
                return Gone();
        }
        return grpc::Status::OK;
    }

    grpc::Status CallPart(grpc::ServerContext *context, const cwqq::PartRequest *request, TWriter *writer) override
    {
        // No session is resumed or renewed here: the token must match the one the answer was kept
        // for. Take also checks the range of the part number, so Send below gets a valid one. A
        // part counts as taken before it is sent, so one lost on the way cannot be asked for
        // again.
        const std::optional<TRowsetText> text = FAnswers.Take(request->answer(), Token(*context), request->part(),
                                                              TLongAnswers::TClock::now());
        if (!text) {
            FLog.Write("refused", QString(), PeerHost(*context), QStringLiteral("CallPart"), QStringLiteral("no-answer"), 0);
            return grpc::Status(grpc::StatusCode::NOT_FOUND,
                                Utf8(QStringLiteral("服务器上已没有这次应答（已取走、超过一分钟未取或会话已结束），请重试。")));
        }
        cwqq::CallPiece piece;
        return Send(*text, request->part(), piece, *writer) ? grpc::Status::OK : Gone();
    }

private:
    grpc::Status LogIn(TWorker &worker, const cwqq::LoginRequest &request, cwqq::LoginReply *reply, const QString &address,
                       TLoginThrottle::TClock::time_point now, const QElapsedTimer &timer)
    {
        const QString user = Text(request.user_code());
        QString error;
        try {
            // A wrong password counts against both the operator and the address, and is answered
            // with status OK and the error text. An EServiceError adds a failure to neither.
            if (!worker.Services->Login(user, Text(request.password()), error)) {
                FByOperator.Failed(user, now);
                FByAddress.Failed(address, now);
                FLog.Write("refused", user, address, QStringLiteral("Login"), QStringLiteral("wrong-password"), timer.elapsed());
                reply->set_error(Utf8(error));
                return grpc::Status::OK;
            }
            // Only the operator's count is cleared. A right password for one operator says nothing
            // about the others tried from the same address, so that count stays until it is
            // forgotten.
            FByOperator.Succeeded(user);
            reply->set_token(Utf8(worker.Sessions->Create(user, address)));
        } catch (const EServiceError &e) {
            // The worker's services object serves other calls next, so it must not stay logged in
            // on any way out.
            worker.Services->Logout();
            return Unavailable(e.Message(), user, address, QStringLiteral("Login"), timer);
        }
        reply->set_ok(true);
        // Name and rights are read before Logout, while the operator is still the current one.
        reply->set_user_name(Utf8(worker.Services->CurrentUserName()));
        reply->set_administrator(worker.Services->IsAdministrator());
        worker.Services->Logout();
        FLog.Write("login", user, address, QStringLiteral("Login"), QStringLiteral("ok"), timer.elapsed());
        return grpc::Status::OK;
    }

    grpc::Status Unavailable(const QString &error, const QString &user, const QString &address, const QString &service,
                             const QElapsedTimer &timer)
    {
        // The log gets a fixed word; the cause itself goes to the workstation in the status text.
        FLog.Write("failed", user, address, service, QStringLiteral("books-unavailable"), timer.elapsed());
        return grpc::Status(grpc::StatusCode::UNAVAILABLE, Utf8(QStringLiteral("服务器无法使用账簿：%1").arg(error)));
    }

    // Runs work as the session of the call's token; refuses a call without a live one. A
    // named service is logged; the host's look-ups are not, but their refusals are.
    template <typename Work>
    grpc::Status InSession(const grpc::ServerContext &context, const QString &service, Work work,
                           TSessionStore::TUse use = TSessionStore::TUse::Renew)
    {
        QElapsedTimer timer;
        timer.start();
        const QString address = PeerHost(context);
        const QString logged = service.isEmpty() ? QStringLiteral("host-call") : service;
        const QString token = Token(context);
        // Refused before a worker is asked for, so calls without a token do not occupy the pool.
        if (token.isEmpty())
            return NoSession(address, logged, timer);
        // Starts as OK, so only the failing branches below need to set it.
        grpc::Status status;
        FPool.Run([&](TWorker *worker, const QString &openError) {
            if (!worker) {
                status = Unavailable(openError, QString(), address, logged, timer);
                return;
            }
            try {
                // Gives nothing when no live session belongs to the token. Renew is the default
                // use; Ping passes Look so as not to extend the session.
                const std::optional<TSessionState> state = worker->Sessions->Resume(token, FOptions.IdleSeconds, use);
                if (!state) {
                    status = NoSession(address, logged, timer);
                    return;
                }
                worker->Services->Resume(*state);
                const QString result = work(*worker, token);
                // The state has to be read before Logout ends the session in the services object.
                // Keep receives the state from before the work as well as the one after it.
                const TSessionState after = worker->Services->State();
                worker->Services->Logout();
                // Logout has just removed its session, so there is none left to store a state for.
                if (service != QLatin1String("Logout"))
                    worker->Sessions->Keep(token, *state, after);
                if (!service.isEmpty())
                    FLog.Write("call", state->UserCode, address, service, result, timer.elapsed());
            } catch (const EServiceError &e) {
                // When the book fails during the work, the state is not stored, and the worker is
                // logged out for the next call.
                worker->Services->Logout();
                status = Unavailable(e.Message(), QString(), address, logged, timer);
            }
        });
        return status;
    }

    grpc::Status NoSession(const QString &address, const QString &logged, const QElapsedTimer &timer)
    {
        FLog.Write("refused", QString(), address, logged, QStringLiteral("no-session"), timer.elapsed());
        // A missing token and one without a live session get the same status and text, so the
        // workstation only has to log in again.
        return grpc::Status(grpc::StatusCode::UNAUTHENTICATED,
                            Utf8(QStringLiteral("未登录，或会话已结束（退出登录或长时间未操作），请重新登录。")));
    }

    // A reference to the options of the owning TBookServer, which declares them before the service
    // and so destroys them after it.
    const TOptions &FOptions;
    TServerLog FLog;
    // Two separate counts, one by operator code and one by host, each with its own figures; either
    // can refuse a login.
    TLoginThrottle FByOperator;
    TLoginThrottle FByAddress;
    TWorkerPool FPool;
    TLongAnswers FAnswers;
};

// Port is filled in through a pointer while the server is built, so this object is made on the
// heap first and keeps its address when ownership moves to FRunning.
struct TBookServer::TRunning
{
    std::unique_ptr<grpc::Server> Server;
    int Port = 0;
};

TBookServer::TBookServer(const TOptions &options) : FOptions(options) {}

TBookServer::~TBookServer()
{
    // Does nothing after an earlier Stop or a failed Start, since FRunning is then empty.
    Stop();
}

bool TBookServer::Start(QString &error)
{
    // The book is looked at once here, so a wrong URL or an old schema stops the start.
    if (!TBusinessServices::OpenCurrent(FOptions.Db, error))
        return false;
    FService = std::make_unique<TService>(FOptions);
    grpc::SslServerCredentialsOptions tls;
    // In gRPC's pair the private key comes first, then the certificate chain.
    tls.pem_key_cert_pairs.push_back({FOptions.KeyPem.toStdString(), FOptions.CertificatePem.toStdString()});
    auto running = std::make_unique<TRunning>();
    grpc::ServerBuilder builder;
    // With port 0 in Listen the system picks a free port. BuildAndStart writes the bound port
    // here, and it stays 0 when binding fails.
    builder.AddListeningPort(FOptions.Listen.toStdString(), grpc::SslServerCredentials(tls), &running->Port);
    builder.RegisterService(FService.get());
    // Workstations ping an idle connection so a dead peer is noticed on both sides.
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIME_MS, 60000);
    // With a ping after 60 seconds and 10 more to answer it, a silent peer is given up after about
    // 70 seconds.
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 10000);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    // Pings on idle connections are accepted as often as every 10 seconds. With strikes at 0 the
    // server does not close a connection for pinging more often.
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS, 10000);
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PING_STRIKES, 0);
    running->Server = builder.BuildAndStart();
    if (!running->Server || running->Port == 0) {
        error = QStringLiteral("服务器无法在 %1 上监听（地址被占用，或证书和私钥不匹配）。").arg(FOptions.Listen);
        FService.reset();
        return false;
    }
    FRunning = std::move(running);
    return true;
}

int TBookServer::Port() const
{
    return FRunning ? FRunning->Port : 0;
}

void TBookServer::Wait()
{
    // Blocks until the server is shut down; returns at once when none is running.
    if (FRunning)
        FRunning->Server->Wait();
}

void TBookServer::Stop()
{
    if (!FRunning)
        return;
    // Calls still running get five seconds to finish and are then cancelled. The server is
    // destroyed before the service, because it holds only a plain pointer to it.
    FRunning->Server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(5));
    FRunning.reset();
    FService.reset();
}
