#include "platform/automation/testing/test_runner.h"

#include "platform/automation/testing/no_bus.h"
#include "platform/automation/testing/private_bus.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace pelorin::automation::testing {

int RunTests(int argc, char** argv, const TestRun& run) {
  // Set first: the bus hands the environment on to the servers it starts.
  if (!run.idleSeconds.isEmpty()) qputenv("PELORIN_AUTOMATION_IDLE_SECONDS", run.idleSeconds);
  // The missing bus before the application, which may look for one.
  std::optional<NoBus> noBus;
  if (run.bus == TestRun::Bus::None) {
    noBus.emplace();
    if (!noBus->IsValid()) return 2;
  }
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(run.quitOnLastWindowClosed);
  if (run.beforeBus)
    if (const std::optional<int> status = run.beforeBus()) return *status;
  // Before anything touches the session bus: the client keeps its first
  // connection for the life of the application.
  std::optional<PrivateBus> bus;
  if (run.bus == TestRun::Bus::Private) {
    bus.emplace();
    if (!run.identifier.isEmpty()) bus->InstallService(run.identifier, run.executable);
    if (run.privateBus) *run.privateBus = &*bus;
  }
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  if (run.privateBus) *run.privateBus = nullptr;
  return status;
}

}  // namespace pelorin::automation::testing
