#include "platform/automation/internal/wire.h"

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>

#include <climits>

namespace pelorin::automation::wire {

QString ErrorName(ErrorCode code) {
  return QLatin1String(kErrorPrefix) + QLatin1String(ErrorCodeName(code));
}

ErrorCode ErrorCodeFromName(const QString& name) {
  if (!name.startsWith(QLatin1String(kErrorPrefix))) return ErrorCode::Automation;
  return ErrorCodeByName(QStringView(name).sliced(qstrlen(kErrorPrefix))).value_or(ErrorCode::Automation);
}

QString ApplicationPath(const QString& busName) {
  QString path = u'/' + busName;
  path.replace(u'.', u'/');
  path.replace(u'-', u'_');
  return path;
}

QDBusMessage ErrorReply(const QDBusMessage& call, const Error& error) {
  return call.createErrorReply(ErrorName(error.code()), error.message());
}

Error ErrorFromReply(const QDBusMessage& reply) {
  const QString name = reply.errorName();
  if (name.startsWith(QLatin1String(kErrorPrefix)))
    return Error(ErrorCodeFromName(name), reply.errorMessage());
  return Error(ErrorCode::Automation, QStringLiteral("%1: %2").arg(name, reply.errorMessage()));
}

QDBusMessage CallAndWait(const QDBusConnection& connection, const QDBusMessage& call) {
  // INT_MAX is the bus library's "no timeout". The bus itself answers with
  // NoReply the moment the peer disconnects, so nothing waits on a dead peer.
  QDBusPendingCall pending = connection.asyncCall(call, INT_MAX);
  if (!pending.isFinished()) {
    QDBusPendingCallWatcher watcher(pending);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // The check after connecting closes the gap in which the answer could
    // have come in before anyone listened for it.
    if (!pending.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  QDBusMessage reply = pending.reply();
  if (reply.type() == QDBusMessage::ErrorMessage) throw ErrorFromReply(reply);
  if (reply.type() != QDBusMessage::ReplyMessage)
    throw Error(ErrorCode::Automation,
                QStringLiteral("No answer to %1.%2 at %3 on %4")
                    .arg(call.interface(), call.member(), call.path(), call.service()));
  return reply;
}

}  // namespace pelorin::automation::wire
