#include "Vyexportutils.h"

#include "TDBGridEh.h"

TRepExportAction::TRepExportAction(QObject *owner)
    : QObject(owner)
{
}

TRepExportExcel::TRepExportExcel(QObject *owner)
    : TRepExportAction(owner)
{
}

TRepPrintAction::TRepPrintAction(QObject *owner)
    : TRepExportAction(owner)
{
}
