#pragma once

// The main() of the test programs that run on a session bus of their own,
// or with none at all: the environment, the QApplication, the bus, then
// every test. Each program's main says only what differs:
//
//   int main(int argc, char** argv) {
//     return RunTests(argc, argv, {.privateBus = &gBus, .identifier = kIdentifier,
//                                  .executable = kChemical, .idleSeconds = "1"});
//   }

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace pelorin::automation::testing {

class PrivateBus;

// Every member has an initializer of its own, so that a main names only
// what it sets, by designated initializers, and the compiler stays quiet.
struct TestRun {
  // A private session bus (PrivateBus), or an address where no bus listens
  // (NoBus).
  enum class Bus { Private, None };
  Bus bus = Bus::Private;
  // Points at the private bus while the tests run.
  PrivateBus** privateBus = nullptr;
  // A service file through which the bus starts `executable` for
  // `identifier`; none when empty.
  QString identifier{};
  QString executable{};
  // The idle time of every server the bus starts, so that a server left
  // without client objects ends within a test; the host's own when empty.
  QByteArray idleSeconds{};
  bool quitOnLastWindowClosed = true;
  // Runs once the application is made, before the bus: a status it answers
  // ends the program without the tests (a child process of a test).
  std::function<std::optional<int>()> beforeBus{};
};

// Runs every test and answers GoogleTest's status; 2 when no folder for the
// missing bus could be made.
int RunTests(int argc, char** argv, const TestRun& run);

}  // namespace pelorin::automation::testing
