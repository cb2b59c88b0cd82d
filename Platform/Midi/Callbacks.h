#pragma once

#include <cstdint>

namespace Platform::Midi {

class Input;
class Output;

// Messages of the input callback and their parameters:
//   Open, Close           -  (sent on the thread that opens or closes)
//   Data                  param1 = packed short message, status in the lowest byte; param2 = time stamp (ms)
//   Error                 param1 = the stray byte; param2 = time stamp (ms)
//   LongData, LongError   param1 = the returned Header*; param2 = time stamp (ms)
// LongData returns a buffer that is full or holds the end of a system-exclusive message, and the empty
// buffers that stop and reset give back; LongError returns a buffer whose message is broken: cut off by
// another status byte, or unfinished when stop or reset gave it back.
enum class InputMessage { Open, Close, Data, Error, LongData, LongError };

// Messages of the output callback: Done has param1 = the Header* of the delivered long message.
enum class OutputMessage { Open, Close, Done };

// Callbacks should not raise. What one raises on the calling thread (open, close, stop, reset) reaches the
// caller. On the driver's own thread nobody could take it: it is dropped with one line on standard error,
// and with it the rest of what the driver was delivering at the time; the thread and the program go on.

using InputCallback = void (*)(Input* handle, InputMessage message, std::uintptr_t instance,
                               std::uintptr_t param1, std::uintptr_t param2);
using OutputCallback = void (*)(Output* handle, OutputMessage message, std::uintptr_t instance,
                                std::uintptr_t param1, std::uintptr_t param2);

} // namespace Platform::Midi
