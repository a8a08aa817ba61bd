#pragma once
// Dates written as the tests read them ("2024-02-29").
#include "platform/vb/Dates.h"
#include <QString>

inline vb::DateValue d(const char *text) { return *vb::parseDate(QString::fromLatin1(text)); }
inline QString text(vb::DateValue v) { return vb::dateText(v); }
