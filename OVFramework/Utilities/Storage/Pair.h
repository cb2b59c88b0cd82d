#pragma once

namespace OV {

// A plain pair of values, such as a name and its value in a list of strings.
template <class A, class B>
struct Pair {
    A first;
    B second;
};

} // namespace OV
