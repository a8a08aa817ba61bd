#pragma once
// The registry roots that QEBRegSet and GetKeyValue take: the predefined root
// handles of the registry.
#include <cstdint>

enum QEBHKey : uint32_t {
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
    HKEY_USERS = 0x80000003u,
    HKEY_PERFORMANCE_DATA = 0x80000004u,
};
