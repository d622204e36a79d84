// What one keystroke of the test client costs over a real bus: the object
// life it runs in the server (create, put with a call back, get, release)
// against a bare round trip, the server's memory over many lives, the cold
// start of the server, Tovrin's own window typed into key by key, what
// another client waits while a client that went away has its many objects
// released, and many clients typing at once, each in a process of its own.
//
// Runs on a private dbus-daemon, with the built `chemical` started by the
// bus exactly as a client's creation starts it. Prints plain tables.
//
//   keystroke_bench [--cycles N] [--warmup N] [--memory-cycles N]
//                   [--cold-runs N] [--form-repetitions N] [--mass-objects N]
//                   [--clients N] [--client-cycles N]
//                   [--server PATH] [--only cycle|memory|cold|form|mass|clients]...
//
// --server replaces the executable the bus starts, e.g. with a script that
// runs `chemical` under perf or callgrind (it must pass its arguments on).
#include "client/form1.h"
#include "platform/automation/client/client.h"
#include "platform/automation/testing/client_calls.h"
#include "platform/automation/testing/private_bus.h"

#include <QApplication>
#include <QProcess>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using pelorin::automation::CreateObject;
using pelorin::automation::ExportedObject;
using pelorin::automation::Object;
using pelorin::automation::testing::PrivateBus;
using Clock = std::chrono::steady_clock;

const QString kIdentifier = QStringLiteral("Pelorin.ChemicalSubstance");

// Twenty characters, every prefix of which the calculator reads without an
// error (a missing ")" is supplied by the end of the text).
const QString kTypedFormula = QStringLiteral("Ca3(PO4)2K3[Fe(CN)6]");

struct Options {
  int cycles = 2000;
  int warmup = 200;
  int memoryCycles = 10000;
  int coldRuns = 7;
  int formRepetitions = 100;
  int massObjects = 20000;
  int clients = 16;
  int clientCycles = 2000;
  QString server = QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical");
  std::set<std::string> only;

  bool Runs(const char* part) const { return only.empty() || only.count(part) != 0; }
};

double Microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The nearest-rank percentile of a sample (p in 0..100).
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t rank = std::min(values.size() - 1,
                               static_cast<size_t>(std::max(0.0, p / 100.0 * values.size() - 1e-9)));
  return values[rank];
}

void PrintRow(const char* what, const std::vector<double>& us) {
  std::printf("  %-34s %8zu %10.1f %10.1f %10.1f %10.1f %10.1f\n", what, us.size(),
              us.empty() ? 0.0 : *std::min_element(us.begin(), us.end()), Percentile(us, 50), Percentile(us, 90),
              Percentile(us, 99), us.empty() ? 0.0 : *std::max_element(us.begin(), us.end()));
}

void PrintHeader() {
  std::printf("  %-34s %8s %10s %10s %10s %10s %10s\n", "", "n", "min us", "median us", "p90 us", "p99 us",
              "max us");
}

using pelorin::automation::testing::CallAsTheClientWaits;
using pelorin::automation::testing::CallBlocking;

