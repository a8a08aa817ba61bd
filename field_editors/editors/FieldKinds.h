#pragma once
// The field kinds and lock styles shared by the field editors, the composite
// field and the field grid.
#include <cstdint>

// The kind of a field: which editor shows it.
enum QEBShowStyle : int32_t {
    QEBtextbox = 0,
    QEBDateSelect = 1,
    QEBBoolBox = 2,
    QEBBoolSelect = 3,
    QEBList = 4,
    QEBCmdButton = 5,
};

// The border of a locked display box.
enum QEBLockStyle : int32_t {
    QEBNone = 0,
    QEB3D = 1,
};
