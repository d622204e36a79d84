#pragma once

// Calls of no argument on the client's own connection, the one every Object
// uses, for measuring its round trips beside a keystroke's calls: a ping of
// the server's org.freedesktop.DBus.Peer, an introspection.

#include <QString>
#include <QVariantList>

namespace pelorin::automation::testing {

// Waited for blocking, serving nothing meanwhile; the answer's arguments.
// An error answer, or none within `timeoutMs`, throws Error.
QVariantList CallBlocking(const QString& service, const QString& path, const QString& interface,
                          const QString& member, int timeoutMs = 10000);

// Waited for as every call of an Object is: the server's calls to our
// exported objects are served meanwhile. An error answer throws Error.
QVariantList CallAsTheClientWaits(const QString& service, const QString& path, const QString& interface,
                                  const QString& member);

}  // namespace pelorin::automation::testing
