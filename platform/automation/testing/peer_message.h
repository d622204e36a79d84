#pragma once

// A message's bytes as any peer may send them, put through all that the host
// and the client do with a message they receive. For the fuzzer.

#include <cstddef>
#include <cstdint>

namespace pelorin::automation::testing {

// libdbus checks the bytes as the bus does; a message it accepts is read as
// the host reads every call (its fields, its arguments, the rows a client
// reads from an answer), each argument is described and converted as a put
// would convert it, and what was read is written back, as an answer carries
// it. False when libdbus refuses the bytes. Bad input is refused with our
// Error, caught here; nothing else may escape and nothing may abort.
bool ReadAsAPeerSentIt(const uint8_t* data, size_t size);

}  // namespace pelorin::automation::testing
