#pragma once

#include <QtGlobal>

class QWidget;

// The plug-in's one export. The text and the integer are accepted and not used; a given result
// pointer receives 0. The caller owns the returned window (see TfrmCwqqyw).
extern "C" Q_DECL_EXPORT QWidget *SHOW_CWQQ(const char16_t *text, int value, int *result);
