#pragma once
// An iconv descriptor that closes itself. Callers keep one per direction and
// thread and reset it before each use, so conversions are cheap in loops and
// safe on any thread.
#include <iconv.h>

namespace text {

class Iconv {
public:
    Iconv(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Back to the initial shift state; the descriptor to convert with.
    iconv_t reset()
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

private:
    iconv_t cd_;
};

}  // namespace text
