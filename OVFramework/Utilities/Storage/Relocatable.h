#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"

#include <type_traits>

namespace OV {

// Whether an object may change its address by having its bytes moved (memmove) and then go on as if it
// had been moved, without its destructor running at the old place. True of trivially copyable types and
// of the types declared so below.
template <class T>
struct IsRelocatable : std::is_trivially_copyable<T> {};

// A counted pointer is one pointer to its object and nothing points back at the pointer itself.
template <class T>
struct IsRelocatable<ConstRCPtr<T>> : std::true_type {};
template <class T>
struct IsRelocatable<RCPtr<T>> : std::true_type {};

template <class T>
inline constexpr bool kIsRelocatable = IsRelocatable<T>::value;

} // namespace OV
