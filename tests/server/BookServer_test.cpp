// cwqq-server in the test's process, on PostgreSQL, with TLS: the sessions, the refusals, the
// slow-down and lockout of wrong passwords, the log, and a second server taking over.

#include "ServerBook.h"

#include "BookServer.grpc.pb.h"
#include "TSessionStore.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <grpcpp/grpcpp.h>

#include <cstdio>

namespace {

// The gRPC service as any program could reach it, token and all in its own hands.
class TRawClient
{
public:
    // Takes the text of the CA file, not its path, as the only root the server's certificate may
    // chain to. The channel connects lazily, so a wrong port shows up at the first call and not
    // here.
    explicit TRawClient(int port)
    {
        grpc::SslCredentialsOptions tls;
        tls.pem_root_certs = ReadAll(TServerBook::CaFile()).toStdString();
        FStub = cwqq::BookServer::NewStub(
            grpc::CreateChannel("127.0.0.1:" + std::to_string(port), grpc::SslCredentials(tls)));
    }

    // The RPC's status and the reply's ok() are checked apart, because a refused login is told in
    // the reply, with its reason in error(). Both checks are non-fatal: after a failure the test
    // goes on with whatever token the reply holds.
    std::string Login(const QString &user)
    {
        cwqq::LoginRequest request;
        request.set_user_code(user.toStdString());
        request.set_password(TServerBook::Password(user).toStdString());
        cwqq::LoginReply reply;
        grpc::ClientContext context;
        EXPECT_TRUE(FStub->Login(&context, request, &reply).ok());
        EXPECT_TRUE(reply.ok()) << reply.error();
        return reply.token();
    }

    grpc::Status Logout(const std::string &token)
    {
        grpc::ClientContext context;
        Prepare(context, token);
        // One message serves as request and reply, since neither has content that is read.
        cwqq::Empty empty;
        return FStub->Logout(&context, empty, &empty);
    }

    grpc::Status Ping(const std::string &token)
    {
        grpc::ClientContext context;
        Prepare(context, token);
        cwqq::Empty empty;
        return FStub->Ping(&context, empty, &empty);
    }

    // The status, and how many pieces of an answer came before it.
    grpc::Status Call(const std::string &token, const char *service, int &pieces)
    {
        grpc::ClientContext context;
        Prepare(context, token);
        cwqq::CallRequest request;
        request.set_service(service);
        auto reader = FStub->Call(&context, request);
        cwqq::CallPiece piece;
        // Counting restarts at 0 for each call, so a refused call leaves 0 whatever the caller had
        // in the variable. The final status comes after the last message, hence Finish() follows
        // the loop.
        for (pieces = 0; reader->Read(&piece);)
            ++pieces;
        return reader->Finish();
    }

    // The first piece of a call offering streams side by side.
    cwqq::CallPiece Head(const std::string &token, const QString &service, const QString &params, int streams, grpc::Status &status)
    {
        grpc::ClientContext context;
        Prepare(context, token);
        cwqq::CallRequest request;
        request.set_service(service.toStdString());
        request.set_params(params.toStdString());
        request.set_streams(streams);
        auto reader = FStub->Call(&context, request);
        cwqq::CallPiece head;
        cwqq::CallPiece piece;
        // Only the first piece is kept, but the stream is read to its end, because Finish()
        // expects no message left unread. With no piece at all, head stays a default message.
        for (bool first = true; reader->Read(&piece); first = false) {
            if (first)
                head = piece;
        }
        status = reader->Finish();
        return head;
    }

    // Fetches one part of an answer announced by Head. The buffer is emptied first, so a refused
    // part leaves it empty and not filled with the part fetched before.
    grpc::Status Part(const std::string &token, const std::string &answer, int part, std::string &bytes)
    {
        grpc::ClientContext context;
        Prepare(context, token);
        cwqq::PartRequest request;
        request.set_answer(answer);
        request.set_part(part);
        auto reader = FStub->CallPart(&context, request);
        bytes.clear();
        cwqq::CallPiece piece;
        while (reader->Read(&piece))
            bytes += piece.data();
        return reader->Finish();
    }

private:
    // A ClientContext serves a single RPC, so each method makes its own; all but Login pass it
    // through here. The deadline turns a hanging server into a failed status after 20 seconds. An
    // empty token sends no metadata entry at all, which is how the tests play a caller without a
    // session.
    static void Prepare(grpc::ClientContext &context, const std::string &token)
    {
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(20));
        if (!token.empty())
            context.AddMetadata("cwqq-session", token);
    }

    std::unique_ptr<cwqq::BookServer::Stub> FStub;
};

