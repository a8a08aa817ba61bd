#pragma once
// Hand-off between the period dialog and the selector that opens it: the
// chosen period and whether the dialog was confirmed. One set per thread,
// kept between uses of the dialog; an unset date is day 0 (1899-12-30).
#include "platform/vb/Variant.h"

namespace DateSelModule {

extern thread_local vb::DateValue mDateBF;
extern thread_local vb::DateValue mDateED;
extern thread_local bool mDateOK;

}  // namespace DateSelModule
