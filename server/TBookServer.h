#pragma once

#include "TLoginThrottle.h"

#include <QString>

#include <cstdio>
#include <memory>

// cwqq-server's service: the business services of one book for many workstations, over gRPC
// and TLS. Every call but Login needs a live session token; each call runs on the thread's
// own services object, resumed from the session kept in the book, so any server of the book
// can take any call.
class TBookServer
{
public:
    struct TOptions
    {
        QString Db;                           // the server role's connection to the book
        QString Listen = QStringLiteral("127.0.0.1:0");
        QByteArray CertificatePem;
        QByteArray KeyPem;
        int IdleSeconds = 30 * 60;            // a session unused this long ends
        int Threads = 16;                     // calls served at once, each with its own connections
        TLoginThrottle::TFigures ByOperator{3, 10, std::chrono::milliseconds(1000), std::chrono::minutes(15)};
        TLoginThrottle::TFigures ByAddress{10, 30, std::chrono::milliseconds(1000), std::chrono::minutes(15)};
        std::FILE *Log = stderr;
    };

    explicit TBookServer(const TOptions &options);
    ~TBookServer();
    TBookServer(const TBookServer &) = delete;
    TBookServer &operator=(const TBookServer &) = delete;

    // Opens the book once to check it, then listens; false and a text when either fails.
    bool Start(QString &error);
    int Port() const;
    void Wait();
    void Stop();

private:
    class TService;
    TOptions FOptions;
    std::unique_ptr<TService> FService;
    struct TRunning;
    std::unique_ptr<TRunning> FRunning;
};
