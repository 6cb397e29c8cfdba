#pragma once

#include <QString>

#include <stdexcept>

// Error of the data components (record set, data set): a text a user can act on.
class EDatabaseError : public std::runtime_error
{
public:
    explicit EDatabaseError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    QString Message() const { return message_; }

private:
    QString message_;
};
