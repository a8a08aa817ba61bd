#pragma once
// The growth of work on `copies` inputs of size n, one after the other, in a
// forked child (platform/testing/Growth.h): long enough to measure while each
// table stays the size n gives it.
#include "platform/testing/Growth.h"
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace modeltest {

template <class T>
qebtest::GrowthMeasure growthOverCopies(std::function<std::shared_ptr<T>(long long)> make,
                                        std::function<void(T &, long long)> work, int copies = 8)
{
    using Input = std::pair<std::vector<std::shared_ptr<T>>, long long>;
    return qebtest::forkedGrowth<Input>(
        [make, copies](long long n) {
            Input in{{}, n};
            for (int i = 0; i < copies; ++i)
                in.first.push_back(make(n));
            return in;
        },
        [work](const Input &in) {
            for (const std::shared_ptr<T> &t : in.first)
                work(*t, in.second);
        });
}

}  // namespace modeltest
