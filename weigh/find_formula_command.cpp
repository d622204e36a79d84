#include "weigh/finder_commands.h"

#include "calc/weighing.h"
#include "platform/core/general_number.h"
#include "weigh/field_rows.h"
#include "weigh/finder_options.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <vector>

namespace pelorin {

namespace {

constexpr char kCommand[] = "chemical --find-formula";

struct Request {
  FormulaQuery query;  // all but the m/z and the peaks
  std::size_t top = 10;
  bool calcd = false;
  weigh::Format format = weigh::Format::Tsv;
};

// A candidate's line as named fields, or, for none, the query's fields
// left empty.
std::vector<weigh::NamedField> Fields(const Request& request, const QString& given, double mz, std::size_t rank,
                                      const FormulaCandidate* c, const Adduct& adduct) {
  // The m/z as given in TSV, as read in the formats that name their fields.
  const QString read = request.format == weigh::Format::Tsv
                           ? given
                           : QString::fromStdString(DecimalNumberForm().Text(mz, 15));
  std::vector<weigh::NamedField> fields = {
      {"mz", read, true},
      {"rank", QString::number(rank), true},
      {"formula", c ? HillFormula(c->formula) : QString()},
      {"candidate_mz", c ? QString::number(c->mz, 'f', 6) : QString(), true},
      {"ppm", c ? QString::number(c->ppm, 'f', 2) : QString(), true},
      {"rdbe", c ? QString::number(c->rdbe) : QString(), true},
      {"score", c ? QString::number(c->score, 'f', 4) : QString(), true},
  };
  if (request.calcd) fields.push_back({"calcd", c ? HrmsLine(*c, adduct, mz) : QString()});
  return fields;
}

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
    for (std::size_t rank = 0; rank < shown; ++rank)
      out += QString::fromStdString(weigh::FieldsLine(
          request.format, Fields(request, given, query.mz, rank + 1, &search.candidates[rank], *query.adduct)));
    // None: the query's m/z and rank 0, in TSV with no more fields.
    if (shown == 0)
      out += request.format == weigh::Format::Tsv
                 ? given + QStringLiteral("\t0\t\n")
                 : QString::fromStdString(
                       weigh::FieldsLine(request.format, Fields(request, given, query.mz, 0, nullptr, *query.adduct)));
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
  request.query.adduct = ParseAdduct(u"[M+H]+");
  request.query.ranges = ParseElementRanges(DefaultElementRanges());
  const weigh::FinderOption options[] = {
      {"--adduct", "ION", [&](const QString& v) { request.query.adduct = ParseAdduct(v); }},
      {"--ppm", "N",
       [&](const QString& v) {
         request.query.ppm = weigh::NumberOption(v, "--ppm");
         if (!(request.query.ppm > 0))
           throw Error(ErrorCode::BadQuery, QStringLiteral("--ppm is a window above 0, not '%1'").arg(v));
       }},
      {"--elements", "RANGES", [&](const QString& v) { request.query.ranges = ParseElementRanges(v); }},
      {"--top", "N", [&](const QString& v) { request.top = std::size_t(weigh::CountOption(v, "--top")); }},
      {"--no-rules", nullptr, [&](const QString&) { request.query.rules = false; }},
      {"--calcd", nullptr, [&](const QString&) { request.calcd = true; }},
      {"--format", "FORMAT", [&](const QString& v) { request.format = weigh::FormatOption(v); }},
  };
  const std::optional<std::vector<QString>> queries = weigh::ReadOptions(kCommand, argc, argv, options);
  if (!queries) return weigh::kUsageError;
  if (request.format == weigh::Format::Csv)
    Write(QString::fromStdString(weigh::CsvHeader(Fields(request, {}, 0, 0, nullptr, *request.query.adduct))));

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
