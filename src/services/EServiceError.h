#pragma once

#include <QString>

#include <stdexcept>

// A refused or failed service call: the text goes back to the plug-in as the error text.
class EServiceError : public std::runtime_error
{
public:
    explicit EServiceError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    QString Message() const { return message_; }

private:
    QString message_;
};
