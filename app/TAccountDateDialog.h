#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;

// Asks for the host's accounting date.
class TAccountDateDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TAccountDateDialog(const QDate &current, QWidget *parent = nullptr);

    QDate Date() const;

private:
    QDateEdit *FDate;
};
