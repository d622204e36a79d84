#include "server/registration_option.h"

#include "platform/automation/host/registration.h"
#include "platform/core/error.h"
#include "server/chemical_substance.h"

#include <QCoreApplication>

#include <cstdio>

namespace pelorin {

std::optional<int> RunRegistrationOption(int argc, char* argv[]) {
  const RegistrationAsked asked = AskedRegistration(argc, argv);
  if (!asked.any()) return std::nullopt;

  QCoreApplication app(argc, argv);
  const QString name = ChemicalSubstanceClass().programmaticIdentifier;
  const QString executable = QCoreApplication::applicationFilePath();
  const QString path = automation::UserServiceFilePath(name);
  try {
    if (asked.registering && asked.unregistering)
      throw Error(ErrorCode::Automation, QStringLiteral("--register and --unregister exclude each other"));
    if (asked.registering) {
      automation::EnsureServiceFile(name, executable);
      std::printf("%s: registered %s for %s in %s\n", argv[0], qPrintable(name), qPrintable(executable),
                  qPrintable(path));
    } else if (automation::RemoveServiceFile(name, executable)) {
      std::printf("%s: removed %s\n", argv[0], qPrintable(path));
    } else {
      std::printf("%s: %s names no service file for this executable; nothing removed\n", argv[0],
                  qPrintable(path));
    }
  } catch (const Error& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}

}  // namespace pelorin
