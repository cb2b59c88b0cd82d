#pragma once

#include "Platform/Midi/Callbacks.h"
#include "Platform/Midi/Input.h"
#include "Platform/Midi/Output.h"
#include "Platform/Midi/Status.h"

#include <memory>
#include <string>

namespace Platform::Midi {

// The system's MIDI devices. Devices are numbered from 0 in the order the driver lists them; the list
// changes when devices come and go. Handles must be gone before their driver is destroyed; a handle that
// is dropped without close is closed without any further callback.
class Driver {
public:
    virtual ~Driver() = default;

    virtual unsigned InputCount() = 0;
    virtual Status InputName(unsigned index, std::string& name) = 0;
    virtual unsigned OutputCount() = 0;
    virtual Status OutputName(unsigned index, std::string& name) = 0;

    // The callback runs on the driver's callback thread, except Open and Close (on the calling thread).
    virtual Status OpenInput(unsigned index, InputCallback callback, std::uintptr_t instance,
                             std::shared_ptr<Input>& input) = 0;
    virtual Status OpenOutput(unsigned index, OutputCallback callback, std::uintptr_t instance,
                              std::shared_ptr<Output>& output) = 0;
};

} // namespace Platform::Midi
