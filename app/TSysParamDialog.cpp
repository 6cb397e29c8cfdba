/*
 * Shows one editor per system parameter and writes the changed ones back when the dialog is
 * accepted. FOriginal holds the values last known to be stored and FEditors the widget for each;
 * both use the parameter code as key, so the code leads from one to the other.
 */
#include "TSysParamDialog.h"

#include "DialogButtons.h"
#include "HostSeams.h"
#include "TBusinessCodes.h"
#include "TServicesBackend.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString VerifyParam = QStringLiteral("JCSZ_CWQQSFFH");

// What an operator reads for a parameter; its code goes in the tooltip. A parameter the
// program has no words for shows its code.
QString ParamWords(const QString &name)
{
    static const QHash<QString, QString> words = {{VerifyParam, QStringLiteral("场外期权业务的记录由另一操作员复核")}};
    return words.value(name, name);
}

} // namespace

TSysParamDialog::TSysParamDialog(TServicesBackend &services, QWidget *parent)
    : QDialog(parent), FServices(services), FOriginal(services.SysParams())
{
    setObjectName(QStringLiteral("dlgSysParams"));
    setWindowTitle(QStringLiteral("系统参数"));
    // A parameter the services do not list still gets a row with its default. The default also
    // counts as the original value, so leaving it alone saves nothing.
    if (!FOriginal.contains(VerifyParam))
        FOriginal.insert(VerifyParam, TBusinessCodes::VerifyParamDefault());

    auto *layout = new QFormLayout(this);
    for (auto it = FOriginal.cbegin(); it != FOriginal.cend(); ++it) {
        QWidget *editor = EditorFor(it.key(), it.value());
        FEditors.insert(it.key(), editor);
        auto *label = new QLabel(ParamWords(it.key()) + QStringLiteral("："), this);
        label->setToolTip(QStringLiteral("参数代码：%1").arg(it.key()));
        label->setBuddy(editor);
        editor->setToolTip(label->toolTip());
        layout->addRow(label, editor);
    }
    QDialogButtonBox *buttons = CreateDialogButtons(this);
    layout->addRow(buttons);
}

QWidget *TSysParamDialog::EditorFor(const QString &name, const QString &value)
{
    if (name != VerifyParam) {
        auto *edit = new QLineEdit(value, this);
        edit->setObjectName(QStringLiteral("edt") + name);
        return edit;
    }
    // Only the two values the plug-in and the services know are offered.
    auto *combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("cbb") + name);
    combo->addItem(QStringLiteral("1 由另一操作员复核"), QStringLiteral("1"));
    combo->addItem(QStringLiteral("2 不复核"), QStringLiteral("2"));
    // findData gives -1 for a value other than "1" or "2"; entry 0 is then selected, and
    // EditedValue returns "1".
    combo->setCurrentIndex(qMax(0, combo->findData(value)));
    return combo;
}

QString TSysParamDialog::EditedValue(const QString &name) const
{
    QWidget *editor = FEditors.value(name);
    // The combo answers with its item data, "1" or "2", not the words shown. EditorFor makes just
    // these two widget kinds, so what is no combo is a line edit.
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        return combo->currentData().toString();
    return qobject_cast<QLineEdit *>(editor)->text();
}

void TSysParamDialog::accept()
{
    // Parameters are saved one at a time in code order. A refusal ends the loop, but those saved
    // before it stay saved.
    for (auto it = FOriginal.cbegin(); it != FOriginal.cend(); ++it) {
        const QString value = EditedValue(it.key());
        if (value == it.value())
            continue;
        QString error;
        if (!FServices.SetSysParam(it.key(), value, error)) {
            Seams::ShowMessageBox(error, windowTitle(), 48);
            FEditors.value(it.key())->setFocus();
            // Leaving without QDialog::accept keeps the dialog open.
            return;
        }
        // If A is saved and B refused, the next attempt finds A unchanged and starts again at B.
        FOriginal[it.key()] = value;
    }
    QDialog::accept();
}
