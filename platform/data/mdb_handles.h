#pragma once

// libmdb, and ownership of its two handles. Private to platform/data: no
// public header of ours names a libmdb type.
//
// The installed mdbtools.h opens extern "C" before it includes glib.h, which
// C++ rejects; glib.h comes first.
#include <glib.h>
#include <mdbtools.h>

#include <memory>

namespace pelorin::mdb {

struct HandleCloser {
  void operator()(MdbHandle* m) const { mdb_close(m); }
};
struct TableFreer {
  void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using HandlePtr = std::unique_ptr<MdbHandle, HandleCloser>;
using TablePtr = std::unique_ptr<MdbTableDef, TableFreer>;

}  // namespace pelorin::mdb