// Parameters for adding or editing a valuation. With id 0 the id attribute is left out, as Add
// needs it; Edit gets the id that Add returned. Apart from id, set and amount everything is fixed,
// so two saves of one record differ in the amount alone.
QString Valuation(int id, int accountSet, const QString &amount)
{
    TAttributes attributes{{"ztbh", QString::number(accountSet)}, {"rq", QStringLiteral("2031-04-01")}, {"qqlx", QStringLiteral("1")},
                           {"jyds", QStringLiteral("A001")},     {"hybh", QStringLiteral("SRV-1")},    {"drgzbd", amount},
                           {"ljgz", QStringLiteral("0")},        {"qqcb", QStringLiteral("0")},       {"qqsz", QStringLiteral("0")}};
    if (id > 0)
        attributes.insert(attributes.begin(), {"id", QString::number(id)});
    return Doc(attributes);
}

QString IdDoc(int id)
{
    return Doc({{"id", QString::number(id)}});
}

// Gives each test its own seeded book and the means to reach it in three ways: over the servers,
// as a workstation or raw client, and directly in the database.
class BookServerTest : public testing::Test
{
protected:
    // Without a database the test is skipped and not failed. A fatal failure inside Seed() would
    // by itself leave only Seed(); the macro passes it on to SetUp, and the test body then does
    // not run on a half-filled book.
    void SetUp() override
    {
        if (!FBook.Choose())
            GTEST_SKIP() << "CWQQ_TEST_PG_URL is not set";
        ASSERT_NO_FATAL_FAILURE(FBook.Seed());
    }

    // Opens a new database session that goes past the server, for changing or reading rows behind
    // its back. Used as Direct()->Exec(...), it closes at the end of that statement. A failed
    // opening is only recorded, so the result can be null.
    std::unique_ptr<TSqlSession> Direct()
    {
        TDatabaseLocation location;
        QString error;
        EXPECT_TRUE(TDatabaseLocation::Parse(FBook.Db(), location, error));
        auto session = TSqlSession::Open(location, error);
        EXPECT_TRUE(session) << error.toStdString();
        return session;
    }

    // A workstation of one server only.
    static std::unique_ptr<TServerServices> Station(const TBookServer &server, QString &error)
    {
        // The station is connected but not logged in, unlike those from FBook.Workstation, so a
        // test can try passwords on it. On failure it is null and error has the reason.
        return TServerServices::Connect(QStringLiteral("grpcs://127.0.0.1:%1").arg(server.Port()), TServerBook::CaFile(), error);
    }

    // 40,000 valuation flows of 2040 in set 1, with Chinese names: a list that comes in parts.
    QString LongList()
    {
        // Multiplies one seeded valuation flow of set 1; without such a flow the inner select is
        // empty and nothing is inserted. i % 300 spreads the dates from 2040-01-01 to 2040-10-26,
        // all inside the year asked for below, i % 7 gives seven name endings, and i itself as
        // en_gzzz makes the rows differ.
        Direct()->Exec(QStringLiteral(
            "INSERT INTO option_flow (vc_ywlx, l_ztbh, d_rq, vc_jydsf, vc_qqlx, vc_hybh, en_qqcb, en_ljgz, en_gzzz,"
            " en_qqsz, vc_llr, d_xgsj, vc_fhr, d_fhsj, l_clbz, state)"
            " SELECT 'GZ', 1, to_char(date '2040-01-01' + (i % 300), 'YYYY-MM-DD'), f.vc_jydsf, f.vc_qqlx,"
            " f.vc_hybh || '估增' || (i % 7), f.en_qqcb, f.en_ljgz + i, i, f.en_qqsz, f.vc_llr, f.d_xgsj, f.vc_fhr, f.d_fhsj, f.l_clbz,"
            " f.state FROM (SELECT * FROM option_flow WHERE vc_ywlx = 'GZ' AND l_ztbh = 1 LIMIT 1) f,"
            " generate_series(1, 40000) i"));
        return Doc({{"ztbh", QStringLiteral("1")}, {"begindate", QStringLiteral("2040-01-01")},
                    {"enddate", QStringLiteral("2040-12-31")}, {"ywlx", QStringLiteral("GZ")}});
    }

    // Owns the servers of the test. A test's local stations and clients are destroyed before the
    // fixture, so they go before the servers they talk to.
    TServerBook FBook;
};

