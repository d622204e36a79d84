#include "weigh/finder_commands.h"

#include "calc/weighing.h"
#include "weigh/finder_options.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace pelorin {

namespace {

constexpr char kCommand[] = "chemical --find-formula";

struct Request {
  FormulaQuery query;  // all but the m/z and the peaks
  std::size_t top = 10;
  bool calcd = false;
};

void Write(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

// One query, "195.0877" or "195.0877\t195.0877:100\t196.0911:9.9": its
// lines on stdout; false, with the reason on stderr, when it was refused or
// stopped.
bool Answer(const Request& request, const QString& line, long long number) {
  const QString trimmed = line.trimmed();
  const qsizetype gap = trimmed.indexOf(u'\t');
  const QString given = gap < 0 ? trimmed : trimmed.left(gap).trimmed();
  FormulaQuery query = request.query;
  try {
    query.mz = weigh::NumberOption(given, "the m/z");
    if (gap >= 0) query.peaks = ParsePeaks(QStringView(trimmed).mid(gap + 1));
    const FormulaSearch search = FindFormulas(query);
    QString out;
    const std::size_t shown = request.top == 0 ? search.candidates.size() : std::min(request.top, search.candidates.size());
    for (std::size_t rank = 0; rank < shown; ++rank) {
      const FormulaCandidate& c = search.candidates[rank];
      out += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7")
                 .arg(given)
                 .arg(rank + 1)
                 .arg(HillFormula(c.formula), QString::number(c.mz, 'f', 6), QString::number(c.ppm, 'f', 2),
                      QString::number(c.rdbe), QString::number(c.score, 'f', 4));
      if (request.calcd) out += u'\t' + HrmsLine(c, *query.adduct, query.mz);
      out += u'\n';
    }
    if (shown == 0) out += given + QStringLiteral("\t0\t\n");
    Write(out);
    if (search.end == SearchEnd::Complete) return true;
    weigh::Complain(kCommand, QStringLiteral("line %1: %2").arg(number).arg(SearchEndText(search.end, query)));
    return false;
  } catch (const Error& error) {
    weigh::Complain(kCommand, QStringLiteral("line %1: %2").arg(number).arg(error.message()));
    return false;
  }
}

}  // namespace

bool IsFindFormulaCommand(int argc, char** argv) { return argc >= 2 && std::strcmp(argv[1], "--find-formula") == 0; }

int RunFindFormulaCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Request request;
  request.query.adduct = &FindAdduct(u"[M+H]+");
  request.query.ranges = ParseElementRanges(DefaultElementRanges());
  const weigh::FinderOption options[] = {
      {"--adduct", true, [&](const QString& v) { request.query.adduct = &FindAdduct(v); }},
      {"--ppm", true,
       [&](const QString& v) {
         request.query.ppm = weigh::NumberOption(v, "--ppm");
         if (!(request.query.ppm > 0))
           throw Error(ErrorCode::BadQuery, QStringLiteral("--ppm is a window above 0, not '%1'").arg(v));
       }},
      {"--elements", true, [&](const QString& v) { request.query.ranges = ParseElementRanges(v); }},
      {"--top", true, [&](const QString& v) { request.top = std::size_t(weigh::CountOption(v, "--top")); }},
      {"--no-rules", false, [&](const QString&) { request.query.rules = false; }},
      {"--calcd", false, [&](const QString&) { request.calcd = true; }},
  };
  const std::optional<std::vector<QString>> queries = weigh::ReadOptions(kCommand, argc, argv, options);
  if (!queries) return weigh::kUsageError;

  bool all = true;
  long long number = 0;
  if (!queries->empty()) {
    for (const QString& mz : *queries) all &= Answer(request, mz, ++number);
  } else {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return 1;
    while (!in.atEnd()) {
      QString line = QString::fromUtf8(in.readLine());
      while (line.endsWith(u'\n') || line.endsWith(u'\r')) line.chop(1);
      ++number;
      if (line.trimmed().isEmpty()) continue;
      all &= Answer(request, line, number);
      std::fflush(stdout);
    }
  }
  return all ? 0 : 1;
}

}  // namespace pelorin
