/*
 * Turns a list's design table into real grid columns, and picks the amount fields from the same
 * table.
 */
#include "TGridDesign.h"

#include "TColumnEh.h"
#include "TColumnsEh.h"
#include "TDBGridEh.h"

void TGridDesign::ApplyTo(TDBGridEh *grid) const
{
    for (const TColumnDesign &design : Columns) {
        // Columns are appended, so a second call on the same grid would add them all again.
        TColumnEh *column = grid->Columns().Add();
        column->SetFieldName(design.FieldName);
        column->Title().SetCaption(design.Title);
        column->Title().SetAlignment(design.TitleAlignment);
        if (design.Width)
            column->SetWidth(*design.Width);
        if (design.Alignment)
            column->SetAlignment(*design.Alignment);
        if (design.Amount == TColumnDesign::TAmount::Restated)
            column->SetAdditive(false);
    }
    grid->SetFrozenCols(FrozenCols);
}

QStringList TGridDesign::AmountFields() const
{
    QStringList fields;
    for (const TColumnDesign &design : Columns) {
        // Restated amounts count too, since they differ from summed ones only in the totals.
        if (design.Amount != TColumnDesign::TAmount::No)
            fields.append(design.FieldName);
    }
    return fields;
}