TEST_F(BookServerTest, EveryCallNeedsALiveSession)
{
    const TBookServer &server = FBook.StartServer();
    TRawClient client(server.Port());
    const std::string live = client.Login(QStringLiteral("zhangsan"));
    const std::string loggedOut = client.Login(QStringLiteral("zhangsan"));
    ASSERT_TRUE(client.Logout(loggedOut).ok());
    const std::string idle = client.Login(QStringLiteral("lisi"));
    const auto direct = Direct();
    // Puts the last use one second further back than the idle limit allows, in milliseconds, so
    // the session has run out without any waiting. The row is found by the token's hash, as the
    // table does not hold the token.
    direct->Exec(QStringLiteral("UPDATE server_session SET l_last_used = l_last_used - ? WHERE vc_token_hash = ?"),
                 {qint64(TBookServer::TOptions().IdleSeconds + 1) * 1000, TSessionStore::TokenHash(QString::fromStdString(idle))});
    // Eight random 32-bit numbers fill the 32 bytes, which become 43 characters of URL-safe Base64
    // without padding: a well-formed text that belongs to no session.
    QByteArray forged(32, '\0');
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(forged.data()), 8);

    int pieces = -1;
    const auto lastUsed = [&] {
        return direct->Scalar(QStringLiteral("SELECT l_last_used FROM server_session WHERE vc_token_hash = ?"),
                              {TSessionStore::TokenHash(QString::fromStdString(live))})
            .toLongLong();
    };
    const qint64 before = lastUsed();
    ASSERT_TRUE(client.Ping(live).ok());
    EXPECT_EQ(lastUsed(), before) << "watching the connection keeps no idle session alive";
    ASSERT_TRUE(client.Call(live, "CWQQ_GZLS_JYDSList", pieces).ok());
    EXPECT_EQ(pieces, 1);
    const struct
    {
        const char *Name;
        std::string Token;
    } cases[] = {
        {"no token", std::string()},
        {"forged token", forged.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString()},
        {"token replayed after logout", loggedOut},
        {"token of a session idle too long", idle},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(client.Ping(c.Token).error_code(), grpc::StatusCode::UNAUTHENTICATED) << c.Name;
        const grpc::Status status = client.Call(c.Token, "CWQQ_GZLS_JYDSList", pieces);
        EXPECT_EQ(status.error_code(), grpc::StatusCode::UNAUTHENTICATED) << c.Name;
        EXPECT_EQ(pieces, 0) << c.Name << ": nothing of the answer is given";
        // The refusal must carry the words that ask the operator to log in again, not just the
        // status code.
        EXPECT_NE(status.error_message().find("请重新登录"), std::string::npos) << c.Name;
    }
    EXPECT_EQ(client.Ping(idle).error_code(), grpc::StatusCode::UNAUTHENTICATED) << "an ended session stays ended";
    // The book keeps hashes of the tokens, never a token.
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM server_session WHERE vc_token_hash = ?"), {QString::fromStdString(live)}).toInt(), 0);
    // The count of 0 above would also come out if the row were missing; finding the user under the
    // hash shows that the row is there.
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT vc_user FROM server_session WHERE vc_token_hash = ?"),
                             {TSessionStore::TokenHash(QString::fromStdString(live))})
                  .toString(),
              QStringLiteral("zhangsan"));
    // Three logins leave one row, the live one: logout and running out of time delete the row and
    // do not merely mark it.
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM server_session")).toInt(), 1) << "the ended sessions are gone";
}

TEST_F(BookServerTest, TheBooksRulesHoldThroughTheServer)
{
    FBook.StartServer();
    const auto zhangsan = FBook.Workstation(QStringLiteral("zhangsan"));
    const auto lisi = FBook.Workstation(QStringLiteral("lisi"));
    ASSERT_TRUE(zhangsan && lisi);
    QString data;
    QString error;
    const int id = zhangsan->Call(QStringLiteral("CWQQ_GZLS_Add"), Valuation(0, 1, QStringLiteral("12.34")), data, error);
    ASSERT_GT(id, 0) << error.toStdString();

    // zhangsan loads the record before trying to verify it, so the refusal that follows comes from
    // his having made the entry himself and not from a version he has not seen.
    ASSERT_GE(zhangsan->Call(QStringLiteral("CWQQ_GZLS_ITEM"), IdDoc(id), data, error), 0) << error.toStdString();
    EXPECT_LT(zhangsan->Call(QStringLiteral("CWQQ_GZLS_Verify"), IdDoc(id), data, error), 0);
    EXPECT_EQ(error, QStringLiteral("注意：当前操作员修改的部分不能复核"));
    // Set 4 is closed to zhangsan. The same rule has to show in three places: the save is refused
    // with the set named, BookGrant gives -1, and the list of sets leaves it out.
    EXPECT_LT(zhangsan->Call(QStringLiteral("CWQQ_GZLS_Add"), Valuation(0, 4, QStringLiteral("1")), data, error), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("账套4"))) << error.toStdString();
    EXPECT_EQ(zhangsan->BookGrant(4), -1);
    EXPECT_EQ(zhangsan->AccountSets(0).size(), 3) << "the hidden set is not offered";

    // The checker decides on the version he loaded, on whichever server: not before he loaded it.
    EXPECT_LT(lisi->Call(QStringLiteral("CWQQ_GZLS_Verify"), IdDoc(id), data, error), 0);
    // Loading the item is the only step between the refused Verify and the accepted one, so it
    // alone makes the difference.
    ASSERT_GE(lisi->Call(QStringLiteral("CWQQ_GZLS_ITEM"), IdDoc(id), data, error), 0) << error.toStdString();
    EXPECT_GE(lisi->Call(QStringLiteral("CWQQ_GZLS_Verify"), IdDoc(id), data, error), 0) << error.toStdString();

    lisi->Logout();
    EXPECT_LT(lisi->Call(QStringLiteral("CWQQ_GZLS_ITEM"), IdDoc(id), data, error), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("请重新登录"))) << error.toStdString();
    // SysParam has no error text to return, so after logout it answers with an empty value and
    // found = false. Starting from true shows that the flag is really written.
    bool found = true;
    EXPECT_TRUE(lisi->SysParam(QStringLiteral("JCSZ_CWQQSFFH"), found).isEmpty());
    EXPECT_FALSE(found);
}

