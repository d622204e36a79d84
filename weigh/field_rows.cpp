#include "weigh/field_rows.h"

#include "weigh/quoting.h"

#include <QByteArray>

namespace pelorin::weigh {

namespace {

std::string_view Bytes(const QByteArray& utf8) { return {utf8.constData(), std::size_t(utf8.size())}; }

}  // namespace

std::string CsvHeader(std::span<const NamedField> row) {
  std::string line;
  for (const NamedField& field : row) {
    if (!line.empty()) line += ',';
    line += field.name;
  }
  return line + '\n';
}

std::string FieldsLine(Format format, std::span<const NamedField> row) {
  std::string line;
  TextSink sink{line};
  bool first = true;
  if (format == Format::Json) line += '{';
  for (const NamedField& field : row) {
    const QByteArray text = field.text.toUtf8();
    if (!first) line += format == Format::Tsv ? '\t' : ',';
    first = false;
    switch (format) {
      case Format::Tsv: line += Bytes(text); break;
      case Format::Csv: AppendCsvField(sink, Bytes(text)); break;
      case Format::Json:
        AppendJsonString(sink, field.name);
        line += ':';
        if (!field.number) AppendJsonString(sink, Bytes(text));
        else line += text.isEmpty() ? std::string_view("null") : Bytes(text);
        break;
    }
  }
  if (format == Format::Json) line += '}';
  return line + '\n';
}

}  // namespace pelorin::weigh