// org.freedesktop.DBus.Peer.Ping on the server's name, on the client's own
// connection and waited for blocking: the bus's round trip to the server
// process and back, with no work of ours in it.
void Ping() {
  CallBlocking(kIdentifier, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
}

// The same round trip as QtDBus makes it, a blocking call on its own
// connection: its reading thread wakes the caller, so it costs a thread
// hand-over more than Ping. It was the round trip of this bench's first
// figures, so they can be set beside today's.
void PingThroughQtDBus() {
  const QDBusMessage reply = QDBusConnection::sessionBus().call(
      QDBusMessage::createMethodCall(kIdentifier, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
                                     QStringLiteral("Ping")),
      QDBus::Block, 10000);
  if (reply.type() != QDBusMessage::ReplyMessage)
    throw std::runtime_error(("Ping through QtDBus failed: " + reply.errorMessage()).toStdString());
}

// The same round trip, waited for as the client waits for each of its calls
// (an event loop that serves the server's calls back meanwhile).
void PingAsTheClientWaits() {
  CallAsTheClientWaits(kIdentifier, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
                       QStringLiteral("Ping"));
}

// One keystroke's worth of work, as Form1's change handler does it.
float Cycle(const ExportedObject& box) {
  Object substance = CreateObject(kIdentifier);
  substance.Put(QStringLiteral("Formula"), box);
  const float weight = static_cast<float>(substance.Get(QStringLiteral("Weight")).toDouble());
  substance.Release();
  return weight;
}

qint64 ResidentKilobytes(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

bool WaitForNoServer(const PrivateBus& bus, int milliseconds = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (bus.OwnerPid(kIdentifier) != 0) {
    if (timer.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return true;
}

void EnsureServer(const ExportedObject& box) { Cycle(box); }

// The median and p99 of one step, for the summary line.
struct StepTimes {
  const char* name;
  std::vector<double> us;
};

void MeasureCycle(const Options& options, const ExportedObject& box) {
  EnsureServer(box);
  for (int i = 0; i < options.warmup; ++i) {
    Ping();
    PingThroughQtDBus();
    Cycle(box);
  }
  StepTimes ping{"Peer.Ping round trip", {}}, qtPing{"Peer.Ping, a QtDBus blocking call", {}},
      clientPing{"Peer.Ping, waited as the client waits", {}}, after{"a Ping right after a cycle", {}},
      create{"CreateObject", {}},
      put{"Put Formula (with the call back)", {}}, get{"Get Weight", {}}, release{"Release (final release)", {}},
      cycle{"create + put(box) + get + release", {}};
  const std::initializer_list<StepTimes*> all{&ping,   &qtPing, &clientPing, &after, &create,
                                              &put,    &get,    &release,    &cycle};
  for (StepTimes* t : all) t->us.reserve(options.cycles);
  // Interleaved, so that the round trip and the steps see the same machine
  // at the same time.
  for (int i = 0; i < options.cycles; ++i) {
    // The first call after a cycle waits for the server's work behind the
    // last release answered (the window built for the next creation),
    // which a typist's pause between two keys hides; the round trips
    // measured after it see an idle server.
    const auto ta = Clock::now();
    Ping();
    const auto tc = Clock::now();
    PingAsTheClientWaits();
    const auto tq = Clock::now();
    PingThroughQtDBus();
    const auto t0 = Clock::now();
    Ping();
    const auto t1 = Clock::now();
    Object substance = CreateObject(kIdentifier);
    const auto t2 = Clock::now();
    substance.Put(QStringLiteral("Formula"), box);
    const auto t3 = Clock::now();
    substance.Get(QStringLiteral("Weight"));
    const auto t4 = Clock::now();
    substance.Release();
    const auto t5 = Clock::now();
    ping.us.push_back(Microseconds(t1 - t0));
    after.us.push_back(Microseconds(tc - ta));
    clientPing.us.push_back(Microseconds(tq - tc));
    qtPing.us.push_back(Microseconds(t0 - tq));
    create.us.push_back(Microseconds(t2 - t1));
    put.us.push_back(Microseconds(t3 - t2));
    get.us.push_back(Microseconds(t4 - t3));
    release.us.push_back(Microseconds(t5 - t4));
    cycle.us.push_back(Microseconds(t5 - t1));
  }
  std::printf("\n1. One keystroke's object life against a bare round trip (%d each, after %d warm-up)\n",
              options.cycles, options.warmup);
  PrintHeader();
  for (const StepTimes* t : all) PrintRow(t->name, t->us);
  const double ratioMedian = Percentile(cycle.us, 50) / Percentile(ping.us, 50);
  const double ratioP99 = Percentile(cycle.us, 99) / Percentile(ping.us, 99);
  std::printf("  cycle / round trip: %.1f at the median, %.1f at p99 (goal: <= 8 at the median: %s)\n",
              ratioMedian, ratioP99, ratioMedian <= 8.0 ? "met" : "missed");
  std::printf("  cycle / QtDBus blocking Ping: %.1f at the median, %.1f at p99\n",
              Percentile(cycle.us, 50) / Percentile(qtPing.us, 50), Percentile(cycle.us, 99) / Percentile(qtPing.us, 99));
}

// A client that goes away holding many objects: the server releases them
// all, and meanwhile another client (this one) wants a keystroke served.
void MeasureMassRelease(const Options& options, const PrivateBus& bus, const ExportedObject& box) {
  EnsureServer(box);
  const QString name = QStringLiteral("pelorin-bench-mass");
  double made = 0;
  {
    QDBusConnection mass = QDBusConnection::connectToBus(bus.Address(), name);
    if (!mass.isConnected()) throw std::runtime_error("the second connection did not connect");
    const QDBusMessage create = QDBusMessage::createMethodCall(kIdentifier, QStringLiteral("/"),
                                                               QStringLiteral("Pelorin.Automation.ClassFactory"),
                                                               QStringLiteral("CreateInstance"));
    // Many creations in flight at once, so that making them takes the
    // server's time and not our round trips.
    const auto t0 = Clock::now();
    std::deque<QDBusPendingCall> pending;
    int sent = 0;
    while (sent < options.massObjects || !pending.empty()) {
      while (sent < options.massObjects && pending.size() < 64) {
        pending.push_back(mass.asyncCall(create, 60000));
        ++sent;
      }
      QDBusPendingCall first = pending.front();
      pending.pop_front();
      first.waitForFinished();
      if (first.isError()) throw std::runtime_error(("CreateInstance failed: " + first.error().message()).toStdString());
    }
    made = Microseconds(Clock::now() - t0);
  }
  auto living = [] {
    const QVariantList answer = CallBlocking(kIdentifier, QStringLiteral("/objects"),
                                             QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                             QStringLiteral("Introspect"), 120000);
    return static_cast<int>(answer.value(0).toString().count(QStringLiteral("<node name=")));
  };
  const int before = living();

  const auto gone = Clock::now();
  QDBusConnection::disconnectFromBus(name);
  Ping();
  const double firstPing = Microseconds(Clock::now() - gone);
  std::vector<double> cycles;
  double firstCycle = 0;
  double allReleased = 0;
  for (;;) {
    const auto t0 = Clock::now();
    Cycle(box);
    cycles.push_back(Microseconds(Clock::now() - t0));
    if (cycles.size() == 1) firstCycle = Microseconds(Clock::now() - gone);
    if (living() == 0) {
      allReleased = Microseconds(Clock::now() - gone);
      break;
    }
    if (Clock::now() - gone > std::chrono::minutes(5)) throw std::runtime_error("the objects were not released");
  }
  std::printf("\n5. A client goes away holding %d objects (%d living; made in %.0f ms)\n", options.massObjects,
              before, made / 1000.0);
  std::printf("  another client's Peer.Ping, sent as it goes:       %10.1f ms\n", firstPing / 1000.0);
  std::printf("  another client's first keystroke, answered after:  %10.1f ms\n", firstCycle / 1000.0);
  std::printf("  its keystrokes meanwhile: %zu, the longest         %10.1f ms\n", cycles.size(),
              *std::max_element(cycles.begin(), cycles.end()) / 1000.0);
  std::printf("  all released after:                               %10.1f ms (goal: the wait < 1 s: %s)\n",
              allReleased / 1000.0, firstCycle < 1e6 ? "met" : "missed");
}

void MeasureMemory(const Options& options, PrivateBus& bus, const ExportedObject& box) {
  // A fresh server, so that the counts are its own cycles.
  bus.KillPeers();
  WaitForNoServer(bus);
  EnsureServer(box);
  const qint64 pid = bus.OwnerPid(kIdentifier);
  std::printf("\n2. The server's memory (pid %lld, VmRSS)\n", static_cast<long long>(pid));
  std::printf("  %-12s %12s\n", "cycles", "VmRSS kB");
  std::printf("  %-12d %12lld\n", 1, static_cast<long long>(ResidentKilobytes(pid)));
  const std::vector<int> marks = {100, 1000, 5000, options.memoryCycles};
  qint64 at100 = 0, atEnd = 0;
  for (int i = 2; i <= options.memoryCycles; ++i) {
    Cycle(box);
    if (std::find(marks.begin(), marks.end(), i) != marks.end()) {
      const qint64 kb = ResidentKilobytes(pid);
      std::printf("  %-12d %12lld\n", i, static_cast<long long>(kb));
      std::fflush(stdout);
      if (i == 100) at100 = kb;
      if (i == options.memoryCycles) atEnd = kb;
    }
  }
  if (at100 > 0 && atEnd > 0)
    std::printf("  growth from 100 to %d cycles: %lld kB (%.1f bytes a cycle)\n", options.memoryCycles,
                static_cast<long long>(atEnd - at100),
                1024.0 * static_cast<double>(atEnd - at100) / (options.memoryCycles - 100));
}

void MeasureColdStart(const Options& options, PrivateBus& bus, const ExportedObject& box) {
  std::vector<double> created, firstCycle;
  for (int run = 0; run < options.coldRuns; ++run) {
    bus.KillPeers();
    if (!WaitForNoServer(bus)) throw std::runtime_error("the server did not end");
    auto t0 = Clock::now();
    Object substance = CreateObject(kIdentifier);
    auto t1 = Clock::now();
    substance.Put(QStringLiteral("Formula"), box);
    substance.Get(QStringLiteral("Weight"));
    substance.Release();
    auto t2 = Clock::now();
    created.push_back(Microseconds(t1 - t0));
    firstCycle.push_back(Microseconds(t2 - t0));
  }
  std::printf("\n3. Cold start: no server running to the first answer (%d runs)\n", options.coldRuns);
  PrintHeader();
  PrintRow("CreateObject answered", created);
  PrintRow("first whole cycle", firstCycle);
  std::printf("  goal: the first answer within 20 ms at the median: %s\n",
              Percentile(created, 50) <= 20000 ? "met" : "missed");
}

void MeasureForm(const Options& options) {
  pelorin::Form1 form;
  QString failure;
  form.UnhandledError = [&failure](const std::exception& error) { failure = QString::fromUtf8(error.what()); };
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) throw std::runtime_error("Form1 was never exposed");
  QLineEdit* text1 = form.Text1();
  QLabel* label1 = form.Label1();
  text1->setFocus();

  std::vector<double> toText, toPainted;
  int unchanged = 0;
  for (int repetition = -1; repetition < options.formRepetitions; ++repetition) {
    text1->clear();  // a change too, weighed but not timed
    QCoreApplication::processEvents();
    for (const QChar character : kTypedFormula) {
      label1->setText(QString());  // so that the new weight is seen to arrive
      auto t0 = Clock::now();
      QTest::keyClick(text1, character.toLatin1());
      auto t1 = Clock::now();
      // The label's new caption on the screen: paint it now rather than at
      // the next turn of the event loop.
      label1->repaint();
      auto t2 = Clock::now();
      if (label1->text().isEmpty()) ++unchanged;
      if (repetition >= 0) {  // the first pass is the warm-up
        toText.push_back(Microseconds(t1 - t0));
        toPainted.push_back(Microseconds(t2 - t0));
      }
      if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
    }
  }
  if (text1->text() != kTypedFormula) throw std::runtime_error("Text1 does not hold the typed formula");
  std::printf("\n4. Tovrin's Form1: typing \"%s\" key by key (%d repetitions, %zu keystrokes)\n",
              qPrintable(kTypedFormula), options.formRepetitions, toText.size());
  PrintHeader();
  PrintRow("key event to Label1's caption", toText);
  PrintRow("key event to Label1 painted", toPainted);
  std::printf("  final caption %s; keystrokes that left the label unchanged: %d\n", qPrintable(label1->text()),
              unchanged);
  const double p99ms = Percentile(toPainted, 99) / 1000.0;
  std::printf("  p99 %.2f ms (goal: well within 16 ms: %s)\n", p99ms, p99ms < 16.0 ? "met" : "missed");
}

// Many clients at once: each a process of its own with its own connection,
// as many programs would be, typing its own formula as fast as the server
// answers. Every cycle must give that formula's weight: a cycle that fails,
// or weighs what another client put, counts against the server.
const QString kClientFormulas[] = {
    QStringLiteral("H2O"),          QStringLiteral("Ca(OH)2"),       QStringLiteral("(H2O)3"),
    QStringLiteral("C6H12O6"),      QStringLiteral("Ca3(PO4)2"),     QStringLiteral("Co(NH3)6Cl3"),
    QStringLiteral("K3Fe(CN)6"),    QStringLiteral("CuSO4+5H2O"),    QStringLiteral("[Co(NH3)6]Cl3"),
    QStringLiteral("NaCl"),         QStringLiteral("KMnO4"),         QStringLiteral("H2SO4"),
    QStringLiteral("C2H5OH"),       QStringLiteral("Fe2O3"),         QStringLiteral("NH4NO3"),
    QStringLiteral("Al2(SO4)3"),
};
constexpr int kClientFormulaCount = int(std::size(kClientFormulas));
const char kWorkerRole[] = "--client-worker";

// The worker's side: `keystroke_bench --client-worker CYCLES FORMULA EXPECTED`.
// Says "ready" after one cycle, waits for a line on stdin, runs its cycles
// and answers one line: failed, wrong, then the cycle's and the put's
// median, p99 and max in microseconds.
int RunClientWorker(const QStringList& arguments) {
  const int cycles = arguments.value(2).toInt();
  const QString formula = arguments.value(3);
  const float expected = arguments.value(4).toFloat();
  QString boxText = formula;
  ExportedObject box([&boxText] { return boxText; });
  // Connected, and the server's work for a first client done; a failure
  // here is a server's too, and shows again among the cycles.
  try {
    Cycle(box);
  } catch (const std::exception&) {
  }
  std::printf("ready\n");
  std::fflush(stdout);
  char line[16];
  if (!std::fgets(line, sizeof line, stdin)) return 1;
  int failed = 0, wrong = 0;
  std::vector<double> cycle, put;
  cycle.reserve(cycles);
  put.reserve(cycles);
  for (int i = 0; i < cycles; ++i) {
    const auto t0 = Clock::now();
    try {
      Object substance = CreateObject(kIdentifier);
      const auto t1 = Clock::now();
      substance.Put(QStringLiteral("Formula"), box);
      put.push_back(Microseconds(Clock::now() - t1));
      const float weight = static_cast<float>(substance.Get(QStringLiteral("Weight")).toDouble());
      substance.Release();
      if (weight != expected) ++wrong;
    } catch (const std::exception&) {
      ++failed;
    }
    cycle.push_back(Microseconds(Clock::now() - t0));
  }
  auto max = [](const std::vector<double>& us) { return us.empty() ? 0.0 : *std::max_element(us.begin(), us.end()); };
  std::printf("%d %d %.1f %.1f %.1f %.1f %.1f %.1f\n", failed, wrong, Percentile(cycle, 50), Percentile(cycle, 99),
              max(cycle), Percentile(put, 50), Percentile(put, 99), max(put));
  return 0;
}

void MeasureClients(const Options& options, const ExportedObject& box) {
  EnsureServer(box);
  // Each formula's weight, weighed while this client is alone.
  std::vector<float> expected;
  for (const QString& formula : kClientFormulas) {
    QString text = formula;
    ExportedObject alone([&text] { return text; });
    expected.push_back(Cycle(alone));
  }
  std::vector<std::unique_ptr<QProcess>> workers;
  for (int i = 0; i < options.clients; ++i) {
    auto worker = std::make_unique<QProcess>();
    worker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    worker->start(QCoreApplication::applicationFilePath(),
                  {QLatin1String(kWorkerRole), QString::number(options.clientCycles),
                   kClientFormulas[i % kClientFormulaCount],
                   QString::number(expected[i % kClientFormulaCount], 'g', 9)});
    workers.push_back(std::move(worker));
  }
  for (auto& worker : workers)
    if (!worker->waitForReadyRead(60000) || worker->readLine().trimmed() != "ready")
      throw std::runtime_error("a client did not get ready");
  const auto t0 = Clock::now();
  for (auto& worker : workers) {
    worker->write("go\n");
    worker->waitForBytesWritten(10000);
  }
  struct Result {
    int failed = 0, wrong = 0;
    double cycleMedian = 0, cycleP99 = 0, cycleMax = 0, putMedian = 0, putP99 = 0, putMax = 0;
  };
  std::vector<Result> results;
  for (auto& worker : workers) {
    if (!worker->waitForFinished(30 * 60000) || worker->exitCode() != 0)
      throw std::runtime_error("a client did not finish its cycles");
    const QList<QByteArray> f = worker->readAll().trimmed().split(' ');
    if (f.size() != 8) throw std::runtime_error("a client's answer is not a result");
    results.push_back({f[0].toInt(), f[1].toInt(), f[2].toDouble(), f[3].toDouble(), f[4].toDouble(),
                       f[5].toDouble(), f[6].toDouble(), f[7].toDouble()});
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("\n6. %d clients at once, %d keystrokes each, every client a process with its own formula\n",
              options.clients, options.clientCycles);
  std::printf("  %-6s %-14s %7s %7s %12s %12s %12s %12s %12s %12s\n", "client", "formula", "failed", "wrong",
              "cycle p50 us", "cycle p99 us", "cycle max us", "put p50 us", "put p99 us", "put max us");
  int failed = 0, wrong = 0;
  for (int i = 0; i < options.clients; ++i) {
    const Result& r = results[i];
    failed += r.failed;
    wrong += r.wrong;
    std::printf("  %-6d %-14s %7d %7d %12.1f %12.1f %12.1f %12.1f %12.1f %12.1f\n", i + 1,
                qPrintable(kClientFormulas[i % kClientFormulaCount]), r.failed, r.wrong, r.cycleMedian, r.cycleP99,
                r.cycleMax, r.putMedian, r.putP99, r.putMax);
  }
  std::printf("  failed cycles %d, wrong weights %d of %d; %.0f keystrokes a second in all\n", failed, wrong,
              options.clients * options.clientCycles, options.clients * options.clientCycles / seconds);
}

Options Parse(const QStringList& arguments) {
  Options options;
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& name = arguments[i];
    const QString value = i + 1 < arguments.size() ? arguments[i + 1] : QString();
    bool ok = true;
    if (name == QLatin1String("--cycles")) options.cycles = value.toInt(&ok);
    else if (name == QLatin1String("--warmup")) options.warmup = value.toInt(&ok);
    else if (name == QLatin1String("--memory-cycles")) options.memoryCycles = value.toInt(&ok);
    else if (name == QLatin1String("--cold-runs")) options.coldRuns = value.toInt(&ok);
    else if (name == QLatin1String("--form-repetitions")) options.formRepetitions = value.toInt(&ok);
    else if (name == QLatin1String("--mass-objects")) options.massObjects = value.toInt(&ok);
    else if (name == QLatin1String("--clients")) options.clients = value.toInt(&ok);
    else if (name == QLatin1String("--client-cycles")) options.clientCycles = value.toInt(&ok);
    else if (name == QLatin1String("--server")) options.server = value;
    else if (name == QLatin1String("--only")) options.only.insert(value.toStdString());
    else throw std::runtime_error(("unknown option " + name).toStdString());
    if (!ok || value.isEmpty()) throw std::runtime_error(("bad value for " + name).toStdString());
    ++i;
  }
  if (options.cycles < 1 || options.memoryCycles < 100 || options.coldRuns < 1 || options.formRepetitions < 1 ||
      options.massObjects < 1 || options.clients < 1 || options.clientCycles < 1)
    throw std::runtime_error("counts must be positive, and at least 100 memory cycles");
  return options;
}

}  // namespace

int main(int argc, char* argv[]) {
  // The server the bus starts inherits this environment through the daemon.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    // A client of the clients part, started by it on its bus.
    if (app.arguments().value(1) == QLatin1String(kWorkerRole)) return RunClientWorker(app.arguments());
    const Options options = Parse(app.arguments());
    PrivateBus bus;
    bus.InstallService(kIdentifier, options.server);
    // The settings stay at their default: chemical.mdb beside chemical.
    std::printf("keystroke_bench: server %s, bus %s\n", qPrintable(options.server), qPrintable(bus.Address()));
    QString boxText = QStringLiteral("CuSO4･5H2O");
    ExportedObject box([&boxText] { return boxText; });

    if (options.Runs("cycle")) MeasureCycle(options, box);
    std::fflush(stdout);
    if (options.Runs("memory")) MeasureMemory(options, bus, box);
    std::fflush(stdout);
    if (options.Runs("cold")) MeasureColdStart(options, bus, box);
    std::fflush(stdout);
    if (options.Runs("form")) MeasureForm(options);
    std::fflush(stdout);
    if (options.Runs("mass")) MeasureMassRelease(options, bus, box);
    std::fflush(stdout);
    if (options.Runs("clients")) MeasureClients(options, box);
    std::fflush(stdout);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "keystroke_bench: %s\n", error.what());
    return 1;
  }
}