// Each call reads the operator's state anew, whichever way it last changed.
TEST_F(BookServerTest, AnOperatorDisabledDuringHisSessionIsRefusedAtHisNextCall)
{
    FBook.StartServer();
    const auto zhangsan = FBook.Workstation(QStringLiteral("zhangsan"));
    ASSERT_TRUE(zhangsan);
    QString data;
    QString error;
    // This first success shows that session and service work, and fills data, so the refusals
    // below can be traced to the disabled account and data must be emptied by them.
    ASSERT_GE(zhangsan->Call(QStringLiteral("CWQQ_GZLS_JYDSList"), QString(), data, error), 0)
        << error.toStdString();
    // Written straight into the table, so the server is not told; it can notice only by reading
    // the operator's state at the call.
    Direct()->Exec(QStringLiteral("UPDATE app_user SET l_disabled = 1 WHERE vc_code = 'zhangsan'"));
    for (int call = 0; call < 2; ++call) {
        EXPECT_LT(zhangsan->Call(QStringLiteral("CWQQ_GZLS_JYDSList"), QString(), data, error), 0) << call;
        EXPECT_EQ(error, QStringLiteral("您的操作员账号已被停用，不能继续操作。请与系统管理员联系。"));
        EXPECT_TRUE(data.isEmpty());
    }
    // The same session works again without a new login, so the refusals did not end it.
    Direct()->Exec(QStringLiteral("UPDATE app_user SET l_disabled = 0 WHERE vc_code = 'zhangsan'"));
    EXPECT_GE(zhangsan->Call(QStringLiteral("CWQQ_GZLS_JYDSList"), QString(), data, error), 0) << error.toStdString();
    EXPECT_FALSE(data.isEmpty());
}

TEST_F(BookServerTest, AWorkstationTrustsOnlyItsCa)
{
    const TBookServer &server = FBook.StartServer();
    const QString address = QStringLiteral("grpcs://127.0.0.1:%1").arg(server.Port());
    QString error;
    // The server's certificate does not chain to this other CA, so the TLS handshake fails and the
    // error names host and port.
    EXPECT_FALSE(TServerServices::Connect(address, TServerBook::CaFile("other"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("无法连接服务器 127.0.0.1:%1").arg(server.Port()))) << error.toStdString();
    // An address without TLS is refused, and the error names the scheme that is wanted. The
    // missing CA file after it is refused likewise, with the option --ca named.
    EXPECT_FALSE(TServerServices::Connect(QStringLiteral("grpc://127.0.0.1:%1").arg(server.Port()), TServerBook::CaFile(), error));
    EXPECT_TRUE(error.contains(QStringLiteral("grpcs://"))) << error.toStdString();
    EXPECT_FALSE(TServerServices::Connect(address, QString(), error));
    EXPECT_TRUE(error.contains(QStringLiteral("--ca"))) << error.toStdString();
    // The counter-check: the same address with the right CA connects, so the refusals above are
    // not due to an unreachable server.
    EXPECT_TRUE(TServerServices::Connect(address, TServerBook::CaFile(), error)) << error.toStdString();
}

TEST_F(BookServerTest, WrongPasswordsSlowDownThenLock)
{
    using namespace std::chrono_literals;
    // As the cases use them, the first figure is the count of wrong passwords that starts the
    // slow-down, the second the count that locks, and the third the wait. No case has more than
    // four wrong passwords, so 100 and 200 are out of reach and the other throttle is tested
    // alone.
    const TLoginThrottle::TFigures lenient{100, 200, 0ms, 15min};
    const struct
    {
        const char *Name;
        TLoginThrottle::TFigures ByOperator;
        TLoginThrottle::TFigures ByAddress;
        QStringList WrongFor; // one wrong password each
        const char *Then;     // who then tries the right password
        const char *Refusal;  // empty: let in
    } cases[] = {
        {"an operator is slowed down", {1, 10, 60s, 15min}, lenient, {"zhangsan"}, "zhangsan", "秒后再试"},
        {"then locked", {2, 4, 0ms, 15min}, lenient, {"zhangsan", "zhangsan", "zhangsan", "zhangsan"}, "zhangsan", "登录已锁定"},
        {"another operator is not", {2, 4, 0ms, 15min}, lenient, {"zhangsan", "zhangsan", "zhangsan", "zhangsan"}, "lisi", ""},
        {"an unknown code locks alike", {2, 4, 0ms, 15min}, lenient, {"nobody", "nobody", "nobody", "nobody"}, "nobody", "登录已锁定"},
        {"an address is locked across operators", lenient, {2, 3, 0ms, 15min}, {"zhangsan", "lisi", "admin"}, "lisi", "登录已锁定"},
        {"below the figures nothing happens", {3, 10, 60s, 15min}, lenient, {"zhangsan", "zhangsan"}, "zhangsan", ""},
    };
    for (const auto &c : cases) {
        TBookServer::TOptions options;
        options.ByOperator = c.ByOperator;
        options.ByAddress = c.ByAddress;
        QString error;
        // Each case has a new server and relies on its counts starting at zero. The wrong
        // passwords for zhangsan in the earlier cases add up to 1 + 4 + 4 + 1 = 10, enough to lock
        // him out in the last case, where the limit is 10.
        const auto station = Station(FBook.StartServer(options), error);
        ASSERT_TRUE(station) << error.toStdString();
        for (const QString &user : c.WrongFor) {
            EXPECT_FALSE(station->Login(user, QStringLiteral("wrong"), error));
            // The attempt that reaches the limit still gets the ordinary answer; the lock shows at
            // the next one. With {2, 4} the fourth wrong password reads like the first, and the
            // fifth attempt is refused although its password is right. An unknown code gets the
            // same text as a known one.
            EXPECT_EQ(error, QStringLiteral("用户名或密码错误")) << c.Name;
        }
        const QString user = QString::fromLatin1(c.Then);
        const bool in = station->Login(user, TServerBook::Password(user), error);
        // An empty Refusal starts with its terminating zero, so the login must succeed exactly
        // when no refusal text is given.
        EXPECT_EQ(in, *c.Refusal == '\0') << c.Name << ": " << error.toStdString();
        if (*c.Refusal)
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.Refusal))) << c.Name << ": " << error.toStdString();
    }
}

