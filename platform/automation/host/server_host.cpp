// The host's life: start, the clients it watches, process end and idleness.
// Answering the calls that reach its bus objects is call_answerer.cpp.

#include "platform/automation/host/server_host.h"

#include "platform/automation/wire/caught_error.h"
#include "platform/automation/host/server_host_impl.h"
#include "platform/automation/wire/wire.h"
#include "platform/automation/host/registration.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <unistd.h>

#include <cstdio>

namespace pelorin::automation {

namespace {

ServerHost* g_current = nullptr;

// ConnectEarly's, until Exec takes it over.
std::unique_ptr<wire::BusConnection::Early>& EarlyBus() {
  static std::unique_ptr<wire::BusConnection::Early> early;
  return early;
}

// A user's second start waits this long for the running server to show its
// window; that server may first finish a call that waits for its user.
constexpr int kActivateTimeoutMs = 60000;

std::chrono::milliseconds IdleTimeoutFromEnvironment() {
  bool ok = false;
  const double seconds = qEnvironmentVariable("PELORIN_AUTOMATION_IDLE_SECONDS").toDouble(&ok);
  if (ok && seconds >= 0 && seconds < 1e6)
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  return std::chrono::seconds(60);
}

}  // namespace

ServerHost::Impl::Impl(ServerDescription description, const QStringList& arguments)
    : description_(std::move(description)),
      startMode_(arguments.mid(1).contains(QLatin1String(kEmbeddingMarker)) ? 1 : 0),
      live_(std::make_shared<LiveState>()),
      calls_([this] { ScheduleEndCheck(); },
             [this] {
               if (bus_) bus_->ReadWaiting();
             }),
      applicationPath_(wire::ApplicationPath(description_.classDescription.programmaticIdentifier)),
      idleTimeout_(IdleTimeoutFromEnvironment()),
      servedUser_(::getuid()) {
  live_->host = this;
  idleTimer_.setSingleShot(true);
  QObject::connect(&idleTimer_, &QTimer::timeout, this, [this] { OnIdle(); });
}

ServerHost::Impl::~Impl() {
  // Client objects die with the host; their final release still runs.
  objects_.TakeAll().clear();
  live_->host = nullptr;
}

void ServerHost::Impl::SetIdleTimeout(std::chrono::milliseconds timeout) {
  idleTimeout_ = timeout;
  if (idleTimer_.isActive()) ArmIdle();
}

void ServerHost::Impl::SetWindowLoaded(bool loaded) {
  windowLoaded_ = loaded;
  if (!loaded) ScheduleEndCheck();
}

void ServerHost::Impl::SetWindowShown(bool shown) {
  windowShown_ = shown;
  ArmIdle();
}

std::shared_ptr<Dispatch> ServerHost::Impl::CreateObject() {
  if (!description_.create)
    throw Error(ErrorCode::Automation,
                QStringLiteral("Class %1 has no creation step").arg(description_.classDescription.className));
  std::unique_ptr<Dispatch> object = description_.create();
  if (!object)
    throw Error(ErrorCode::Automation,
                QStringLiteral("Creation of %1 made no object").arg(description_.classDescription.className));
  ++live_->count;
  std::shared_ptr<LiveState> live = live_;
  return std::shared_ptr<Dispatch>(object.release(), [live](Dispatch* raw) {
    std::unique_ptr<Dispatch> owned(raw);
    const std::optional<Error> failure =
        wire::CaughtError([&owned] { owned->FinalRelease(); }, QStringLiteral("Final release failed"));
    owned.reset();
    --live->count;
    if (live->host) live->host->ObjectGone(failure);
  });
}

int ServerHost::Impl::Exec() {
  const QString& name = description_.classDescription.programmaticIdentifier;
  // Every call goes to the answerer from the start: a client whose call
  // started us has it delivered as soon as we own the name. The connection
  // delivers from the event loop only, so the answerer made just after it
  // is there for the first call.
  wire::BusConnection::Handlers handlers;
  handlers.call = [this](const Message& call) { answerer_->OnCall(call); };
  handlers.peerGone = [this](const QString& client) {
    if (watched_.count(client)) OnClientGone(client);
  };
  handlers.disconnected = [this] {
    // Every client is gone with the bus, and no other can come: once their
    // objects are released, the server is idle at once.
    busGone_ = true;
    const std::set<QString> clients = watched_;
    for (const QString& client : clients) OnClientGone(client);
    ArmIdle();
  };
  try {
    const std::unique_ptr<wire::BusConnection::Early> early = std::move(EarlyBus());
    bus_ = wire::BusConnection::ConnectToSession(std::move(handlers), early.get());
  } catch (const Error& noBus) {
    if (startMode_ == 1) return Fail(noBus);
    // A calculator needs no bus; it only serves no clients.
    std::fprintf(stderr, "%s: %s; serving no clients\n", qPrintable(QCoreApplication::applicationName()),
                 noBus.what());
    return RunMain();
  }
  host::CallAnswerer::HostSteps steps;
  steps.createObject = [this] { return CreateObject(); };
  steps.watchClient = [this](const QString& client) { WatchClient(client); };
  steps.rearmIdle = [this] { ArmIdle(); };
  answerer_ =
      std::make_unique<host::CallAnswerer>(description_, *bus_, calls_, objects_, servedUser_, std::move(steps));

  wire::BusConnection::NameRequest owned;
  try {
    owned = bus_->RequestName(name);
  } catch (const Error& e) {
    return Fail(e);
  }
  if (owned != wire::BusConnection::NameRequest::Owned) {
    RegisterWhenNothingElseServes();
    if (startMode_ != 1) return ActivateRunningServer();
    return Fail(Error(ErrorCode::Automation, QStringLiteral("Another server already serves %1 on this session").arg(name)));
  }
  ownsName_ = true;
  return RunMain();
}

// ---- start ----

// Main runs as if it were a call: clients that come meanwhile wait.
int ServerHost::Impl::RunMain() {
  std::optional<Error> failure;
  calls_.RunAsTask([&] {
    failure = wire::CaughtError([this] {
      if (description_.main) description_.main();
    });
  });
  if (failure) {
    RefuseEveryCall(*failure);
    return Fail(*failure);
  }
  mainDone_ = true;
  ArmIdle();
  calls_.Drain();
  ScheduleEndCheck();
  // Neither the first call nor the window waits for the look at the service
  // files: it comes once the event loop runs, or at the end if that is
  // sooner, so that a start by the bus answers first.
  QTimer::singleShot(0, this, [this] { RegisterWhenNothingElseServes(); });
  return QCoreApplication::exec();
}

// A start that failed after taking the name: the name is given up, and
// every client whose call reached us hears the error before we end.
void ServerHost::Impl::RefuseEveryCall(const Error& failure) {
  calls_.RefuseAll(failure);
  if (!ownsName_) return;
  // No new call comes once the name is gone; those sent before are read by
  // the time the bus has answered, and are delivered here, refused.
  bus_->ReleaseName(description_.classDescription.programmaticIdentifier);
  QEventLoop grace;
  QTimer::singleShot(250, &grace, &QEventLoop::quit);
  grace.exec();
  // A round trip, so that every refusal is out before the process ends.
  bus_->NameHasOwner(description_.classDescription.programmaticIdentifier);
}

void ServerHost::Impl::RegisterWhenNothingElseServes() {
  if (!bus_ || busGone_ || registrationDone_) return;
  registrationDone_ = true;
  const QString& name = description_.classDescription.programmaticIdentifier;
  try {
    if (StartShouldRegister(name, bus_->ActivatableNames().contains(name)))
      EnsureServiceFile(name, QCoreApplication::applicationFilePath());
  } catch (const Error& e) {
    // A server that cannot register itself still serves: a user's start
    // needs no service file, and a client's start had one.
    ReportOnStderr(e);
  }
}

// A user's second start: the server that owns the name shows its window.
int ServerHost::Impl::ActivateRunningServer() {
  const QString& name = description_.classDescription.programmaticIdentifier;
  const Message call =
      Message::MethodCall(name, applicationPath_, QLatin1String(wire::kApplicationInterface),
                          QLatin1String(wire::kActivate), {QVariantMap()});  // no platform data
  const Message reply = bus_->Call(call, kActivateTimeoutMs);
  if (reply.IsReturn()) return 0;
  const Error cause = wire::ErrorFromReply(reply);
  return Fail(Error(cause.code(), QStringLiteral("Another server already serves %1, and it did not show its window: %2")
                                      .arg(name, cause.message())));
}

// ---- process end and idle ----

void ServerHost::Impl::ObjectGone(const std::optional<Error>& failure) {
  if (failure) {
    // A failed final release (a save, say) ends nothing and reaches no
    // client, since a Release is answered before its final release runs:
    // it is told on stderr.
    ReportOnStderr(*failure);
  }
  ScheduleEndCheck();
}

// Looks, once control is back in the event loop, whether the process may
// end. Only while nothing keeps it (no object, no window): every change
// that could let it end schedules a look again.
void ServerHost::Impl::ScheduleEndCheck() {
  if (endCheckQueued_ || live_->count != 0 || windowLoaded_) return;
  endCheckQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    endCheckQueued_ = false;
    CheckEnd();
  });
}

