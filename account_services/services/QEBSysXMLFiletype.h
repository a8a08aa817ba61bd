#pragma once
// The system XML files that QEBBaseInfo moves between the program folder and
// the system database. A host may pass any other number: it moves no file.
#include <cstdint>

enum QEBSysXMLFiletype : int32_t {
    QEBAllMenu = 0,  // all seven, in the order Menu, Role, Person, Sys, Flow, Cumstum, Tool
    QebSysBase = 1,
    QEBCumstum = 2,
    QEBProgrom = 3,
    QEBPerson = 4,
    QEBRole = 5,
    QEBFlow = 6,
    QEBTool = 7,
};
