// chemical --weigh over generated formulas: lines a second and the peak
// resident memory of the weigher, for a hundred thousand and for a million
// lines, so that a memory that grows with the input shows.
//   build/bin/weigh_bench [--composition] [--uncertainty] [LINES...]
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Ordinary formulas and generated ones: symbols with subscripts, groups,
// hydrates, brackets, and now and then a skipped character.
void WriteFormulas(const QString& path, long long lines) {
  static const char* const kKnown[] = {"H2O", "CuSO4･5H2O", "[Co(NH3)6]Cl3", "C6H12O6", "Ca3(PO4)2",
                                       "K3[Fe(CN)6]", "NaCl", "CH3COOH", "Mg(OH)2", "CuSO4・5H2O"};
  static const char* const kSymbols[] = {"H", "C", "N", "O", "Na", "Mg", "Al", "Si", "P", "S",
                                         "Cl", "K", "Ca", "Fe", "Co", "Cu", "Zn", "Br", "Ag", "I"};
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) std::exit(2);
  uint64_t state = 42;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  QByteArray block;
  for (long long n = 0; n < lines; ++n) {
    if (n % 3 == 0) {
      block += kKnown[next() % std::size(kKnown)];
    } else {
      const int items = 1 + int(next() % 6);
      for (int i = 0; i < items; ++i) {
        const bool group = next() % 5 == 0;
        if (group) block += '(';
        block += kSymbols[next() % std::size(kSymbols)];
        if (next() % 2) block += QByteArray::number(qulonglong(2 + next() % 11));
        if (group) block += ")" + QByteArray::number(qulonglong(2 + next() % 3));
      }
      if (next() % 4 == 0) block += "･" + QByteArray::number(qulonglong(1 + next() % 9)) + "H2O";
    }
    block += '\n';
    if (block.size() > (1 << 20)) {
      file.write(block);
      block.clear();
    }
  }
  file.write(block);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList extra;
  QList<long long> counts;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--composition") == 0 || std::strcmp(argv[i], "--uncertainty") == 0)
      extra << QString::fromLatin1(argv[i]);
    else counts << std::atoll(argv[i]);
  }
  if (counts.isEmpty()) counts = {100000, 1000000};
  const QString chemical = QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical");
  const QString table = QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical.mdb");
  QTemporaryDir dir;

  std::printf("%-10s %12s %12s %14s\n", "lines", "seconds", "lines/s", "peak RSS KiB");
  for (const long long lines : counts) {
    const QString input = dir.filePath(QStringLiteral("formulas-%1.txt").arg(lines));
    WriteFormulas(input, lines);
    // Each run in a child of its own, so that its peak RSS is its own:
    // RUSAGE_CHILDREN holds the largest of the children waited for.
    QProcess weigher;
    weigher.setStandardInputFile(input);
    weigher.setStandardOutputFile(QProcess::nullDevice());
    weigher.setStandardErrorFile(QProcess::nullDevice());
    const auto start = std::chrono::steady_clock::now();
    weigher.start(QStringLiteral("/usr/bin/env"),
                  QStringList{QStringLiteral("-u"), QStringLiteral("DISPLAY"), chemical, QStringLiteral("--weigh"),
                              QStringLiteral("--table"), table} + extra);
    if (!weigher.waitForFinished(-1) || weigher.exitStatus() != QProcess::NormalExit) {
      std::fprintf(stderr, "chemical --weigh did not run through\n");
      return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("%-10lld %12.3f %12.0f %14ld\n", lines, seconds, double(lines) / seconds, usage.ru_maxrss);
  }
  return 0;
}