TEST_F(BookServerTest, TheLogHasEveryLoginRefusalAndWriteButNoSecret)
{
    QTemporaryDir folder;
    const QString logName = folder.filePath(QStringLiteral("server.log"));
    std::FILE *log = std::fopen(QFile::encodeName(logName).constData(), "w");
    ASSERT_TRUE(log);
    TBookServer::TOptions options;
    // The server writes to a file the test has opened, and the test remains responsible for
    // closing it.
    options.Log = log;
    const TBookServer &server = FBook.StartServer(options);
    TRawClient raw(server.Port());
    const std::string token = raw.Login(QStringLiteral("zhangsan"));
    QString error;
    const auto station = Station(server, error);
    ASSERT_TRUE(station) << error.toStdString();
    EXPECT_FALSE(station->Login(QStringLiteral("lisi"), QStringLiteral("not-his"), error));
    ASSERT_TRUE(station->Login(QStringLiteral("zhangsan"), TServerBook::Password(QStringLiteral("zhangsan")), error));
    QString data;
    ASSERT_GT(station->Call(QStringLiteral("CWQQ_GZLS_Add"), Valuation(0, 1, QStringLiteral("5")), data, error), 0) << error.toStdString();
    EXPECT_LT(station->Call(QStringLiteral("CWQQ_GZLS_Add"), Valuation(0, 4, QStringLiteral("5")), data, error), 0);
    int pieces = 0;
    // A write without a token has no operator to name, so its log line must show operator=- and
    // result=no-session.
    raw.Call(std::string(), "CWQQ_GZLS_Add", pieces);
    FBook.Drop(); // the server goes, and its log is whole
    // Closed only after Drop(), since until then the server may still write through this pointer.
    std::fclose(log);

    const QString text = QString::fromUtf8(ReadAll(logName));
    // The expected texts stop where changing values begin, such as the milliseconds. The address
    // is the peer in gRPC's notation without the port, which differs at each connection.
    for (const char *line : {"login operator=zhangsan address=ipv4:127.0.0.1 service=Login result=ok ms=",
                             "refused operator=lisi address=ipv4:127.0.0.1 service=Login result=wrong-password ms=",
                             "call operator=zhangsan address=ipv4:127.0.0.1 service=CWQQ_GZLS_Add result=",
                             "call operator=zhangsan address=ipv4:127.0.0.1 service=CWQQ_GZLS_Add result=refused:-1 ms=",
                             "refused operator=- address=ipv4:127.0.0.1 service=CWQQ_GZLS_Add result=no-session ms="})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    // Three secrets are looked for: the session token, the right password, and the wrong one that
    // was typed, which must not appear just because it was refused.
    EXPECT_FALSE(text.contains(QString::fromStdString(token)));
    EXPECT_FALSE(text.contains(TServerBook::Password(QStringLiteral("zhangsan"))));
    EXPECT_FALSE(text.contains(QStringLiteral("not-his")));
}

