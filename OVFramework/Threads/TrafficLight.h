#pragma once

#include "OVFramework/Threads/Event.h"

namespace OV {

// A manual-reset event: once set, every waiter passes until it is reset.
class TrafficLight : public Event {
public:
    TrafficLight() : Event(false) {}
};

} // namespace OV
