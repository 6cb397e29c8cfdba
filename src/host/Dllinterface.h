#pragma once

// The business service call of the host's framework package, and the conversion of its
// result text into a local record set.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

class TRecordSet;

// Calls a business service of the registered host. data receives the result text as the host
// has it: UTF-8 bytes (a QByteArray QVariant, read as text by toString()) or a QString (an
// empty text when the service gives none); negative = failure and error says why. Without a
// registered host: -1 and an error naming the service.
int BussinessMethod(const QString &name, const QString &params, QVariant &data, QString &error);

// The narrow form. Its texts are UTF-8, so CJK names and values arrive unchanged.
int BussinessMethod(const QByteArray &name, const QByteArray &params, QVariant &data, QString &error);
int BussinessMethod(const char *name, const char *params, QVariant &data, QString &error);

// Reads a result text (persisted rowset XML) into a new record set, its first record current.
// Empty, malformed or non-text input: false, rs null and error (when given) saying why. Bytes
// are UTF-8 and read as they are; bytes that are no valid UTF-8 are refused.
bool XmlToRecordSet(const QString &text, std::shared_ptr<TRecordSet> &rs, QString *error = nullptr);
bool XmlToRecordSet(const QByteArray &utf8, std::shared_ptr<TRecordSet> &rs, QString *error = nullptr);
bool XmlToRecordSet(const QVariant &text, std::shared_ptr<TRecordSet> &rs, QString *error = nullptr);

// The host's current account set as text the account-set box accepts; empty without a host.
QString CurrentAccountBook();

// Shows text in the host's status area; empty clears it. Nothing without a host.
void ShowHostStatus(const QString &text);