void ServerHost::Impl::CheckEnd() {
  if (!mainDone_ || ending_ || !calls_.Quiet()) return;
  if (live_->count == 0 && !windowLoaded_) {
    ending_ = true;
    RegisterWhenNothingElseServes();
    QCoreApplication::exit(0);
  }
}

bool ServerHost::Impl::Idle() const {
  return description_.idle && mainDone_ && objects_.Empty() && !windowShown_;
}

// A server whose bus has gone serves nobody and can be reached by nobody:
// it does not wait out the idle time.
void ServerHost::Impl::ArmIdle() {
  if (Idle())
    idleTimer_.start(busGone_ ? std::chrono::milliseconds(0) : idleTimeout_);
  else
    idleTimer_.stop();
}

void ServerHost::Impl::OnIdle() {
  if (!Idle()) return;
  calls_.Enqueue(host::CallQueue::HostsOwn(), {[this] {
                    if (Idle()) ReportingOnStderr(description_.idle);
                  },
                  [](const Error&) {}});
}

// ---- clients ----

void ServerHost::Impl::WatchClient(const QString& owner) {
  if (!watched_.insert(owner).second) return;
  bus_->WatchPeer(owner);
  // The watch only sees a disconnection from now on; a client that left
  // before it was set up is found by asking once.
  if (bus_->NameHasOwner(owner) == false) OnClientGone(owner);
}

