// A small server of one generic class, for the host's own tests: a text
// member, a read-only single, a member that raises errors and one whose put
// runs a nested event loop the way a modal prompt does (for so many ms, or
// with "hold" until the file <identifier>.go appears beside the log). It
// writes what happens to $XDG_DATA_HOME/<identifier>.log, one line per event.
//
//   toy_server [--embedding] [--id=<bus name>] [--main=keep|release|fail|shown] [--idle-ms=<n>]
//              [--served-uid=<n>]
//
// --served-uid makes the host serve the connections of that Unix user, as
// if the toy ran as that user: the calls of this user's then come from
// another account.

#include "platform/automation/host/server_host.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <memory>

using namespace pelorin;
using namespace pelorin::automation;

namespace {

QString g_identifier = QStringLiteral("Pelorin.AutomationToy");
int g_objects = 0;
std::shared_ptr<Dispatch> g_own;

void Log(const QString& line) {
  QFile file(qEnvironmentVariable("XDG_DATA_HOME") + u'/' + g_identifier + QLatin1String(".log"));
  if (file.open(QIODevice::Append | QIODevice::Text)) file.write((line + u'\n').toUtf8());
}

// A put of Modal "hold" runs its loop until this file exists.
QString HoldFile() { return qEnvironmentVariable("XDG_DATA_HOME") + u'/' + g_identifier + QLatin1String(".go"); }

enum : uint32_t { kText = 0x40030001, kRatio = 0x68030002, kBroken = 0x40030003, kModal = 0x40030004 };

class Toy : public Dispatch {
 public:
  Toy() : number_(++g_objects) { Log(QStringLiteral("create %1").arg(number_)); }

  QVariant GetProperty(const MemberDescription& member) override {
    switch (member.id) {
      case kText:
        Log(QStringLiteral("get Text %1").arg(number_));
        return text_;
      case kRatio: return 1.0f / 3.0f;
      case kBroken: throw Error(ErrorCode::Database, QStringLiteral("toy table is missing"));
      default: return modal_;
    }
  }

  void PutProperty(const MemberDescription& member, const QVariant& value) override {
    switch (member.id) {
      case kText:
        text_ = value.toString();
        Log(QStringLiteral("put Text %1=%2").arg(number_).arg(text_));
        return;
      case kBroken: throw Error(ErrorCode::Overflow, QStringLiteral("Overflow: toy count exceeds 32767"));
      case kModal: {
        modal_ = value.toString();
        Log(QStringLiteral("modal begin %1").arg(number_));
        QEventLoop loop;
        if (modal_ == QLatin1String("hold")) {
          // Held until the test lets go (HoldFile), at most 30 s.
          QTimer look;
          QObject::connect(&look, &QTimer::timeout, [&loop] {
            if (QFile::exists(HoldFile())) loop.quit();
          });
          look.start(10);
          QTimer::singleShot(30000, &loop, &QEventLoop::quit);
          loop.exec();
        } else {
          QTimer::singleShot(modal_.toInt(), &loop, &QEventLoop::quit);
          loop.exec();
        }
        Log(QStringLiteral("modal end %1").arg(number_));
        return;
      }
    }
  }

  void FinalRelease() override { Log(QStringLiteral("final %1").arg(number_)); }

 private:
  int number_;
  QString text_;
  QString modal_;
};

ClassDescription ToyClass() {
  ClassDescription d;
  d.programmaticIdentifier = g_identifier;
  d.libraryName = QStringLiteral("Pelorin");
  d.helpString = QStringLiteral("Toy 1.0");
  d.helpFile = QStringLiteral("Toy.hlp");
  d.interfaceName = QStringLiteral("_Toy");
  d.className = QStringLiteral("Toy");
  d.members = {
      {QStringLiteral("Text"), MemberAccess::ReadWrite, MemberType::Text, kText},
      {QStringLiteral("Ratio"), MemberAccess::ReadOnly, MemberType::Single, kRatio},
      {QStringLiteral("Broken"), MemberAccess::ReadWrite, MemberType::Text, kBroken},
      {QStringLiteral("Modal"), MemberAccess::ReadWrite, MemberType::Text, kModal},
  };
  return d;
}

QString Option(const QStringList& arguments, const QString& name) {
  const QString prefix = QLatin1String("--") + name + u'=';
  for (const QString& a : arguments)
    if (a.startsWith(prefix)) return a.mid(prefix.size());
  return QString();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (const QString id = Option(arguments, QStringLiteral("id")); !id.isEmpty()) g_identifier = id;
  const QString mainMode = Option(arguments, QStringLiteral("main"));

  ServerDescription description;
  description.classDescription = ToyClass();
  description.create = [] { return std::make_unique<Toy>(); };
  description.main = [mainMode] {
    ServerHost& host = *ServerHost::Current();
    Log(QStringLiteral("main mode=%1").arg(host.StartMode()));
    if (mainMode == QLatin1String("fail"))
      throw Error(ErrorCode::Database, QStringLiteral("Cannot open toy.mdb: file not found"));
    g_own = host.CreateObject();
    host.SetWindowLoaded(true);
    // As if a user saw the window: no idle end.
    if (mainMode == QLatin1String("shown")) host.SetWindowShown(true);
    if (mainMode == QLatin1String("release")) {
      g_own.reset();
      host.SetWindowLoaded(false);
    }
  };
  description.reportError = [](const Error& e) {
    Log(QStringLiteral("report %1 %2").arg(QLatin1String(ErrorCodeName(e.code())), e.message()));
  };
  description.idle = [] {
    Log(QStringLiteral("idle"));
    g_own.reset();
    ServerHost::Current()->SetWindowLoaded(false);
  };

  ServerHost host(std::move(description), arguments);
  bool ok = false;
  const int idleMs = Option(arguments, QStringLiteral("idle-ms")).toInt(&ok);
  if (ok) host.SetIdleTimeout(std::chrono::milliseconds(idleMs));
  const unsigned long servedUid = Option(arguments, QStringLiteral("served-uid")).toULong(&ok);
  if (ok) host.SetServedUser(servedUid);
  const int status = host.Exec();
  g_own.reset();
  Log(QStringLiteral("exit %1").arg(status));
  return status;
}