TEST_F(BookServerTest, AnotherServerOfTheBookCarriesOnTheSession)
{
    FBook.StartServer();
    FBook.StartServer();
    const auto station = FBook.Workstation(QStringLiteral("zhangsan"));
    ASSERT_TRUE(station);
    const QString first = station->CurrentServer();
    QString data;
    QString error;
    const int id = station->Call(QStringLiteral("CWQQ_GZLS_Add"), Valuation(0, 1, QStringLiteral("1")), data, error);
    ASSERT_GT(id, 0) << error.toStdString();
    // Loads the record through the first server, so what this session has seen is written down
    // before that server stops.
    ASSERT_GE(station->Call(QStringLiteral("CWQQ_GZLS_ITEM"), IdDoc(id), data, error), 0);
    station->SetAccountDate(QDate(2031, 4, 30));

    // The station must be on Server(0) at this point, for stopping it is what forces the move.
    // CheckConnection then finds the other server, and user and account date must come along
    // without a new login.
    FBook.Server(0).Stop();
    ASSERT_TRUE(station->CheckConnection(error)) << error.toStdString();
    EXPECT_NE(station->CurrentServer(), first);
    EXPECT_EQ(station->CurrentUser(), QStringLiteral("zhangsan"));
    EXPECT_EQ(station->AccountDate(), QDate(2031, 4, 30));
    EXPECT_GE(station->Call(QStringLiteral("CWQQ_GZLS_Edit"), Valuation(id, 1, QStringLiteral("2")), data, error), 0)
        << "the version loaded through the first server is known to the second: " << error.toStdString();
}

// The session's seen versions live in the book: a refused call leaves them as they were, and
// the second server finds and extends them.
TEST_F(BookServerTest, ASessionRemembersOnlyWhatItsCallsCommittedOnAnyServer)
{
    FBook.StartServer();
    FBook.StartServer();
    // Two sessions of one operator: what one of them has seen does not count for the other, even
    // though the user is the same.
    const auto mine = FBook.Workstation(QStringLiteral("zhangsan"));
    const auto other = FBook.Workstation(QStringLiteral("zhangsan"));
    ASSERT_TRUE(mine && other);
    QString data;
    QString error;
    const int id = mine->Call(QStringLiteral("CWQQ_GZLS_Add"), Valuation(0, 1, QStringLiteral("1")), data, error);
    ASSERT_GT(id, 0) << error.toStdString();
    const auto direct = Direct();
    // Selects by record and not by session, so the list holds the rows of both sessions together,
    // and equal versions appear twice.
    const auto remembered = [&] {
        QList<qint64> versions;
        QSqlQuery query = direct->Exec(QStringLiteral("SELECT l_version FROM server_session_version WHERE vc_record = ? ORDER BY l_version"),
                                       {QStringLiteral("option_flow:%1").arg(id)});
        while (query.next())
            versions.append(query.value(0).toLongLong());
        return versions;
    };
    const QList<qint64> added = remembered();
    ASSERT_EQ(added.size(), 1) << "the adding session has seen what it wrote";
    const qint64 first = added.front();
    ASSERT_GE(other->Call(QStringLiteral("CWQQ_GZLS_ITEM"), IdDoc(id), data, error), 0) << error.toStdString();
    ASSERT_GE(other->Call(QStringLiteral("CWQQ_GZLS_Edit"), Valuation(id, 1, QStringLiteral("2")), data, error), 0) << error.toStdString();
    // If Add wrote version 5, the list is now 5 and 6: mine still has 5, while other loaded 5 and
    // had it replaced by 6 when its Edit was saved. A session keeps one version per record, the
    // latest it saw.
    EXPECT_EQ(remembered(), (QList<qint64>{first, first + 1}));

    // The record is one version ahead of what mine has seen, so saving now would overwrite the
    // other session's change unread.
    EXPECT_LT(mine->Call(QStringLiteral("CWQQ_GZLS_Edit"), Valuation(id, 1, QStringLiteral("3")), data, error), 0)
        << "a save over a version not seen is refused";
    EXPECT_EQ(remembered(), (QList<qint64>{first, first + 1})) << "the refused call remembers nothing";

    FBook.Server(0).Stop();
    ASSERT_TRUE(mine->CheckConnection(error)) << error.toStdString();
    ASSERT_GE(mine->Call(QStringLiteral("CWQQ_GZLS_ITEM"), IdDoc(id), data, error), 0) << error.toStdString();
    // In the same example mine has now loaded 6 through the second server, in place of its 5,
    // which gives 6 and 6. The Edit after it writes 7 and moves only the row of mine, so the list
    // ends as 6 and 7.
    EXPECT_EQ(remembered(), (QList<qint64>{first + 1, first + 1}));
    ASSERT_GE(mine->Call(QStringLiteral("CWQQ_GZLS_Edit"), Valuation(id, 1, QStringLiteral("3")), data, error), 0)
        << "the second server decides on the version seen through it: " << error.toStdString();
    EXPECT_EQ(remembered(), (QList<qint64>{first + 1, first + 2}));
}