void ServerHost::Impl::OnClientGone(const QString& owner) {
  // Nobody waits for the answers to its calls any more.
  calls_.DropFrom(owner);
  calls_.Enqueue(host::CallQueue::HostsOwn(), {[this, owner] {
                    std::vector<std::shared_ptr<Dispatch>> orphans = objects_.TakeOwnedBy(owner);
                    if (watched_.erase(owner)) bus_->UnwatchPeer(owner);
                    // The final release of each, in this task, together.
                    ReleaseTogether([&orphans] { orphans.clear(); });
                    orphans.clear();
                    ArmIdle();
                  },
                  [](const Error&) {}});
}

// Runs `releaseAll`, which makes many final releases, through the server's
// releaseTogether when it has one; a failure there goes to stderr.
void ServerHost::Impl::ReleaseTogether(const std::function<void()>& releaseAll) {
  if (!description_.releaseTogether) return releaseAll();
  ReportingOnStderr([&] { description_.releaseTogether(releaseAll); });
}

// ---- failures ----

// Runs a step of the server's own, outside any client's call: a failure
// there reaches no client and ends nothing, so it is told on stderr.
void ServerHost::Impl::ReportingOnStderr(const std::function<void()>& step) {
  if (const std::optional<Error> failure = wire::CaughtError(step)) ReportOnStderr(*failure);
}

// One line: the program, the error's bus name and its message.
void ServerHost::ReportOnStderr(const Error& error) {
  std::fprintf(stderr, "%s: %s: %s\n", qPrintable(QCoreApplication::applicationName()),
               qPrintable(wire::ErrorName(error.code())), error.what());
  std::fflush(stderr);
}

// A start that cannot go on. Only a user's start may show a box, and only
// after stderr has it, so that nothing is lost if nobody sees the box.
int ServerHost::Impl::Fail(const Error& error) {
  RegisterWhenNothingElseServes();
  ReportOnStderr(error);
  if (startMode_ != 1 && description_.reportError) {
    try {
      description_.reportError(error);
    } catch (...) {
    }
  }
  return 1;
}

// ---- the public host ----

ServerHost::ServerHost(ServerDescription description, const QStringList& arguments)
    : impl_(std::make_unique<Impl>(std::move(description), arguments)) {
  g_current = this;
}

ServerHost::~ServerHost() {
  if (g_current == this) g_current = nullptr;
}

ServerHost* ServerHost::Current() { return g_current; }

void ServerHost::ConnectEarly(const QString& programmaticIdentifier) {
  if (!EarlyBus()) EarlyBus() = std::make_unique<wire::BusConnection::Early>(programmaticIdentifier);
}
int ServerHost::StartMode() const { return impl_->StartMode(); }
std::shared_ptr<Dispatch> ServerHost::CreateObject() { return impl_->CreateObject(); }
void ServerHost::SetWindowLoaded(bool loaded) { impl_->SetWindowLoaded(loaded); }
void ServerHost::SetWindowShown(bool shown) { impl_->SetWindowShown(shown); }
int ServerHost::LiveObjects() const { return impl_->LiveObjects(); }
int ServerHost::ClientObjects() const { return impl_->ClientObjects(); }
void ServerHost::SetIdleTimeout(std::chrono::milliseconds timeout) { impl_->SetIdleTimeout(timeout); }
void ServerHost::SetServedUser(unsigned long user) { impl_->SetServedUser(user); }
int ServerHost::Exec() { return impl_->Exec(); }

}  // namespace pelorin::automation
