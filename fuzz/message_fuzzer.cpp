// Feeds arbitrary bytes, as a peer may send them, to the reading of a bus
// message and to all that the host does with the message it read
// (peer_message.h).
#include "platform/automation/testing/peer_message.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelorin::automation::testing::ReadAsAPeerSentIt(data, size);
  return 0;
}