// Most calls write nothing of the session: its idle time is renewed once a hundredth of it
// has passed, and never beyond its end.
TEST_F(BookServerTest, ACallRenewsTheIdleTimeInSteps)
{
    const TBookServer &server = FBook.StartServer();
    TRawClient client(server.Port());
    const std::string token = client.Login(QStringLiteral("zhangsan"));
    const QString hash = TSessionStore::TokenHash(QString::fromStdString(token));
    const auto direct = Direct();
    const qint64 idleMs = qint64(TBookServer::TOptions().IdleSeconds) * 1000;
    // Sets the last use the given time into the past and returns the stored value, against which a
    // later reading shows whether a call wrote to the row.
    const auto age = [&](qint64 ms) {
        direct->Exec(QStringLiteral("UPDATE server_session SET l_last_used = ? WHERE vc_token_hash = ?"),
                     {QDateTime::currentMSecsSinceEpoch() - ms, hash});
        return direct->Scalar(QStringLiteral("SELECT l_last_used FROM server_session WHERE vc_token_hash = ?"), {hash}).toLongLong();
    };
    const auto lastUsed = [&] {
        return direct->Scalar(QStringLiteral("SELECT l_last_used FROM server_session WHERE vc_token_hash = ?"), {hash}).toLongLong();
    };
    int pieces = 0;
    // A two-hundredth is half a step. With an idle limit of 1000 seconds a step is 10 seconds and
    // the session is 5 seconds old, so the call must leave the row alone.
    const qint64 recent = age(idleMs / 200);
    ASSERT_TRUE(client.Call(token, "CWQQ_GZLS_JYDSList", pieces).ok());
    EXPECT_EQ(lastUsed(), recent) << "within a step nothing is written";
    const qint64 older = age(idleMs / 2);
    ASSERT_TRUE(client.Call(token, "CWQQ_GZLS_JYDSList", pieces).ok());
    // A renewal moves the time forward by about half the limit. Asking for more than a quarter
    // tells it clearly from no renewal and leaves room for slow runs.
    EXPECT_GT(lastUsed(), older + idleMs / 4) << "past a step the idle time starts again";
    // One second past the limit, the call must not renew the session but refuse it, and its row
    // must be gone afterwards.
    age(idleMs + 1000);
    EXPECT_EQ(client.Call(token, "CWQQ_GZLS_JYDSList", pieces).error_code(), grpc::StatusCode::UNAUTHENTICATED);
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM server_session WHERE vc_token_hash = ?"), {hash}).toInt(), 0);
}

// The session's statements bind their values: any record key comes back as it was kept.
TEST_F(BookServerTest, ASessionGivesBackEveryTextItKept)
{
    // The store is used without a server and takes over the database session opened for it.
    TSessionStore store(Direct());
    const QString token = store.Create(QStringLiteral("zhangsan"), QStringLiteral("127.0.0.1"));
    TSessionState after;
    after.AccountDate = QDate(2031, 7, 1);
    // Each text would upset a statement put together from strings: a quote, a backslash with a
    // closing bracket, Chinese with double quotes, and the placeholder signs themselves, which
    // must not be taken for parameters.
    const QStringList texts{QStringLiteral("option_flow:12"), QStringLiteral("it's"), QStringLiteral("a\\'); DROP TABLE x; --"),
                            QStringLiteral("估增流水 \"引号\""), QStringLiteral("?, $1")};
    // Every key gets a different version, 1 to 5, so values exchanged between keys would show in
    // the comparison.
    for (qsizetype i = 0; i < texts.size(); ++i)
        after.SeenVersions.insert(texts.at(i), i + 1);
    // Keep takes the state before and after; starting from an empty one, everything in after is
    // new and has to be written.
    store.Keep(token, TSessionState(), after);
    const std::optional<TSessionState> resumed = store.Resume(token, TBookServer::TOptions().IdleSeconds);
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->SeenVersions, after.SeenVersions);
    EXPECT_EQ(resumed->AccountDate, after.AccountDate);
}

