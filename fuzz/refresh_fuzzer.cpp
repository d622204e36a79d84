// Feeds arbitrary bytes to the data-source control's read path, the same one
// Refresh() takes after reading the file: shape checks, libmdb, the view.
#include "platform/core/error.h"
#include "platform/data/data_control.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelorin::DataControl control;
  for (const char* table : {"ATOMS", "Table1", "test"}) {
    control.RecordSource = QString::fromLatin1(table);
    try {
      control.RefreshFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                               QStringLiteral("fuzz.mdb"));
      for (int c = 0; c < 3; ++c) {
        try {
          control.FindFirst(c, u"H");
          if (!control.NoMatch()) (void)control.FieldText(c);
        } catch (const pelorin::Error&) {
        }
      }
      return 0;
    } catch (const pelorin::Error&) {
      // A clear error is the expected outcome for most inputs.
    }
  }
  return 0;
}
