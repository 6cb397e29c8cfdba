/*
 * Answers questions about parameters, date, dictionaries and colours by asking the registered host
 * anew on each call. Nothing is kept here, so each function looks the host up itself and has its
 * own fallback for when there is none.
 */
#include "Vypubutils.h"

#include <QDate>
#include <QTime>

QString GetSysParam(int group, const QString &name, const QString &def)
{
    THostApplication *host = HostApplication();
    if (!host)
        return def;
    // found tells a parameter set to an empty text, which is returned, from one not set, which
    // gives def.
    bool found = false;
    const QString value = host->SysParam(name, found);
    return found ? value : def;
}

QDateTime GetAccountDate()
{
    THostApplication *host = HostApplication();
    QDate date = host ? host->AccountDate() : QDate();
    // An invalid date from the host also falls back to today.
    if (!date.isValid())
        date = QDate::currentDate();
    return QDateTime(date, QTime(0, 0));
}

void FillDictionaryToItems(const QString &dictionary, QStringList &codes, QStringList &texts)
{
    codes.clear();
    texts.clear();
    THostApplication *host = HostApplication();
    if (!host || !host->Dictionary(dictionary, codes, texts)) {
        codes.clear();
        texts.clear();
        return;
    }
    // Index by index: a dictionary must never pair a code with another code's text.
    const qsizetype n = qMin(codes.size(), texts.size());
    codes.resize(n);
    texts.resize(n);
}

TSkinSchema SkinSchema()
{
    THostApplication *host = HostApplication();
    return host ? host->SkinSchema() : DefaultSkinSchema();
}

TSkinSchema DefaultSkinSchema()
{
    TSkinSchema skin;
    skin.GridBackground = QColor(0xFF, 0xFF, 0xFF);
    skin.AlternateRow = QColor(0xF4, 0xF7, 0xFB);
    skin.SelectedRow = QColor(0xCC, 0xE4, 0xF7);
    skin.UnverifiedText = QColor(0xC0, 0x00, 0x00);
    return skin;
}
