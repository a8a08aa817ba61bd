/*
 * Defines the per-thread period hand-off and confirmation flag the dialog fills.
 */
#include "controls/date_select/DateSelModule.h"

namespace DateSelModule {

thread_local vb::DateValue mDateBF;
thread_local vb::DateValue mDateED;
thread_local bool mDateOK = false;

}  // namespace DateSelModule
