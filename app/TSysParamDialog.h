#pragma once

#include <QDialog>
#include <QMap>

class QComboBox;
class QLineEdit;
class TServicesBackend;

// The administrator's editor of the system parameters; saves through the services and stays
// open with what was typed when they refuse.
class TSysParamDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TSysParamDialog(TServicesBackend &services, QWidget *parent = nullptr);

    void accept() override;

private:
    QWidget *EditorFor(const QString &name, const QString &value);
    QString EditedValue(const QString &name) const;

    TServicesBackend &FServices;
    QMap<QString, QString> FOriginal;
    QMap<QString, QWidget *> FEditors;
};
