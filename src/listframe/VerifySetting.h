#pragma once

#include <QString>

// The system parameter JCSZ_CWQQSFFH as a whole number ("1" a second operator verifies the
// records, "2" nobody does). A book without it is verified ("1"): the lists, the window and
// the dialogs all read it here, so they never disagree. Throws std::invalid_argument naming
// the value when it is no whole number, so a misconfigured book is told, never guessed.
int ReadVerifySetting();
