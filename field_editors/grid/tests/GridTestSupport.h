#pragma once
// What the field grid tests share: a grid with a recording site and event
// sink, sized in twips, and helpers to read its fields.
#include "../../editors/tests/EditorTestSupport.h"
#include "field_editors/grid/QEBXmlGridtext.h"
#include "platform/forms/Geometry.h"
#include "platform/vb/testing/TestSupport.h"
#include <gtest/gtest.h>

namespace gridtest {

inline int32_t top(QWidget *w) { return forms::twipsTop(w); }
inline int32_t left(QWidget *w) { return forms::twipsLeft(w); }
inline int32_t width(QWidget *w) { return forms::twipsWidth(w); }

}  // namespace gridtest