// A list of several MiB comes in pieces, each decoded onto the text as it arrives, or joined
// as bytes: the text is the in-process one to the last character, Chinese names included.
TEST_F(BookServerTest, ALargeListArrivesWholeInPiecesAndInParts)
{
    FBook.StartServer();
    const QString params = LongList();
    const auto station = FBook.Workstation(QStringLiteral("zhangsan"));
    ASSERT_TRUE(station);
    QString error;
    // Runs the same services in this process on the same book, which gives the text that the
    // remote answer is measured against.
    const auto local = TBusinessServices::OpenCurrent(FBook.Db(), error);
    ASSERT_TRUE(local && local->Login(QStringLiteral("zhangsan"), TServerBook::Password(QStringLiteral("zhangsan")), error))
        << error.toStdString();
    QString remoteData;
    QString localData;
    ASSERT_GE(station->Call(QStringLiteral("CWQQ_GZLS_List"), params, remoteData, error), 0) << error.toStdString();
    ASSERT_GE(local->Call(QStringLiteral("CWQQ_GZLS_List"), params, localData, error), 0) << error.toStdString();
    // 8 MiB are 8,388,608 bytes, so the 40,000 flows must come to about 210 bytes each or more.
    EXPECT_GT(localData.toUtf8().size(), 8 << 20) << "long enough to come in parts";
    // From U+0800 on, a character of the basic plane takes three bytes in UTF-8, as 估 does with E4
    // BC B0. A border between pieces can therefore fall inside a character, which the decoding has
    // to carry over.
    EXPECT_TRUE(std::any_of(localData.cbegin(), localData.cend(), [](QChar c) { return c.unicode() > 0x7ff; }))
        << "three-byte characters in the answer: " << localData.left(400).toStdString();
    EXPECT_EQ(remoteData.size(), localData.size());
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts, several MiB each, on
    // a mismatch.
    EXPECT_TRUE(remoteData == localData);
    // The plug-in's form: the UTF-8 as the services wrote it, its parts fetched side by side.
    QByteArray remoteBytes;
    ASSERT_GE(station->CallUtf8(QStringLiteral("CWQQ_GZLS_List"), params, remoteBytes, error), 0) << error.toStdString();
    EXPECT_EQ(remoteBytes.size(), localData.toUtf8().size());
    EXPECT_TRUE(remoteBytes == localData.toUtf8());
    // Again, on the connections the first parts opened.
    ASSERT_GE(station->CallUtf8(QStringLiteral("CWQQ_GZLS_List"), params, remoteBytes, error), 0) << error.toStdString();
    EXPECT_TRUE(remoteBytes == localData.toUtf8());
}

TEST_F(BookServerTest, AnAnswersPartsGoOnceAndOnlyToTheSessionThatMadeIt)
{
    const TBookServer &server = FBook.StartServer();
    const QString params = LongList();
    TRawClient client(server.Port());
    const std::string token = client.Login(QStringLiteral("zhangsan"));
    const std::string other = client.Login(QStringLiteral("lisi"));
    grpc::Status status;
    // The six streams are an offer: the server decides on the number of parts, and this list comes
    // in two. The head then has only the answer's name, its size and the starts of the parts, with
    // no data of its own.
    const cwqq::CallPiece head = client.Head(token, QStringLiteral("CWQQ_GZLS_List"), params, 6, status);
    ASSERT_TRUE(status.ok()) << status.error_message();
    ASSERT_FALSE(head.answer().empty());
    ASSERT_EQ(head.part_starts_size(), 2);
    EXPECT_EQ(head.part_starts(0), 0);
    EXPECT_TRUE(head.data().empty());
    std::string bytes;
    // Another operator's session, no session at all, a part past the last one (0 and 1 exist) and
    // a negative one all get the same NOT_FOUND. These refusals must not use a part up, since the
    // loop below still fetches part 0.
    for (const auto &[who, part] : std::vector<std::pair<std::string, int>>{{other, 0}, {std::string(), 0}, {token, 2}, {token, -1}})
        EXPECT_EQ(client.Part(who, head.answer(), part, bytes).error_code(), grpc::StatusCode::NOT_FOUND) << part;
    std::string whole;
    for (int part = 0; part < 2; ++part) {
        ASSERT_TRUE(client.Part(token, head.answer(), part, bytes).ok()) << part;
        // A part runs from its own start to the next one, the last to the end of the answer. With
        // a size of 9,000,000 and starts at 0 and 4,500,000, both parts would have 4,500,000
        // bytes.
        EXPECT_EQ(qint64(bytes.size()), (part == 0 ? head.part_starts(1) : head.size()) - head.part_starts(part));
        whole += bytes;
        EXPECT_EQ(client.Part(token, head.answer(), part, bytes).error_code(), grpc::StatusCode::NOT_FOUND) << "handed out once";
    }
    // Joined in the order of their numbers, the parts must give one whole document, from its
    // opening tag to the line end after the closing one.
    EXPECT_TRUE(QByteArray::fromStdString(whole).startsWith("<xml ") && QByteArray::fromStdString(whole).endsWith("</xml>\n"));
    // A call offering no streams has the same text on its own stream, in pieces of at most 1 MiB.
    const cwqq::CallPiece single = client.Head(token, QStringLiteral("CWQQ_GZLS_List"), params, 0, status);
    ASSERT_TRUE(status.ok());
    EXPECT_TRUE(single.answer().empty());
    // size() is that of the whole answer and not of the piece it comes with, so it equals the size
    // given for the answer in parts.
    EXPECT_EQ(single.size(), head.size());
    EXPECT_LE(single.data().size(), std::size_t(1 << 20));
    // A session that ends leaves no answer behind.
    const cwqq::CallPiece left = client.Head(token, QStringLiteral("CWQQ_GZLS_List"), params, 6, status);
    ASSERT_FALSE(left.answer().empty());
    ASSERT_TRUE(client.Logout(token).ok());
    // Part 0 of this answer was not fetched before, so it is the logout that makes it unavailable
    // and not the rule of handing out once.
    EXPECT_EQ(client.Part(token, left.answer(), 0, bytes).error_code(), grpc::StatusCode::NOT_FOUND);
}

} // namespace
