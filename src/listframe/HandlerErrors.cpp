/*
 * Runs a piece of work and turns a database or standard exception from it into an error box and a
 * false result.
 */
#include "HandlerErrors.h"

#include "EDatabaseError.h"
#include "Vyfuncs.h"

#include <QGuiApplication>

#include <exception>

namespace {

void report(const QString &text)
{
    vyMsgBox(text, QGuiApplication::applicationDisplayName(), mbError);
}

} // namespace

bool RunReportingErrors(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const EDatabaseError &error) {
        report(error.Message());
    } catch (const std::exception &error) {
        // what() gives bytes, read here as UTF-8.
        report(QString::fromUtf8(error.what()));
    }
    return false;
}
